#pragma once

#include "core/api/route_call.hpp"

// /api/backup/<action>: the Backup tab, the first-run restore panel and the status banner's
// scheduler start. Runs on the API's worker threads (key derivation and uploads are slow).
namespace velmora::backup {

api::ApiResponse handleBackup(const api::RouteCall& call);

}  // namespace velmora::backup
