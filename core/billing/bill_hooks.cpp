/*
 * Ties bill numbers to writes of the bills table: a create draws a new number, and a replace puts
 * the stored one over whatever was sent.
 */
#include "core/billing/bill_hooks.hpp"

#include "core/billing/bill_number.hpp"

namespace velmora::billing {
namespace {

void numberNewBill(store::RecordStore& store, Json& bill) {
  bill["billNumber"] = nextBillNumber(store, bill);
}

void keepStoredNumber(store::RecordStore& /*store*/, Json& bill,
                      const store::StoredRecord& stored) {
  if (!stored.data.is_object()) return;
  // Without a stored number the bill stays as it was sent.
  if (const auto number = stored.data.find("billNumber"); number != stored.data.end()) {
    bill["billNumber"] = *number;
  }
}

}  // namespace

void registerTableHooks(api::TableHookRegistry& registry) {
  registry.add(BILLS_TABLE, {.beforeCreate = &numberNewBill, .beforeReplace = &keepStoredNumber});
}

}  // namespace velmora::billing
