#pragma once

#include "core/api/route_call.hpp"

namespace velmora::backend {

// /api/health, for anyone: the local API is up and keeps the data on this device.
api::ApiResponse handleHealth(const api::RouteCall& call);

}  // namespace velmora::backend
