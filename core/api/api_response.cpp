/*
 * Builds the answers of the API routes and picks the body to send: nothing for a 304, else the
 * shared text, the route's own text or the written-out `data`, in that order.
 */
#include "core/api/api_response.hpp"

namespace velmora::api {

ApiResponse okResponse(Json payload) { return ApiResponse{200, std::move(payload)}; }

ApiResponse errorResponse(int status, std::string_view message, const Json& extra) {
  Json body = Json::object();
  body["error"] = std::string(message);
  if (extra.is_object()) util::assignMembers(body, extra);
  return ApiResponse{status, std::move(body)};
}

std::string answerBody(const ApiResponse& response) {
  if (response.status == 304) return {};
  if (response.sharedText) return response.sharedText->joined();
  if (response.text) return *response.text;
  return util::toJson(response.data);
}

std::string answerBody(ApiResponse&& response) {
  if (response.status == 304) return {};
  // Shared text is copied even here, since other answers may still be using it.
  if (response.sharedText) return response.sharedText->joined();
  if (response.text) return std::move(*response.text);
  return util::toJson(response.data);
}

}  // namespace velmora::api
