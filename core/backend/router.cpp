#include "core/backend/router.hpp"

#include <cstdio>
#include <exception>
#include <string>

#include "core/auth/routes.hpp"
#include "core/backend/audit_log.hpp"
#include "core/backend/data_routes.hpp"
#include "core/backend/request_target.hpp"
#include "core/store/legacy_import.hpp"
#include "core/util/json.hpp"

namespace velmora::backend {
namespace {

constexpr std::string_view kLogTag = "[local-backend] ";

// One write per line so lines of concurrent requests never mix. Only the
// error's own text: never the body, the query or the token.
void logRouteFailure(std::string_view what) {
  std::string line(kLogTag);
  line += what;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::optional<std::string_view> piece(const std::vector<std::string>& pieces, std::size_t index) {
  if (index < pieces.size()) return pieces[index];
  return std::nullopt;
}

// Whether the route that will answer reads the body; the others only need it to be JSON.
bool routeReadsBody(const LocalRequest& request, const RequestTarget& target) {
  const auto first = piece(target.pieces, 0);
  const auto second = piece(target.pieces, 1);
  if (first != "api" || !second || *second == "health") return false;
  if (*second == "data") return request.method == "POST" || request.method == "PUT";
  return *second == "auth" || *second == "users" || *second == "audit" || *second == "legacy";
}

ApiResponse route(const LocalRequest& request, const RequestTarget& target, const Json& body) {
  const auto& pieces = target.pieces;
  const auto first = piece(pieces, 0);
  const auto second = piece(pieces, 1);
  const auto third = piece(pieces, 2);
  if (first != "api" || !second) return errorResponse(404, "Not found.");

  if (*second == "health") return okResponse(Json{{"ok", true}, {"mode", "device"}});
  if (*second == "auth" && third) {
    return auth::handleAuth(*third, request.method, body, request.bearerToken);
  }
  if (*second == "users") {
    return auth::handleUsers(request.method, body, target.query, request.bearerToken);
  }
  if (*second == "audit") {
    return handleAudit(third, request.method, body, target.query, request.bearerToken);
  }
  if (*second == "data" && third) {
    std::optional<Json> row;
    if (isPlainObject(body)) row = body;
    return handleData(*third, request.method, row, target.query, request.bearerToken,
                      request.ifNoneMatch);
  }
  if (*second == "legacy" && third == "import") {
    return store::handleLegacyImport(request.method, body);
  }
  return errorResponse(404, "Not found.");
}

}  // namespace

ApiResponse handleLocalRequest(const LocalRequest& request) {
  try {
    const RequestTarget target = parseRequestTarget(request.path);
    Json body = Json::object();
    if (request.body && !request.body->empty()) {
      if (routeReadsBody(request, target)) {
        auto parsed = util::parseJson(*request.body);
        if (!parsed) return errorResponse(400, "Invalid JSON body.");
        body = std::move(*parsed);
      } else if (!util::isJson(*request.body)) {
        return errorResponse(400, "Invalid JSON body.");
      }
    }
    return route(request, target, body);
  } catch (const std::exception& error) {
    logRouteFailure(error.what());
  } catch (...) {
    logRouteFailure("unknown error");
  }
  try {
    return errorResponse(500, "Could not read or save data on this device.");
  } catch (...) {
    // Only an allocation can fail here; an empty 500 still answers the request.
    return ApiResponse{500, Json(), std::nullopt, {}};
  }
}

}  // namespace velmora::backend
