#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/figures/figures_customers.hpp"

// The Customers page's list as the page shows it (orderedCustomerRows, segmentCounts and
// filterCustomerRows in app/pages/customers/customerList.ts), a window at a time:
// - every row of the merged list (figures_customers.hpp), stably sorted by name in the page's
//   locale (figures_collation.hpp), each numbered "CUST-" and its 1-based place, at least four
//   digits;
// - a segment: "new" at most one visit, "returning" more, "high-value" a spend of at least 1.5
//   times the average spend when that average is above 0; the average is the exact sum of every
//   row's spend over the number of rows;
// - a search, when it is not blank (JavaScript's trim): the name lower-cased holds the search
//   lower-cased, or the mobile holds it as typed, or the number lower-cased holds it lower-cased.
//   Lower-casing is JavaScript's toLowerCase.
// The order is worked out again only when the rows changed, from sort keys kept per row, and
// for a few locales at once; the last rows matched are kept per locale, so that the next window
// of the same search costs the window alone.
namespace velmora::figures {

enum class CustomerSegment : std::uint8_t { all, fresh, returning, highValue };

// "all", "new", "returning" or "high-value".
std::optional<CustomerSegment> segmentNamed(std::string_view name);

// "CUST-0001" for 1.
std::string customerNumber(std::size_t position);

struct CustomerQuery {
  std::string locale;  // isLocaleTag, or empty for ICU's root
  CustomerSegment segment = CustomerSegment::all;
  std::string search;
  std::size_t from = 0;
  std::size_t count = 100;
};

struct SegmentCounts {
  std::int64_t all = 0;
  std::int64_t fresh = 0;
  std::int64_t returning = 0;
  std::int64_t highValue = 0;
  bool operator==(const SegmentCounts&) const = default;
};

struct ListedCustomer {
  std::int64_t index = 0;  // among the rows matched
  std::string customerId;
  CustomerDraft row;
  bool operator==(const ListedCustomer&) const = default;
};

struct CustomersWindow {
  std::int64_t customers = 0;
  SegmentCounts counts;  // over every row
  std::int64_t matched = 0;
  std::vector<ListedCustomer> window;  // the rows matched from `from` on, at most `count`
  bool operator==(const CustomersWindow&) const = default;
};

// Not safe for use from several threads at once. It holds views of the list's texts, used only
// while the list's version is the one they were taken at.
class CustomerIndex {
 public:
  CustomerIndex();
  ~CustomerIndex();
  CustomerIndex(const CustomerIndex&) = delete;
  CustomerIndex& operator=(const CustomerIndex&) = delete;

  // Throws when ICU makes no collator for the query's locale.
  CustomersWindow window(const CustomerList& list, const CustomerQuery& query);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora::figures
