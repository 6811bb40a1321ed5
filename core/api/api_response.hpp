#pragma once

#include <string_view>

#include "core/util/json.hpp"

namespace velmora::api {

// The answer of every local API route: a status and a JSON object payload.
struct ApiResponse {
  int status = 200;
  Json data = Json::object();
};

ApiResponse okResponse(Json payload);
// { error: message, ...extra } where extra is an object of further fields.
ApiResponse errorResponse(int status, std::string_view message, const Json& extra = Json::object());

}  // namespace velmora::api
