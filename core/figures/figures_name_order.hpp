#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/figures/figures_collation.hpp"

// The customers' rows in one locale's order of their names, kept by a sort key per row so that
// the list's changes cost the rows that changed and a pass over the rest, not a sort by
// comparing names. Equal names (the collator finds them equal) keep the order their rows come in.
namespace velmora::figures {

// One slot's name as the order reads it. `stamp` moves on whenever the slot's name changes or
// its row goes, never back to a value it had; 0 is a slot never named.
struct SlotName {
  std::string name;
  std::uint64_t stamp = 0;
};

class NameOrder {
 public:
  explicit NameOrder(NameCollation collation);

  // Puts the rows in order: `rowSlots` holds the slot of each row in the order the rows come
  // in, `names` each slot's name. Keys are made only for slots whose stamp moved since the last
  // update.
  void update(std::span<const std::uint32_t> rowSlots, std::span<const SlotName> names);
  // The rows of the last update in order, each as its index into that update's `rowSlots`.
  [[nodiscard]] const std::vector<std::uint32_t>& rows() const { return order_; }

 private:
  struct Keyed {
    std::uint32_t at = 0;  // in keys_
    std::uint32_t size = 0;
    std::uint64_t stamp = 0;  // of the name keyed; 0 while it has no key
  };

  [[nodiscard]] bool keyBefore(std::uint32_t a, std::uint32_t b) const;
  [[nodiscard]] bool keyEqual(std::uint32_t a, std::uint32_t b) const;
  void compactKeys();

  NameCollation collation_;
  std::string keys_;  // every slot's key, one after another, with those no longer used
  std::size_t usedKeyBytes_ = 0;
  std::vector<Keyed> keyed_;           // by slot
  std::vector<std::uint32_t> byKey_;   // the keyed slots by key
  std::vector<std::uint32_t> rank_;    // by slot: the place of its key among the distinct keys
  std::vector<std::uint32_t> firsts_;  // per rank, while the order is made
  std::vector<std::uint32_t> order_;
  std::string key_;  // the key being made
};

}  // namespace velmora::figures
