#pragma once

#include <string_view>

#include "core/api/table_hooks.hpp"

namespace velmora::bookings {

inline constexpr std::string_view APPOINTMENTS_TABLE = "appointments";

// A customer may book without signing in; such a booking waits for the salon to confirm it.
void registerTableHooks(api::TableHookRegistry& registry);

}  // namespace velmora::bookings
