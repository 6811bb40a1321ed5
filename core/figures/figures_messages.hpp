#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/figures/figures_dated.hpp"

// The WhatsApp log page's list: every entry of the log, newest first, which is record order
// (createdAt, then id, both by UTF-16 code units) turned round. Only each entry's place and id
// are kept, in one sorted array, so that a window anywhere costs only its rows; a new entry,
// which mostly comes last in record order, goes on the end.
namespace velmora::figures {

struct MessagesWindow {
  std::int64_t messages = 0;  // every entry of the log
  std::vector<ListedRow> window;
  bool operator==(const MessagesWindow&) const = default;
};

// Not safe for use from several threads at once, reads included: a read first puts the entries
// put since in their places.
class MessageOrder {
 public:
  // The entry of `id`, made at `createdAt`; an entry of that id held already moves there.
  void put(std::string_view id, std::string_view createdAt);
  // An id not held is no error.
  void remove(std::string_view id);
  void clear();

  [[nodiscard]] std::size_t size() const { return createdAts_.size(); }

  // The entries newest first, from `from` on, at most `count` of them.
  [[nodiscard]] std::vector<ListedRow> newestFirst(std::size_t from, std::size_t count) const;
  // Every id, oldest first.
  [[nodiscard]] std::vector<std::string> ids() const;

 private:
  using Entries = std::unordered_map<std::string, std::string>;  // createdAt by id
  using Entry = Entries::value_type;

  // Puts the entries after `settled_` in their places.
  void settle() const;
  // Where `entry` is held; the array is settled.
  [[nodiscard]] std::vector<const Entry*>::iterator placeOf(const Entry& entry) const;

  Entries createdAts_;
  // Record order up to `settled_`; the entries put since follow, in the order they came.
  mutable std::vector<const Entry*> ordered_;
  mutable std::size_t settled_ = 0;
};

}  // namespace velmora::figures
