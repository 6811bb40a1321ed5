#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lists that put later date texts first and the records of one date text in record order:
// the Billing and Payments pages' past bills (app/pages/billing/billOrder.ts) and the Expenses
// page's list (app/pages/expenses/totals.ts). A bill's date is often a whole time stamp, so
// nearly every record has a date of its own: the order is one sorted array, so that a window
// anywhere in it costs only its rows, held last first, so that a new record goes at its end.
namespace velmora::figures {

// What places one record in such a list. The order holds it by address: its owner keeps it
// there, unchanged, from add to remove, and keeps the text `id` views alive as long.
class Dated {
 public:
  Dated() = default;
  Dated(std::string_view id, std::string_view date, std::string_view createdAt);

  std::string_view id;  // the record's id

  // The date text as the page reads it.
  [[nodiscard]] std::string_view date() const {
    return std::string_view(texts_).substr(0, dateSize_);
  }
  // With the id, the record's place in the table.
  [[nodiscard]] std::string_view createdAt() const {
    return std::string_view(texts_).substr(dateSize_);
  }

 private:
  // Both texts in one allocation: a date is mostly a whole time stamp, too long to sit inside a
  // string of its own, and so is a createdAt. The size last, so that a class built on this one
  // may put a small member in the padding after it.
  std::string texts_;
  std::uint32_t dateSize_ = 0;
};

// Record order: createdAt, then id, both by UTF-16 code units.
bool beforeInRecordOrder(const Dated& a, const Dated& b);

// A record, by its place in the list and its id.
struct ListedRow {
  std::int64_t index = 0;
  std::string id;
  bool operator==(const ListedRow&) const = default;
};

// Not safe for use from several threads at once, reads included: a read first puts the records
// added since in their places.
class DatedOrder {
 public:
  // Added records wait aside and are put in place together at the next read or removal: a table
  // read whole is sorted once, not inserted into record by record.
  void add(const Dated& entry);
  // `entry` as it was added; one not held is no error.
  void remove(const Dated& entry);
  // Every record taken out at once, before their owner lets them go.
  void clear();

  [[nodiscard]] std::size_t size() const { return sorted_.size() + added_.size(); }

  // The records from `from` on, at most `count` of them.
  [[nodiscard]] std::vector<ListedRow> window(std::size_t from, std::size_t count) const;

  // The records whose date begins with `day`, a valid day key, in the list's order turned round.
  [[nodiscard]] std::span<const Dated* const> ofDay(std::string_view day) const;

  // Puts the records added since in their places, as every read does first: after a table read
  // whole, so that the first answer does not wait for the sort.
  void settle() const;

 private:
  void sortAdded() const;

  mutable std::vector<const Dated*> sorted_;
  mutable std::vector<const Dated*> added_;
  mutable bool addedInRecordOrder_ = true;
};

// The same order over the records of one table, each of them an `Entry`.
template <std::derived_from<Dated> Entry>
class LaterDatesFirst {
 public:
  void add(const Entry& entry) { order_.add(entry); }
  void remove(const Entry& entry) { order_.remove(entry); }
  void clear() { order_.clear(); }

  [[nodiscard]] std::size_t size() const { return order_.size(); }
  [[nodiscard]] std::vector<ListedRow> window(std::size_t from, std::size_t count) const {
    return order_.window(from, count);
  }
  void settle() const { order_.settle(); }

  // `each` of every record whose date begins with `day`, a valid day key, in the list's order
  // turned round.
  template <class Each>
  void eachOfDay(std::string_view day, Each&& each) const {
    for (const Dated* entry : order_.ofDay(day)) each(static_cast<const Entry&>(*entry));
  }

 private:
  DatedOrder order_;
};

}  // namespace velmora::figures
