#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

// The small record the sync keeps about itself: `_meta` "booking-sync" with enabled,
// publishedAt, url and lastPulledAt. It travels in backups like any other record.
namespace velmora::bookings {

inline constexpr std::string_view BOOKING_SYNC_ID = "booking-sync";

// What the Online booking tab shows; `url` is the page address the cloud service gave this
// device (kept with its registration, never read from the record, which a restore replaces).
struct BookingSyncStatus {
  bool enabled = false;
  bool turnedOff = false;
  std::optional<std::string> publishedAt;
  std::optional<std::string> lastPulledAt;
  std::optional<std::string> url;
};

// The state's data; an object without fields when there is no record.
Json readBookingSyncState(store::RecordStore& store);

// Sets these members and keeps the others; createdAt stays from the first write. Only inside a
// write sequence.
void mergeBookingSyncState(store::RecordStore& store, const Json& fields);

// Reads the state and the stored registration; never goes to the network.
BookingSyncStatus getBookingSyncStatus();

// { enabled, turnedOff, publishedAt, lastPulledAt, url }, none written as null.
Json statusJson(const BookingSyncStatus& status);

}  // namespace velmora::bookings
