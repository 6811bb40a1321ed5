#pragma once

#include "core/api/route_call.hpp"

// The accounts routes: /api/auth/<action> and /api/users. Run on the API's worker threads
// (bcrypt is slow). Store and bcrypt failures throw; the router answers them with 500.
namespace velmora::auth {

api::ApiResponse handleAuth(const api::RouteCall& call);
api::ApiResponse handleUsers(const api::RouteCall& call);

}  // namespace velmora::auth
