/*
 * Answers the Drive routes of the local API. A table lookup picks the route, then the method and
 * the caller are checked, and only then does the work go to the sign-in, token or listing code.
 * The handlers keep no state of their own: what they report comes from the stored connection and
 * the background sign-in.
 */
#include "core/backup/drive_routes.hpp"

#include <variant>

#include "core/api/body_fields.hpp"
#include "core/auth/gate.hpp"
#include "core/backup/drive_files.hpp"
#include "core/backup/drive_sign_in.hpp"
#include "core/backup/drive_target.hpp"
#include "core/backup/drive_token.hpp"

namespace velmora::backup {
namespace {

using api::ApiResponse;
using api::errorResponse;
using api::okResponse;

constexpr std::string_view SIGN_IN_IN_PROGRESS =
    "Another Google sign-in is in progress. Finish it in the browser, or try again in a few "
    "minutes.";

// Before the first account exists nobody can sign in, and the restore panel of the first-run
// screen still has to reach Drive.
std::optional<ApiResponse> refusal(const api::RouteCall& call, bool ownerOnly) {
  // Both gates answer a variant that may hold a ready refusal. Only that refusal is passed on;
  // nullopt means the call may go ahead.
  if (ownerOnly) {
    auth::Gate gate = auth::requireOwner(call.bearerToken);
    if (auto* refused = std::get_if<ApiResponse>(&gate)) return std::move(*refused);
    return std::nullopt;
  }
  auto caller = auth::requireOwnerOrFirstRun(call.bearerToken);
  if (auto* refused = std::get_if<ApiResponse>(&caller)) return std::move(*refused);
  return std::nullopt;
}

std::string_view stateName(SignInState state) {
  switch (state) {
    case SignInState::waiting:
      return "waiting";
    case SignInState::done:
      return "done";
    case SignInState::failed:
      return "failed";
    case SignInState::idle:
      break;
  }
  return "idle";
}

// A missing value goes out as JSON null, so its key is still present in the answer.
Json orNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

ApiResponse status() {
  const auto account = driveAccountLabel();
  const auto signIn = driveSignInStatus();
  return okResponse(
      Json{{"connected", account.has_value()},
           {"account", orNull(account)},
           {"signIn", {{"state", stateName(signIn.state)}, {"error", orNull(signIn.error)}}}});
}

ApiResponse files() {
  try {
    Json list = Json::array();
    for (const auto& file : listDriveBackups()) {
      list.push_back(Json{{"id", file.id},
                          {"name", file.name},
                          {"createdTime", file.createdTime},
                          {"size", file.size}});
    }
    return okResponse(Json{{"files", std::move(list)}});
  } catch (const DriveError& error) {
    // Only a DriveError becomes an answer here, with the status it carries; other exceptions pass
    // on to the caller of handleDrive.
    return errorResponse(error.answerStatus(), error.what());
  }
}

// Before any account exists anybody may connect, so a sign-in in progress is replaced only by
// the caller that started it.
ApiResponse connect(const api::RouteCall& call) {
  // Both marks of the caller are optional. A key that is missing or no string stays empty, as does
  // the account without a session. Empty marks match no earlier starter, so a caller with neither
  // gets 409 while a sign-in is waiting.
  SignInCaller caller;
  if (const Json* key = api::bodyField(call.body, "signInKey"); key && key->is_string()) {
    caller.key = key->get<std::string>();
  }
  if (const auto session = auth::getCurrentSession(call.bearerToken)) {
    caller.account = session->userRowId;
  }
  const auto started = startDriveSignIn(caller);
  if (!started) return errorResponse(409, SIGN_IN_IN_PROGRESS);
  return okResponse(Json{{"url", started->url}, {"signInKey", started->key}});
}

}  // namespace

ApiResponse handleDrive(const api::RouteCall& call) {
  struct Route {
    std::string_view action;
    std::string_view method;
    bool ownerOnly;
  };
  static constexpr Route kRoutes[] = {
      {"status", "GET", false},
      {"connect", "POST", false},
      {"disconnect", "POST", true},
      {"files", "GET", false},
  };
  const Route* route = nullptr;
  for (const auto& candidate : kRoutes) {
    if (call.action == candidate.action) route = &candidate;
  }
  if (route == nullptr) return errorResponse(404, "Not found.");
  // The method is checked before the gate, so a wrong one gets 405 whatever bearer token came with
  // it.
  if (call.method != route->method) return errorResponse(405, "Method not allowed.");
  if (auto refused = refusal(call, route->ownerOnly)) return std::move(*refused);

  if (route->action == "status") return status();
  if (route->action == "connect") return connect(call);
  if (route->action == "disconnect") {
    // An empty token removes the local record; no call goes to Google.
    writeDriveToken(std::nullopt);
    return okResponse(Json{{"connected", false}});
  }
  // Only "files" can be left, since the lookup has refused unknown actions.
  return files();
}

}  // namespace velmora::backup
