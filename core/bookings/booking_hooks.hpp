#pragma once

#include <string_view>

#include "core/api/table_hooks.hpp"

namespace velmora::bookings {

inline constexpr std::string_view APPOINTMENTS_TABLE = "appointments";

// A customer may book without signing in; such a booking waits for the salon to confirm it.
// At most MAX_CUSTOMER_BOOKINGS_PER_MINUTE of them are taken in any minute, and a time already
// held for the stylist is refused.
void registerTableHooks(api::TableHookRegistry& registry);

// Forgets the customer bookings counted so far; for tests.
void forgetCustomerBookings();

}  // namespace velmora::bookings
