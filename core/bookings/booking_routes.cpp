/*
 * Answers the online booking routes. The action name is checked first, then the method, then the
 * account, and only then does the operation run. Publishing and pulling go through withCloud,
 * which turns cloud failures into an answer; the background run needs no such wrapper because
 * runBookingSync catches the same two errors itself.
 */
#include "core/bookings/booking_routes.hpp"

#include "core/api/body_fields.hpp"
#include "core/auth/gate.hpp"
#include "core/bookings/booking_cloud.hpp"
#include "core/bookings/booking_sync.hpp"
#include "core/bookings/booking_sync_state.hpp"
#include "core/net/cloud_client.hpp"

namespace velmora::bookings {
namespace {

using api::ApiResponse;
using api::errorResponse;
using api::okResponse;

constexpr int kCloudFailed = 502;

// Any other exception passes through to the caller.
template <class F>
ApiResponse withCloud(F&& operation) {
  try {
    return okResponse(operation());
  } catch (const net::CloudApiError& error) {
    return errorResponse(kCloudFailed, error.what());
  } catch (const BookingSyncError& error) {
    return errorResponse(kCloudFailed, error.what());
  }
}

ApiResponse publish(const Json& body) {
  // An absent field means true. A value of another type is refused, so the text "false" can't
  // switch the page on.
  bool enabled = true;
  if (const Json* field = api::bodyField(body, "enabled"); field != nullptr) {
    if (!field->is_boolean()) {
      return errorResponse(400, "The online booking switch must be true or false.");
    }
    enabled = field->get<bool>();
  }
  return withCloud([&] { return Json{{"url", publishBookingPage(enabled)}}; });
}

}  // namespace

ApiResponse handleBooking(const api::RouteCall& call) {
  const auto action = call.action.value_or("");
  const bool known =
      action == "status" || action == "publish" || action == "pull" || action == "run";
  if (!known) return errorResponse(404, "Not found.");
  if (call.method != (action == "status" ? "GET" : "POST")) {
    return errorResponse(405, "Method not allowed.");
  }

  const auth::Gate gate = action == "run" ? auth::requireSession(call.bearerToken)
                                          : auth::requireOwner(call.bearerToken);
  if (const auto* refusal = std::get_if<ApiResponse>(&gate)) return *refusal;

  if (action == "status") return okResponse(statusJson(getBookingSyncStatus()));
  if (action == "publish") return publish(call.body);
  if (action == "pull") return withCloud([] { return Json{{"added", pullBookingRequests()}}; });
  // The outcome is left out: a skipped or failed run answers with added 0, just like one that
  // found nothing new.
  return okResponse(Json{{"added", runBookingSync().added}});
}

}  // namespace velmora::bookings
