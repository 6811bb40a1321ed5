#include "core/backend/router.hpp"

#include <cstdio>
#include <exception>
#include <string>

#include "core/backend/request_target.hpp"
#include "core/backend/route_table.hpp"
#include "core/backend/store_routes.hpp"
#include "core/backup/backup_open.hpp"
#include "core/store/store_start.hpp"
#include "core/util/json.hpp"

namespace velmora::backend {
namespace {

using api::ApiResponse;
using api::errorResponse;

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

ApiResponse route(const LocalRequest& request, const RequestTarget& target, const Json& body) {
  const auto& pieces = target.pieces;
  const auto area = piece(pieces, 1);
  if (piece(pieces, 0) != "api" || !area) return errorResponse(404, "Not found.");
  const auto handler = areaHandler(*area);
  if (!handler) return errorResponse(404, "Not found.");
  // A record file that start-up could not use answers only its way out.
  if (*area != "health" && *area != "store") {
    if (const auto fault = store::storeFault()) return storeFaultAnswer(*fault);
  }
  return (*handler)(api::RouteCall{request.method, piece(pieces, 2), body, target.query,
                                   request.bearerToken, request.ifNoneMatch,
                                   request.body ? std::string_view(*request.body) : ""});
}

// Whether the route that will answer reads the body; the others only need it to be JSON.
bool routeReadsBody(const LocalRequest& request, const RequestTarget& target) {
  const auto area = piece(target.pieces, 1);
  if (piece(target.pieces, 0) != "api" || !area || *area == "health" || !areaHandler(*area)) {
    return false;
  }
  if (*area == "data") return request.method == "POST" || request.method == "PUT";
  return true;
}

}  // namespace

ApiResponse handleLocalRequest(const LocalRequest& request) {
  try {
    const RequestTarget target = parseRequestTarget(request.path);
    Json body = Json::object();
    // A backup file is no JSON; its route reads the bytes as they came.
    const bool upload = backup::isBackupUpload(request.method, request.path);
    if (request.body && !request.body->empty() && !upload) {
      if (routeReadsBody(request, target)) {
        auto parsed = util::parseJson(*request.body);
        if (!parsed) return errorResponse(400, "Invalid JSON body.");
        body = std::move(*parsed);
      } else if (!util::isJson(*request.body)) {
        return errorResponse(400, "Invalid JSON body.");
      }
    }
    return route(request, target, body);
  } catch (const store::DiskFullError& error) {
    logRouteFailure(error.what());
    return errorResponse(507, store::DISK_FULL_SENTENCE);
  } catch (const std::exception& error) {
    logRouteFailure(error.what());
  } catch (...) {
    logRouteFailure("unknown error");
  }
  try {
    return errorResponse(500, "Could not read or save data on this device.");
  } catch (...) {
    // Only an allocation can fail here; an empty 500 still answers the request.
    return ApiResponse{500, Json()};
  }
}

}  // namespace velmora::backend
