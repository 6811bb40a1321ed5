#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Customers page's list, merged from customer records, appointments and bills as the page
// merges them (buildCustomerRows in app/pages/customers/customerList.ts), kept current as those
// come and go: the rows in the order their keys are first met, which the stable sort by name
// (figures_customer_index.hpp) keeps between equal names.
//
// A row's key is its name trimmed and lower-cased as JavaScript does it, with the mobile as
// stored. The records come first, then the appointments, then the bills, each table in record
// order (createdAt, then id, by UTF-16 units). A key's row:
// - is placed by the first of them to name it;
// - takes its values from the last record of the key, else from its first appointment, else
//   from its first bill, each as the page makes a row of it;
// - counts each appointment as a visit, sums the appointments' prices and the bills' totals
//   (exactly, as the figures do), and takes as its last visit the greatest non-empty date of
//   its appointments and day of its bills.
namespace velmora::figures {

// The fields of a customer record, as its decoder reads them.
struct CustomerRecord {
  std::string name;
  std::string mobile;
  std::optional<std::string> district;
  std::optional<std::string> village;
};

// The fields of an appointment the list reads.
struct CustomerVisit {
  std::string clientName;
  std::string mobile;
  std::string date;
  double price = 0;
  std::optional<std::string> village;
  // The stored data's district when it is text: the decoder passes it through, and older
  // appointments have one.
  std::optional<std::string> district;
};

// The fields of a bill the list reads.
struct CustomerBill {
  std::string customerName;
  std::string mobile;
  std::string day;  // dayOf its date
  double totalAmount = 0;
};

// One row of the list, as the page's draft holds it before its sort.
struct CustomerDraft {
  std::optional<std::string> recordId;
  std::string name;
  std::optional<std::string> mobile;
  std::optional<std::string> district;
  std::optional<std::string> village;
  std::int64_t visits = 0;
  double totalSpend = 0;
  std::optional<std::string> lastVisit;
  bool operator==(const CustomerDraft&) const = default;
};

// The same, viewing the list's texts: valid until the list next changes.
struct CustomerDraftView {
  // A number the row keeps as long as it is in the list, below CustomerList::slots(); a later
  // row may take it again. Lets what is kept per row outlast the list's changes.
  std::uint32_t slot = 0;
  std::optional<std::string_view> recordId;
  std::string_view name;
  std::optional<std::string_view> mobile;
  std::optional<std::string_view> district;
  std::optional<std::string_view> village;
  std::int64_t visits = 0;
  double totalSpend = 0;
  std::optional<std::string_view> lastVisit;
};

// The ids of the appointments and the bills of one mobile, each in record order.
struct CustomerHistory {
  std::vector<std::string> appointments;
  std::vector<std::string> bills;
  bool operator==(const CustomerHistory&) const = default;
};

namespace customer_parts {
struct Group;
}

// One record's part in the list. The list holds it by address: its owner keeps it there,
// unmoved, from add to remove, and keeps the id and createdAt texts it was added with alive as
// long. A default one is in no list.
class CustomerEntry {
 public:
  [[nodiscard]] bool added() const { return group_ != nullptr; }

 private:
  friend class CustomerList;
  enum class Source : std::uint8_t { record, appointment, bill };

  std::string_view id_;
  std::string_view createdAt_;
  // Held by the list's pool of texts; null when absent. An appointment's district and village
  // are held only when they are not empty, as the page only then copies them.
  const std::string* name_ = nullptr;
  const std::string* date_ = nullptr;  // null when empty
  const std::string* district_ = nullptr;
  const std::string* village_ = nullptr;
  double amount_ = 0;
  customer_parts::Group* group_ = nullptr;
  // The other records of its key, in no order.
  CustomerEntry* next_ = nullptr;
  CustomerEntry* previous_ = nullptr;
  Source source_ = Source::record;
};

// Not safe for use from several threads at once, reads included: a read first puts the rows
// that moved in their places.
class CustomerList {
 public:
  CustomerList();
  ~CustomerList();
  CustomerList(const CustomerList&) = delete;
  CustomerList& operator=(const CustomerList&) = delete;

  // Adds one record, appointment or bill through `entry`, which must not be added already.
  void add(CustomerEntry& entry, std::string_view id, std::string_view createdAt,
           const CustomerRecord& record);
  void add(CustomerEntry& entry, std::string_view id, std::string_view createdAt,
           const CustomerVisit& visit);
  void add(CustomerEntry& entry, std::string_view id, std::string_view createdAt,
           const CustomerBill& bill);
  // `entry` taken out, as it was added; one not added is no error.
  void remove(CustomerEntry& entry);

  // Rows held.
  [[nodiscard]] std::size_t size() const;
  // A bound on the rows' slots.
  [[nodiscard]] std::uint32_t slots() const;
  // Moves on with every add and remove, so that what was worked out from the rows can tell it
  // is still theirs.
  [[nodiscard]] std::uint64_t version() const;

  // Every row in the order its key was first met.
  [[nodiscard]] std::vector<CustomerDraft> rows() const;
  void eachRow(const std::function<void(const CustomerDraftView&)>& each) const;
  // The row at `at` (below size()) in that order.
  [[nodiscard]] CustomerDraftView row(std::size_t at) const;

  // The appointments and bills whose mobile is `mobile` exactly, whatever their names.
  [[nodiscard]] CustomerHistory history(std::string_view mobile) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora::figures
