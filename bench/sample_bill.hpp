#pragma once

#include <string>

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

}  // namespace velmora::bench
