#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

// Booking requests that customers left on the online page, and their import as appointments.
// The cloud's list is outside input: every field is checked or turned into text before use.
namespace velmora::bookings {

struct BookingRequest {
  Json cloudId;               // the id exactly as listed, for the acknowledgement
  std::string appointmentId;  // "online-" and the id, cut to 100 characters
  std::string name;
  std::string mobile;
  std::vector<std::string> serviceIds;
  std::optional<std::string> stylist;  // none when the request names none
  std::string date;
  std::string time;
  std::optional<std::string> note;  // none when absent or empty
};

// The request, or nothing when it has no usable id (text, or a whole number) or its appointment
// id is no valid record id. Such a request is neither stored nor acknowledged: acknowledging it
// would drop the booking at the cloud service.
std::optional<BookingRequest> readBookingRequest(const Json& listed);

// The stylist a request names as the page published it (a first name) given back as the staff
// member's stored name, when exactly one published member has that first name; otherwise the
// name as sent. Pure.
std::string stylistFor(const std::string& requested, const std::vector<store::StoredRecord>& staff);

// The appointment's data for a request, matched with the services in the store's order and with
// the published staff. Pure.
Json appointmentFor(const BookingRequest& request, const std::vector<store::StoredRecord>& services,
                    const std::vector<store::StoredRecord>& staff);

// Stores each request not yet present as a pending appointment, all in one write sequence, and
// answers how many were added. Reads the services and staff before taking the lock.
int importBookingRequests(const std::vector<BookingRequest>& requests);

}  // namespace velmora::bookings
