#include "core/backup/drive_routes.hpp"

#include <variant>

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

// Before the first account exists nobody can sign in, and the restore panel of the first-run
// screen still has to reach Drive.
std::optional<ApiResponse> refusal(const api::RouteCall& call, bool ownerOnly) {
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
    return errorResponse(error.answerStatus(), error.what());
  }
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
  if (call.method != route->method) return errorResponse(405, "Method not allowed.");
  if (auto refused = refusal(call, route->ownerOnly)) return std::move(*refused);

  if (route->action == "status") return status();
  if (route->action == "connect") return okResponse(Json{{"url", startDriveSignIn()}});
  if (route->action == "disconnect") {
    writeDriveToken(std::nullopt);
    return okResponse(Json{{"connected", false}});
  }
  return files();
}

}  // namespace velmora::backup
