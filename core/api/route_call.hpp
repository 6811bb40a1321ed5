#pragma once

#include <optional>
#include <string_view>

#include "core/api/api_response.hpp"
#include "core/api/query_params.hpp"
#include "core/util/json.hpp"

namespace velmora::api {

// One request to an area of the local API, /api/<area>/<action>?<query>.
struct RouteCall {
  std::string_view method;                 // upper case
  std::optional<std::string_view> action;  // the piece after /api/<area>/, still percent-encoded
  const Json& body;                        // an empty object when none was sent
  const QueryParams& query;
  std::string_view bearerToken;       // empty when none was sent
  std::string_view ifNoneMatch = {};  // the If-None-Match header; empty when none was sent
  std::string_view bodyText = {};     // the body as sent, for measuring it as the page does
};

// Refusals are answers; store and hashing failures throw and the router answers them with 500.
using AreaHandler = ApiResponse (*)(const RouteCall&);

}  // namespace velmora::api
