#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/backend/api_response.hpp"

// The accounts routes: /api/auth/<action> and /api/users. Run on the API's worker threads
// (bcrypt is slow). Store and bcrypt failures throw; the router answers them with 500.
namespace velmora::auth {

using Json = nlohmann::ordered_json;

// `action` is the path piece after /api/auth/; `body` is an empty object when the request had
// none; `bearerToken` is empty when none was sent.
backend::ApiResponse handleAuth(std::string_view action, std::string_view method, const Json& body,
                                std::string_view bearerToken);

backend::ApiResponse handleUsers(std::string_view method, const Json& body,
                                 const backend::QueryParams& query, std::string_view bearerToken);

}  // namespace velmora::auth
