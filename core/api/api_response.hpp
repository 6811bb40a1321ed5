#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

namespace velmora::api {

// The answer of every local API route: a status and a JSON object payload.
struct ApiResponse {
  int status = 200;
  Json data = Json::object();
  // The payload already written as JSON text by the route; sent in place of `data`.
  std::optional<std::string> text = std::nullopt;
  // The answer's ETag, quotes included; empty when it has none.
  std::string etag = {};
};

// The body a transport sends: none for a 304, else the payload's JSON text.
std::string answerBody(const ApiResponse& response);
// The same, taking the text out of the answer instead of copying it.
std::string answerBody(ApiResponse&& response);

ApiResponse okResponse(Json payload);
// { error: message, ...extra } where extra is an object of further fields.
ApiResponse errorResponse(int status, std::string_view message, const Json& extra = Json::object());

}  // namespace velmora::api
