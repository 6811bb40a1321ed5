/*
 * Builds the local API's answers and picks the body text sent for them.
 */
#include "core/backend/api_response.hpp"

#include "core/util/json.hpp"

namespace velmora::backend {

ApiResponse okResponse(Json payload) {
  return ApiResponse{200, std::move(payload), std::nullopt, {}};
}

ApiResponse errorResponse(int status, std::string_view message, const Json& extra) {
  Json body = Json::object();
  body["error"] = std::string(message);
  // An `extra` that is no object is ignored.
  if (extra.is_object()) util::assignMembers(body, extra);
  return ApiResponse{status, std::move(body), std::nullopt, {}};
}

std::string answerBody(const ApiResponse& response) {
  // Checked first, so a 304 sends no body even when `text` is set.
  if (response.status == 304) return {};
  if (response.text) return *response.text;
  return util::toJson(response.data);
}

}  // namespace velmora::backend
