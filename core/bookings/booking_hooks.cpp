#include "core/bookings/booking_hooks.hpp"

#include "core/bookings/customer_booking.hpp"
#include "core/util/clock.hpp"

namespace velmora::bookings {
namespace {

BookingRate& customerBookingRate() {
  static BookingRate rate;
  return rate;
}

std::optional<api::ApiResponse> holdCustomerBooking(Json& appointment) {
  if (auto refusal = keepBookingFields(appointment)) return refusal;
  if (!customerBookingRate().take(util::nowMs())) {
    return api::errorResponse(429, TOO_MANY_BOOKINGS);
  }
  return std::nullopt;
}

// Checked inside the write sequence, so two customers choosing the same time get it once.
std::optional<api::ApiResponse> refuseTakenSlot(store::RecordStore& store, std::string& /*id*/,
                                                const Json& booking) {
  for (const auto& appointment : store.all(APPOINTMENTS_TABLE)) {
    if (holdsSlot(appointment.data, booking)) return api::errorResponse(409, SLOT_TAKEN);
  }
  return std::nullopt;
}

}  // namespace

void forgetCustomerBookings() { customerBookingRate().clear(); }

void registerTableHooks(api::TableHookRegistry& registry) {
  registry.add(APPOINTMENTS_TABLE,
               {.anonymousCreate = &holdCustomerBooking, .anonymousStore = &refuseTakenSlot});
}

}  // namespace velmora::bookings
