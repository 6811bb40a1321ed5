#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/figures/figures_dated.hpp"
#include "core/figures/figures_rows.hpp"

// The bills of the Billing and Payments pages' past bills list, in the order of
// figures_dated.hpp, and the Payments page's arithmetic in paise (app/pages/billing/money.ts).
namespace velmora::figures {

// Rupees as whole paise, as the page's toPaise works them out: halves away from zero on the
// number's shortest decimal text; 0 for a number that is not finite.
double toPaise(double rupees);

// What places one bill in the list, and what the Payments page's split reads of it.
class Bill : public Dated {
 public:
  Bill() = default;
  Bill(std::string_view id, std::string_view date, std::string_view createdAt, PaymentMethod method,
       double paidPaise);

  // The method first: it fits in the padding at the end of the date texts.
  PaymentMethod method = PaymentMethod::other;
  double paidPaise = 0;  // toPaise of its amountPaid
};

using ListedBill = ListedRow;

struct BillsWindow {
  std::int64_t bills = 0;  // every bill of the list
  std::vector<ListedBill> window;
  bool operator==(const BillsWindow&) const = default;
};

using BillOrder = LaterDatesFirst<Bill>;

}  // namespace velmora::figures
