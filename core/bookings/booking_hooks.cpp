#include "core/bookings/booking_hooks.hpp"

namespace velmora::bookings {
namespace {

std::optional<api::ApiResponse> holdCustomerBooking(Json& appointment) {
  appointment["status"] = "pending";
  return std::nullopt;
}

}  // namespace

void registerTableHooks(api::TableHookRegistry& registry) {
  registry.add(APPOINTMENTS_TABLE, {.anonymousCreate = &holdCustomerBooking});
}

}  // namespace velmora::bookings
