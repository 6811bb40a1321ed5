#pragma once

#include "core/api/route_call.hpp"

namespace velmora::backend {

// GET /api/legacy/import answers { imported: whether the old lists were imported }; POST with
// { feedback, gallery_images, whatsapp_log } (each a text or null) answers { imported: count }.
// Needs no session. Throws on store failure; the router answers that with its 500.
api::ApiResponse handleLegacyImport(const api::RouteCall& call);

}  // namespace velmora::backend
