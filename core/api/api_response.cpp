#include "core/api/api_response.hpp"

namespace velmora::api {

ApiResponse okResponse(Json payload) { return ApiResponse{200, std::move(payload)}; }

ApiResponse errorResponse(int status, std::string_view message, const Json& extra) {
  Json body = Json::object();
  body["error"] = std::string(message);
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) body[key] = value;
  }
  return ApiResponse{status, std::move(body)};
}

}  // namespace velmora::api
