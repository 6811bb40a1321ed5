#include "core/figures/figures_bills.hpp"

#include <charconv>
#include <cmath>

#include "core/util/json.hpp"

namespace velmora::figures {
namespace {

// Math.round of a number that is not negative: halves up, without adding a half that rounds on
// its own (0.49999999999999994 + 0.5 is 1, and an odd number past 2^52 plus a half is even).
double roundHalfUp(double value) {
  const double whole = std::floor(value);
  return value - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace

double toPaise(double rupees) {
  if (!std::isfinite(rupees)) return 0;
  constexpr double kExactWholeRupees = 1e13;
  if (std::trunc(rupees) == rupees && std::fabs(rupees) < kExactWholeRupees) {
    const double paise = rupees * 100;
    return paise == 0 ? 0 : paise;
  }
  // Shifted by two places in its decimal text, as the page does, so that 1.005 is 100.5 paise
  // (and rounds to 101), not the 100.49999999999999 that 1.005 * 100 gives.
  std::string text;
  util::appendJsonNumber(text, rupees);  // String(rupees): the shortest text, as JavaScript's
  double shifted = 0;
  if (text.find('e') != std::string::npos) {
    shifted = rupees * 100;
  } else {
    text += "e2";
    std::from_chars(text.data(), text.data() + text.size(), shifted);
  }
  const double paise = std::copysign(roundHalfUp(std::fabs(shifted)), shifted);
  return paise == 0 ? 0 : paise;
}

Bill::Bill(std::string_view id, std::string_view date, std::string_view createdAt,
           PaymentMethod method, double paidPaise)
    : Dated(id, date, createdAt), method(method), paidPaise(paidPaise) {}

}  // namespace velmora::figures
