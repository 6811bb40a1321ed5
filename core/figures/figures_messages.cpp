/*
 * Keeps the ids of a log in creation order, as pointers into the map that owns each id and its
 * createdAt. put() appends, and settle() sorts the appended tail into the ordered front before a
 * read, a move or a removal. Entries are found by binary search, so the array must be settled
 * before one is taken out.
 */
#include "core/figures/figures_messages.hpp"

#include <algorithm>
#include <iterator>

#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace {

// Record order over (id, createdAt) entries.
struct Earlier {
  template <class Entry>
  bool operator()(const Entry* a, const Entry* b) const {
    if (const int c = util::compareUtf16(a->second, b->second); c != 0) return c < 0;
    return util::compareUtf16(a->first, b->first) < 0;
  }
};

}  // namespace

void MessageOrder::put(std::string_view id, std::string_view createdAt) {
  auto [held, made] = createdAts_.try_emplace(std::string(id));
  if (!made) {
    if (held->second == createdAt) return;
    settle();
    // The search compares createdAt, so the entry leaves while it still holds the old value.
    ordered_.erase(placeOf(*held));
    settled_ = ordered_.size();
  }
  held->second = createdAt;
  // Elements of an unordered_map stay where they are when it rehashes, so these pointers hold
  // until the entry is erased.
  ordered_.push_back(&*held);
}

void MessageOrder::remove(std::string_view id) {
  const auto held = createdAts_.find(std::string(id));
  if (held == createdAts_.end()) return;
  settle();
  ordered_.erase(placeOf(*held));
  settled_ = ordered_.size();
  createdAts_.erase(held);
}

void MessageOrder::clear() {
  ordered_.clear();
  settled_ = 0;
  createdAts_.clear();
}

void MessageOrder::settle() const {
  if (settled_ == ordered_.size()) return;
  const auto start = ordered_.begin() + static_cast<std::ptrdiff_t>(settled_);
  // A table read whole comes in record order, and a new entry is mostly the last: then there is
  // nothing to sort or merge.
  if (!std::is_sorted(start, ordered_.end(), Earlier{}))
    std::sort(start, ordered_.end(), Earlier{});
  // A merge is needed only when the first new entry sorts before the last settled one.
  if (start != ordered_.begin() && Earlier{}(*start, *std::prev(start))) {
    std::inplace_merge(ordered_.begin(), start, ordered_.end(), Earlier{});
  }
  settled_ = ordered_.size();
}

std::vector<const MessageOrder::Entry*>::iterator MessageOrder::placeOf(const Entry& entry) const {
  return std::lower_bound(ordered_.begin(), ordered_.end(), &entry, Earlier{});
}

std::vector<ListedRow> MessageOrder::newestFirst(std::size_t from, std::size_t count) const {
  settle();
  std::vector<ListedRow> out;
  if (from >= ordered_.size()) return out;
  // Cut to what is left without adding `count` to `from`, which could overflow: with 10 entries,
  // from 8 and count 5, end is 10.
  const std::size_t end = from + std::min(count, ordered_.size() - from);
  out.reserve(end - from);
  for (std::size_t i = from; i < end; ++i) {
    out.push_back({static_cast<std::int64_t>(i), ordered_[ordered_.size() - 1 - i]->first});
  }
  return out;
}

std::vector<std::string> MessageOrder::ids() const {
  settle();
  std::vector<std::string> out;
  out.reserve(ordered_.size());
  for (const Entry* entry : ordered_) out.push_back(entry->first);
  return out;
}

}  // namespace velmora::figures
