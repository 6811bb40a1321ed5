#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::figures {

// A sum of amounts, exact whatever order they come and go in. An amount that is a whole number
// of 2^-64 below 2^40 in size (every amount of rupees and paise, and far more) is added as that
// fixed-point number; any other (a tiny fraction, a huge or infinite one) is kept aside and
// added in a fixed order when the sum is read. Those are rare, so their list is made only when
// one comes: most sums are held by the thousand.
class Money {
 public:
  Money() = default;
  Money(const Money& other)
      : exact_(other.exact_),
        odd_(other.odd_ ? std::make_unique<std::vector<double>>(*other.odd_) : nullptr) {}
  Money(Money&&) noexcept = default;
  Money& operator=(const Money& other) {
    if (this != &other) *this = Money(other);
    return *this;
  }
  Money& operator=(Money&&) noexcept = default;
  ~Money() = default;

  void add(double amount) {
    if (const auto fixed = fixedOf(amount)) {
      exact_ += *fixed;
      return;
    }
    if (!odd_) odd_ = std::make_unique<std::vector<double>>();
    odd_->push_back(amount);
  }
  void remove(double amount) {
    if (const auto fixed = fixedOf(amount)) {
      exact_ -= *fixed;
      return;
    }
    if (!odd_) return;
    const auto bits = std::bit_cast<std::uint64_t>(amount);
    const auto found = std::ranges::find_if(
        *odd_, [&](double held) { return std::bit_cast<std::uint64_t>(held) == bits; });
    if (found == odd_->end()) return;
    *found = odd_->back();
    odd_->pop_back();
    if (odd_->empty()) odd_.reset();
  }
  void add(const Money& other) {
    exact_ += other.exact_;
    if (!other.odd_) return;
    if (!odd_) odd_ = std::make_unique<std::vector<double>>();
    odd_->insert(odd_->end(), other.odd_->begin(), other.odd_->end());
  }
  [[nodiscard]] double value() const {
    // Int128 to double rounds to nearest; the scaling back is exact.
    double sum = std::ldexp(static_cast<double>(exact_), -kFractionBits);
    if (!odd_) return sum;
    std::vector<double> odd = *odd_;
    std::ranges::sort(odd, {}, [](double amount) { return std::bit_cast<std::int64_t>(amount); });
    for (const double amount : odd) sum += amount;
    return sum;
  }

 private:
  __extension__ using Int128 = __int128;

  static constexpr int kFractionBits = 64;
  static constexpr double kLimit = 0x1p40;

  static std::optional<Int128> fixedOf(double amount) {
    if (!(std::fabs(amount) < kLimit)) return std::nullopt;
    const double scaled = std::ldexp(amount, kFractionBits);
    if (std::trunc(scaled) != scaled) return std::nullopt;
    return static_cast<Int128>(scaled);
  }

  Int128 exact_ = 0;
  std::unique_ptr<std::vector<double>> odd_;
};

inline Money sumOf(const Money& a, const Money& b) {
  Money sum = a;
  sum.add(b);
  return sum;
}

}  // namespace velmora::figures
