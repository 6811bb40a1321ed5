#include "core/bookings/booking_hooks.hpp"

#include "core/api/body_fields.hpp"
#include "core/bookings/booking_page.hpp"
#include "core/bookings/customer_booking.hpp"
#include "core/util/clock.hpp"

namespace velmora::bookings {
namespace {

BookingRate& customerBookingRate() {
  static BookingRate rate;
  return rate;
}

std::optional<api::ApiResponse> keepCustomerBooking(Json& appointment) {
  if (auto refusal = keepBookingFields(appointment)) return refusal;
  return nameListedStylist(appointment, store::getStore()->all(STAFF_TABLE));
}

// Checked inside the write sequence, so two callers choosing the same time get it once. The
// appointments of that day and time are looked up, not read whole, since the lock is held.
std::optional<api::ApiResponse> refuseTakenSlot(store::RecordStore& store, const Json& appointment,
                                                bool signedIn) {
  const Json* date = api::bodyField(appointment, "date");
  const Json* time = api::bodyField(appointment, "time");
  if (date != nullptr && time != nullptr && date->is_string() && time->is_string()) {
    const store::FieldText slot[] = {{"date", date->get_ref<const std::string&>()},
                                     {"time", time->get_ref<const std::string&>()}};
    for (const auto& held : store.recordsWithTexts(APPOINTMENTS_TABLE, slot)) {
      if (holdsSlot(held.data, appointment)) return api::errorResponse(409, SLOT_TAKEN);
    }
  }
  // Counted last: only a booking that is stored uses up the minute's share.
  if (!signedIn && !customerBookingRate().take(util::nowMs())) {
    return api::errorResponse(429, TOO_MANY_BOOKINGS);
  }
  return std::nullopt;
}

}  // namespace

void forgetCustomerBookings() { customerBookingRate().clear(); }

void registerTableHooks(api::TableHookRegistry& registry) {
  registry.add(APPOINTMENTS_TABLE,
               {.anonymousCreate = &keepCustomerBooking, .refuseCreate = &refuseTakenSlot});
}

}  // namespace velmora::bookings
