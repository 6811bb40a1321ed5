/*
 * Turns a record file fault into a 503 that carries the id of its kind, and serves the request
 * that starts afresh.
 */
#include "core/backend/store_routes.hpp"

#include "core/store/data_folder.hpp"
#include "core/store/store_start.hpp"

namespace velmora::backend {

api::ApiResponse storeFaultAnswer(const store::StoreFault& fault) {
  return api::errorResponse(503, fault.sentence,
                            Json{{"storeFault", store::storeFaultId(fault.kind)}});
}

api::ApiResponse handleStore(const api::RouteCall& call) {
  if (call.action != "fresh-start") return api::errorResponse(404, "Not found.");
  if (call.method != "POST") return api::errorResponse(405, "Method not allowed.");
  const auto setAside = store::startAfresh(store::dataFolder());
  // An empty result means that no file was set aside, so the answer is a conflict instead of a
  // success.
  if (!setAside) {
    return api::errorResponse(409, "The data file is in order: nothing was set aside.");
  }
  return api::okResponse(Json{{"setAside", *setAside}});
}

}  // namespace velmora::backend
