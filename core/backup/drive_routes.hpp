#pragma once

#include "core/api/route_call.hpp"

namespace velmora::backup {

// /api/drive/: status, connect, disconnect and files. The owner, or anyone while no account
// exists yet (the first-run restore); disconnect is the owner's only.
api::ApiResponse handleDrive(const api::RouteCall& call);

}  // namespace velmora::backup
