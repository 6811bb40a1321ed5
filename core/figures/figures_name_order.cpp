#include "core/figures/figures_name_order.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace velmora::figures {

NameOrder::NameOrder(NameCollation collation) : collation_(std::move(collation)) {}

bool NameOrder::keyBefore(std::uint32_t a, std::uint32_t b) const {
  const Keyed& x = keyed_[a];
  const Keyed& y = keyed_[b];
  // char_traits<char> compares as unsigned bytes, as sort keys are meant to be.
  return std::string_view(keys_).substr(x.at, x.size) <
         std::string_view(keys_).substr(y.at, y.size);
}

bool NameOrder::keyEqual(std::uint32_t a, std::uint32_t b) const {
  const Keyed& x = keyed_[a];
  const Keyed& y = keyed_[b];
  return std::string_view(keys_).substr(x.at, x.size) ==
         std::string_view(keys_).substr(y.at, y.size);
}

void NameOrder::compactKeys() {
  std::string kept;
  kept.reserve(usedKeyBytes_);
  for (const std::uint32_t slot : byKey_) {
    Keyed& keyed = keyed_[slot];
    const auto at = static_cast<std::uint32_t>(kept.size());
    kept.append(keys_, keyed.at, keyed.size);
    keyed.at = at;
  }
  keys_ = std::move(kept);
}

void NameOrder::update(std::span<const std::uint32_t> rowSlots, std::span<const SlotName> names) {
  if (keyed_.size() < names.size()) keyed_.resize(names.size());
  // The keys of names that changed or went leave first, so that a slot is keyed at most once.
  const std::size_t before = byKey_.size();
  std::erase_if(byKey_, [&](std::uint32_t slot) {
    Keyed& keyed = keyed_[slot];
    if (slot < names.size() && keyed.stamp == names[slot].stamp) return false;
    usedKeyBytes_ -= keyed.size;
    keyed = {};
    return true;
  });
  const std::size_t kept = byKey_.size();
  for (const std::uint32_t slot : rowSlots) {
    Keyed& keyed = keyed_[slot];
    if (keyed.stamp == names[slot].stamp) continue;
    collation_.keyOf(names[slot].name, key_);
    keyed = {static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key_.size()),
             names[slot].stamp};
    keys_ += key_;
    usedKeyBytes_ += key_.size();
    byKey_.push_back(slot);
  }
  const auto less = [this](std::uint32_t a, std::uint32_t b) { return keyBefore(a, b); };
  const auto middle = byKey_.begin() + static_cast<std::ptrdiff_t>(kept);
  if (middle != byKey_.end()) {
    std::sort(middle, byKey_.end(), less);
    std::inplace_merge(byKey_.begin(), middle, byKey_.end(), less);
  }
  if (keys_.size() > 2 * usedKeyBytes_ + 4096) compactKeys();

  // Equal keys share a rank; then the rows, taken in the order they come in, are dealt out by
  // rank, which keeps that order among equal names.
  if (kept != before || kept != byKey_.size() || rank_.size() < keyed_.size()) {
    rank_.resize(keyed_.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byKey_.size(); ++i) {
      if (i > 0 && !keyEqual(byKey_[i - 1], byKey_[i])) ++rank;
      rank_[byKey_[i]] = rank;
    }
  }
  const std::size_t ranks = byKey_.empty() ? 0 : rank_[byKey_.back()] + 1;
  firsts_.assign(ranks + 1, 0);
  for (const std::uint32_t slot : rowSlots) ++firsts_[rank_[slot] + 1];
  for (std::size_t rank = 1; rank <= ranks; ++rank) firsts_[rank] += firsts_[rank - 1];
  order_.resize(rowSlots.size());
  for (std::size_t row = 0; row < rowSlots.size(); ++row) {
    order_[firsts_[rank_[rowSlots[row]]]++] = static_cast<std::uint32_t>(row);
  }
}

}  // namespace velmora::figures
