#pragma once

#include "core/api/route_call.hpp"
#include "core/store/store_start.hpp"

namespace velmora::backend {

// /api/store: the way out of a record file that start-up could not use. POST
// /api/store/fresh-start sets the file aside (kept in the data folder) and opens a new empty
// store, after which the first-run screen offers to restore a backup or to set up a new salon.
// Answered for anyone while the fault lasts (no account can be read then); 409 otherwise.
api::ApiResponse handleStore(const api::RouteCall& call);

// The answer to every other request while the program runs with a faulty record file.
api::ApiResponse storeFaultAnswer(const store::StoreFault& fault);

}  // namespace velmora::backend
