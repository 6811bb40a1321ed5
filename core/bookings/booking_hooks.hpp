#pragma once

#include <string_view>

#include "core/api/table_hooks.hpp"

namespace velmora::bookings {

inline constexpr std::string_view APPOINTMENTS_TABLE = "appointments";

// A customer may book without signing in, naming a listed stylist or "Any"; such a booking
// waits for the salon to confirm it. At most MAX_CUSTOMER_BOOKINGS_PER_MINUTE of them are stored
// in any minute. A new appointment at a time already held for its stylist is refused, whoever
// sends it.
void registerTableHooks(api::TableHookRegistry& registry);

// Forgets the customer bookings counted so far; for tests.
void forgetCustomerBookings();

}  // namespace velmora::bookings
