#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/store/record_store.hpp"

// The device's registration with the cloud service: a bearer token for the booking requests and
// the address of its booking page. Kept sealed with the device key in the device-local `_meta`
// record "booking-credentials", which never travels in a backup. The token never leaves the core
// except towards the cloud service.
namespace velmora::bookings {

inline constexpr std::string_view BOOKING_CREDENTIALS_ID = "booking-credentials";

struct BookingCredentials {
  std::string token;
  std::string url;
};

// The stored registration, or nothing when there is none or it was not sealed by this device.
std::optional<BookingCredentials> storedBookingCredentials();

// The stored registration, else registers the device (POST /booking/devices with the salon
// name) and stores the answer. Throws BookingSyncError with NOT_REGISTERED when that fails for
// any reason. Thread safe; the network call runs outside the write lock.
BookingCredentials obtainBookingCredentials();

// Keeps `url`, the page address the cloud service answered to a publication, as the address of
// the stored registration, so that it stays on this device and no restored file can change what
// the Online booking tab shows. Only inside a write sequence; nothing without a registration.
void rememberBookingPageAddress(store::RecordStore& store, const std::string& url);

}  // namespace velmora::bookings
