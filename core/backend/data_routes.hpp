#pragma once

#include "core/api/route_call.hpp"

namespace velmora::backend {

// GET, POST, PUT and DELETE of /api/data/<table>, the table being the call's action. What is
// special about one table comes from its registered hooks. A GET answer carries the table's
// ETag, and is a 304 without payload when the call's If-None-Match names it. Store failures
// throw; the router answers them with 500.
api::ApiResponse handleData(const api::RouteCall& call);

}  // namespace velmora::backend
