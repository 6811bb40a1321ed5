#pragma once

#include <string>

#include "core/store/record_store.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"

namespace velmora::bench {

// A bill as the Billing page writes it, numbered n, for the benchmarks that store many.
inline Json sampleBill(int n) {
  return {{"billNumber", "VL-2025-" + std::to_string(100'000 + n).substr(1)},
          {"customerName", "Customer " + std::to_string(n)},
          {"mobile", "98" + std::to_string(10'000'000 + n)},
          {"staffName", "Priya"},
          {"items",
           {{{"serviceId", "svc-1"}, {"serviceName", "Haircut and styling"}, {"price", 450}},
            {{"serviceId", "svc-2"}, {"serviceName", "Head massage"}, {"price", 300.5}}}},
          {"subtotal", 750.5},
          {"discount", 37.5},
          {"tax", 128},
          {"totalAmount", 841},
          {"date", "2025-03-01"},
          {"paymentMethod", "upi"},
          {"paymentStatus", "paid"},
          {"amountPaid", 841},
          {"whatsappSent", false}};
}

// The owner's account, "user-owner", whom the benchmarks sign in as.
inline void putOwner(store::RecordStore& store) {
  const auto stamp = util::isoFromMs(1'740'000'000'000);
  store.put("users", {"user-owner",
                      {{"userId", "owner"}, {"name", "Owner"}, {"role", "owner"}, {"active", true}},
                      stamp,
                      stamp});
}

}  // namespace velmora::bench
