/*
 * Turns entries of the cloud's request list into stored appointments. readBookingRequest checks an
 * entry and derives a record id from its cloud id, and importBookingRequests stores those whose
 * record id is still free. Because the same entry leads to the same record id, a list can be
 * pulled again without storing it twice. Service names, minutes and prices are taken from the
 * salon's own rows, not from the request.
 */
#include "core/bookings/booking_requests.hpp"

#include <algorithm>
#include <cmath>

#include "core/bookings/booking_hooks.hpp"
#include "core/bookings/booking_page.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::bookings {
namespace {

constexpr std::size_t kMaxIdChars = 100;

// Absent and unusable values both become empty text, which readBookingRequest then treats as
// "none" for the stylist and the note.
std::string textOf(const Json& request, std::string_view name) {
  const Json* value = util::presentMember(request, name);
  return value == nullptr ? std::string() : asText(*value).value_or(std::string());
}

std::optional<std::string> idText(const Json& id) {
  if (id.is_string()) return id.get<std::string>();
  // The number 42 gives "42"; 42.0 is held as floating point and gives nothing.
  if (id.is_number_integer()) return util::toJson(id);
  return std::nullopt;
}

double numberOf(const Json& data, std::string_view name) {
  const Json* value = data.is_object() ? util::presentMember(data, name) : nullptr;
  return value != nullptr ? storedNumber(*value).value_or(0) : 0;
}

}  // namespace

std::optional<BookingRequest> readBookingRequest(const Json& listed) {
  if (!listed.is_object()) return std::nullopt;
  const Json* id = util::presentMember(listed, "id");
  const auto text = id == nullptr ? std::nullopt : idText(*id);
  if (!text || text->empty()) return std::nullopt;
  BookingRequest request;
  // Kept in its listed type, so that the acknowledgement sends back 42 and not "42".
  request.cloudId = *id;
  request.appointmentId = util::cutUtf16("online-" + *text, kMaxIdChars);
  // Tested after the cut, since the shortened text is what becomes the record's key.
  if (!util::isRecordId(request.appointmentId)) return std::nullopt;

  request.name = textOf(listed, "name");
  request.mobile = textOf(listed, "mobile");
  if (const Json* ids = util::presentMember(listed, "serviceIds");
      ids != nullptr && ids->is_array()) {
    for (const Json& serviceId : *ids) {
      // An entry that isn't text is dropped without refusing the whole request.
      if (serviceId.is_string()) request.serviceIds.push_back(serviceId.get<std::string>());
    }
  }
  if (std::string stylist = textOf(listed, "stylist"); !stylist.empty()) {
    request.stylist = std::move(stylist);
  }
  request.date = textOf(listed, "date");
  request.time = textOf(listed, "time");
  if (std::string note = textOf(listed, "note"); !note.empty()) request.note = std::move(note);
  return request;
}

// With one published "Asha Rao", the request "Asha" gives "Asha Rao". If "Asha Patel" is published
// as well, the name stays "Asha", since choosing either could book the wrong person.
std::string stylistFor(const std::string& requested,
                       const std::vector<store::StoredRecord>& staff) {
  std::optional<std::string> match;
  for (const auto& row : staff) {
    const Json* status = row.data.is_object() ? util::presentMember(row.data, "status") : nullptr;
    if (status != nullptr && *status == "inactive") continue;  // never published
    const Json* stored = row.data.is_object() ? util::presentMember(row.data, "name") : nullptr;
    auto name = stored == nullptr ? std::nullopt : asText(*stored);
    if (!name || firstWord(*name) != requested) continue;
    if (match) return requested;  // two published members share that first name
    match = std::move(name);
  }
  return match.value_or(requested);
}

Json appointmentFor(const BookingRequest& request, const std::vector<store::StoredRecord>& services,
                    const std::vector<store::StoredRecord>& staff) {
  std::string names;
  double minutes = 0;
  double price = 0;
  bool matched = false;
  for (const auto& service : services) {
    // Walking the services instead of the requested ids makes a repeated id count once and an
    // unknown id count for nothing. "Cut" (30 minutes, 300) and "Shave" (15 minutes, 100) give
    // "Cut, Shave", 45 and 400.
    if (std::ranges::find(request.serviceIds, service.id) == request.serviceIds.end()) continue;
    // The flag decides on the comma, not whether names is empty, because a matched service may
    // have no name.
    if (matched) names += ", ";
    matched = true;
    const Json* name =
        service.data.is_object() ? util::presentMember(service.data, "name") : nullptr;
    names += name == nullptr ? std::string() : asText(*name).value_or(std::string());
    minutes += numberOf(service.data, "durationMinutes");
    price += chargedPrice(service.data);
  }
  // Finite values can still add up to infinity, hence the test on the sums. No match or no stored
  // durations gives 0, replaced by 30, the length busyOf also assumes.
  if (!std::isfinite(minutes) || minutes == 0) minutes = 30;
  if (!std::isfinite(price)) price = 0;

  Json data = {{"clientName", request.name},
               {"mobile", request.mobile},
               {"service", matched ? names : std::string("Online booking")},
               {"stylist", request.stylist ? stylistFor(*request.stylist, staff) : "Any"},
               {"date", request.date},
               {"time", request.time},
               {"durationMinutes", numberValue(minutes)},
               {"price", numberValue(price)},
               {"status", "pending"},
               {"source", "online"}};
  if (request.note) data["note"] = *request.note;
  return data;
}

int importBookingRequests(const std::vector<BookingRequest>& requests) {
  if (requests.empty()) return 0;
  const auto services = store::getStore()->all(SERVICES_TABLE);
  const auto staff = store::getStore()->all(STAFF_TABLE);
  return store::withWriteLock([&] {
    auto store = store::getStore();
    int added = 0;
    for (const auto& request : requests) {
      // Checked inside the same sequence as the write, so overlapping pulls add it once.
      if (store->get(APPOINTMENTS_TABLE, request.appointmentId)) continue;
      const std::string now = util::nowIso();
      store->put(APPOINTMENTS_TABLE,
                 {request.appointmentId, appointmentFor(request, services, staff), now, now});
      ++added;
    }
    return added;
  });
}

}  // namespace velmora::bookings
