#include "core/figures/figures_dated.hpp"

#include <algorithm>
#include <iterator>

#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace {

// The list's order: later date texts first, one date's records in record order.
struct ListOrder {
  bool operator()(const Dated* a, const Dated* b) const {
    if (const int c = util::compareUtf16(a->date(), b->date()); c != 0) return c > 0;
    return beforeInRecordOrder(*a, *b);
  }
};

// The order the records are held in: the list's, last first.
struct HeldOrder {
  bool operator()(const Dated* a, const Dated* b) const { return ListOrder{}(b, a); }
};

}  // namespace

Dated::Dated(std::string_view id, std::string_view date, std::string_view createdAt)
    : id(id), dateSize_(static_cast<std::uint32_t>(date.size())) {
  texts_.reserve(date.size() + createdAt.size());
  texts_.append(date).append(createdAt);
}

bool beforeInRecordOrder(const Dated& a, const Dated& b) {
  if (const int c = util::compareUtf16(a.createdAt(), b.createdAt()); c != 0) return c < 0;
  return util::compareUtf16(a.id, b.id) < 0;
}

void DatedOrder::add(const Dated& entry) {
  if (!added_.empty() && !beforeInRecordOrder(*added_.back(), entry)) addedInRecordOrder_ = false;
  added_.push_back(&entry);
}

void DatedOrder::remove(const Dated& entry) {
  settle();
  const auto held = std::lower_bound(sorted_.begin(), sorted_.end(), &entry, HeldOrder{});
  if (held != sorted_.end() && *held == &entry) sorted_.erase(held);
}

void DatedOrder::clear() {
  sorted_.clear();
  added_.clear();
  addedInRecordOrder_ = true;
}

void DatedOrder::sortAdded() const {
  if (!addedInRecordOrder_) {
    std::ranges::sort(added_, HeldOrder{});
    return;
  }
  // In record order, as a table read whole comes: only the dates are left to order, stably,
  // and then each date's records turned round.
  const auto earlier = [](const Dated* a, const Dated* b) {
    return util::compareUtf16(a->date(), b->date()) < 0;
  };
  // Records mostly come in date order too, and then need no sort at all.
  if (!std::ranges::is_sorted(added_, earlier)) std::ranges::stable_sort(added_, earlier);
  for (auto start = added_.begin(); start != added_.end();) {
    auto end = std::next(start);
    while (end != added_.end() && (*end)->date() == (*start)->date()) ++end;
    std::reverse(start, end);
    start = end;
  }
}

void DatedOrder::settle() const {
  if (added_.empty()) return;
  // A few records (the changes between two answers) are each moved into place; more are sorted
  // and merged in one pass. A new record is mostly the list's first, so held last: the move is
  // short.
  constexpr std::size_t kPlacedOneByOne = 8;
  if (added_.size() <= kPlacedOneByOne) {
    for (const Dated* entry : added_) {
      sorted_.insert(std::upper_bound(sorted_.begin(), sorted_.end(), entry, HeldOrder{}), entry);
    }
  } else {
    sortAdded();
    if (sorted_.empty()) {
      sorted_.swap(added_);
    } else {
      std::vector<const Dated*> merged;
      merged.reserve(sorted_.size() + added_.size());
      auto at = sorted_.begin();
      for (const Dated* entry : added_) {
        const auto place = std::upper_bound(at, sorted_.end(), entry, HeldOrder{});
        merged.insert(merged.end(), at, place);
        merged.push_back(entry);
        at = place;
      }
      merged.insert(merged.end(), at, sorted_.end());
      sorted_ = std::move(merged);
    }
  }
  added_.clear();
  addedInRecordOrder_ = true;
}

std::vector<ListedRow> DatedOrder::window(std::size_t from, std::size_t count) const {
  settle();
  std::vector<ListedRow> out;
  if (from >= sorted_.size()) return out;
  const std::size_t end = from + std::min(count, sorted_.size() - from);
  out.reserve(end - from);
  for (std::size_t i = from; i < end; ++i) {
    out.push_back({static_cast<std::int64_t>(i), std::string(sorted_[sorted_.size() - 1 - i]->id)});
  }
  return out;
}

std::span<const Dated* const> DatedOrder::ofDay(std::string_view day) const {
  settle();
  // The dates that begin with `day` lie together, between `day` and the key after every text
  // that begins with it: `day` with its last digit one higher.
  std::string past(day);
  ++past.back();
  const auto first = std::partition_point(sorted_.begin(), sorted_.end(), [&](const Dated* entry) {
    return util::compareUtf16(entry->date(), day) < 0;
  });
  const auto last = std::partition_point(first, sorted_.end(), [&](const Dated* entry) {
    return util::compareUtf16(entry->date(), past) < 0;
  });
  return {first, last};
}

}  // namespace velmora::figures
