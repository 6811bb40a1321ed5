#pragma once

#include <string>

// Publishing the booking page and bringing its requests home. Each operation goes to the
// network first and then writes in one short write sequence, never holding the lock while it
// waits. Cloud failures throw net::CloudApiError, the sync's own BookingSyncError; store
// failures throw store::StoreError.
namespace velmora::bookings {

// Sends the page with this switch and records enabled, publishedAt and url. Answers the url.
// A failed publication leaves the state as it was.
std::string publishBookingPage(bool enabled = true);

// Lists, imports and acknowledges the waiting requests, records lastPulledAt, and answers how
// many appointments were added. A failed acknowledgement keeps the appointments but records
// nothing; the next pull skips them and acknowledges them again.
int pullBookingRequests();

enum class BookingRunOutcome { done, alreadyRunning, turnedOff, noSalonName, failed };

struct BookingRunResult {
  BookingRunOutcome outcome = BookingRunOutcome::done;
  int added = 0;
};

// One background run: unless turned off or the salon has no name yet, publish with enabled
// true, then pull. A cloud failure ends it quietly. A run that finds another one still going
// returns at once.
BookingRunResult runBookingSync();

}  // namespace velmora::bookings
