/*
 * Answers a fixed success without reading the call or the store.
 */
#include "core/backend/health_route.hpp"

namespace velmora::backend {

api::ApiResponse handleHealth(const api::RouteCall& /*call*/) {
  return api::okResponse(Json{{"ok", true}, {"mode", "device"}});
}

}  // namespace velmora::backend
