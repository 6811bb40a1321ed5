#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api_response.hpp"
#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

// A booking a customer makes in the customer portal, where nobody is signed in.
namespace velmora::bookings {

inline constexpr std::size_t MAX_CUSTOMER_BOOKINGS_PER_MINUTE = 10;

inline constexpr std::string_view TOO_MANY_BOOKINGS =
    "Too many bookings at once. Please try again in a minute.";
inline constexpr std::string_view SLOT_TAKEN =
    "That time was just taken. Please choose another time.";
inline constexpr std::string_view UNLISTED_STYLIST = "Please choose a stylist from the list.";

// The stylist of a booking that leaves the choice to the salon; it holds no stylist's time.
inline constexpr std::string_view ANY_STYLIST = "Any";

// The booking as the portal's wizard writes it, each text trimmed and within its limit, or the
// refusal. Every other field the caller sent is dropped; `status` and `paymentStatus` become
// "pending", since only the salon can confirm a booking or a payment. Pure.
std::optional<api::ApiResponse> keepBookingFields(Json& body);

// A guest's booking names ANY_STYLIST or a staff member as the portal lists them: the first of
// `staff` that is published (any status but "inactive") whose name, trimmed, is the booking's
// stylist exactly, whose stored name it then takes. A name differing in case, blanks inside or
// look-alike characters is no staff member's and is refused. Pure.
std::optional<api::ApiResponse> nameListedStylist(Json& booking,
                                                  const std::vector<store::StoredRecord>& staff);

// Whether `appointment` holds the time `booking` asks for: both name the same stylist, other
// than ANY_STYLIST, on the same date and time, each as text, and `appointment` is not cancelled
// (a no-show still holds it). Pure.
bool holdsSlot(const Json& appointment, const Json& booking);

// How many bookings without a session the core takes in any minute; counted per process.
class BookingRate {
 public:
  // Counts one more at `nowMs` when fewer than the limit came in the 60 s before it.
  bool take(std::int64_t nowMs);
  // Forgets what was counted; for tests, whose fake clock may stand still.
  void clear();

 private:
  std::mutex mutex_;
  std::deque<std::int64_t> taken_;
};

}  // namespace velmora::bookings
