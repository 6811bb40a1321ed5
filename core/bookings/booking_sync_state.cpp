/*
 * Keeps the sync's own record and derives from it the status that the routes and the background
 * run use. Reading puts up with a missing record, data that isn't an object and members of the
 * wrong type, each treated as absent. Changes go through mergeBookingSyncState, which reads,
 * alters and writes back the whole record.
 */
#include "core/bookings/booking_sync_state.hpp"

#include "core/bookings/booking_cloud.hpp"
#include "core/bookings/booking_credentials.hpp"
#include "core/store/table_names.hpp"
#include "core/util/clock.hpp"

namespace velmora::bookings {
namespace {

std::optional<std::string> textMember(const Json& state, std::string_view name) {
  const auto found = state.find(name);
  if (found == state.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

}  // namespace

Json readBookingSyncState(store::RecordStore& store) {
  auto record = store.get(store::META_TABLE, BOOKING_SYNC_ID);
  if (!record || !record->data.is_object()) return Json::object();
  return std::move(record->data);
}

// The write lock matters because this is a read followed by a write: without it, a publish and a
// pull at the same moment could each put back a copy lacking the other's fields.
void mergeBookingSyncState(store::RecordStore& store, const Json& fields) {
  const std::string now = util::nowIso();
  auto record = store.get(store::META_TABLE, BOOKING_SYNC_ID);
  if (!record) record = store::StoredRecord{std::string(BOOKING_SYNC_ID), Json::object(), now, now};
  // Unusable data is replaced by an empty object, while the record keeps its id and createdAt.
  if (!record->data.is_object()) record->data = Json::object();
  util::assignMembers(record->data, fields);
  record->updatedAt = now;
  store.put(store::META_TABLE, *record);
}

BookingSyncStatus getBookingSyncStatus() {
  const Json state = readBookingSyncState(*store::getStore());
  BookingSyncStatus status;
  const auto enabled = state.find("enabled");
  // Three cases: no stored switch leaves both flags false, true sets enabled, and false sets
  // turnedOff.
  if (enabled != state.end() && enabled->is_boolean()) {
    status.enabled = enabled->get<bool>();
    status.turnedOff = !status.enabled;
  }
  status.publishedAt = textMember(state, "publishedAt");
  status.lastPulledAt = textMember(state, "lastPulledAt");
  // The state's `url` travels in backups, so a restored file could name any page: the address
  // shown is the one the cloud service gave this device, kept with its registration.
  if (auto credentials = storedBookingCredentials()) status.url = credentials->url;
  return status;
}

Json statusJson(const BookingSyncStatus& status) {
  return Json{{"enabled", status.enabled},
              {"turnedOff", status.turnedOff},
              {"publishedAt", textOrNull(status.publishedAt)},
              {"lastPulledAt", textOrNull(status.lastPulledAt)},
              {"url", textOrNull(status.url)}};
}

}  // namespace velmora::bookings
