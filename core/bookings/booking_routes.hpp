#pragma once

#include "core/api/route_call.hpp"

namespace velmora::bookings {

// GET /api/booking/status, POST /api/booking/publish { enabled } and POST /api/booking/pull for
// the owner (by the account's own role); POST /api/booking/run for any signed-in account.
// Cloud failures answer 502 with their sentence: a cloud 401 or 403 must never reach the page as
// its own, or the page would take it for the end of its session. Store failures throw.
api::ApiResponse handleBooking(const api::RouteCall& call);

}  // namespace velmora::bookings
