/*
 * Answers the import of the old lists: a GET reports whether it is closed, and a POST gathers the
 * texts by table name and hands them to the store in a single call. Every refusal comes before
 * that call, so a refused request imports nothing.
 */
#include "core/backend/legacy_routes.hpp"

#include <string>

#include "core/api/body_fields.hpp"
#include "core/store/legacy_import.hpp"

namespace velmora::backend {

using api::errorResponse;
using api::okResponse;

api::ApiResponse handleLegacyImport(const api::RouteCall& call) {
  if (call.action != "import") return errorResponse(404, "Not found.");
  if (call.method == "GET") return okResponse({{"imported", store::legacyImportClosed()}});
  if (call.method != "POST") return errorResponse(405, "Method not allowed.");
  // Open for its one use on a device that holds nothing yet; never again after that.
  if (store::legacyImportClosed()) {
    return errorResponse(409, "The old lists were already imported.");
  }
  const Json& body = call.body;
  if (!api::isPlainObject(body)) return errorResponse(400, "A JSON object body is required.");

  store::LegacyStorageTexts texts;
  std::size_t bytes = 0;
  for (const auto& source : store::LEGACY_LISTS) {
    const auto field = body.find(source.table);
    // An absent or null list is skipped; its text keeps the value LegacyStorageTexts starts with.
    if (field == body.end() || field->is_null()) continue;
    if (!field->is_string()) {
      return errorResponse(400, "Each old list must be sent as text or null.");
    }
    bytes += field->get_ref<const std::string&>().size();
    texts.*source.text = field->get<std::string>();
  }
  // The limit holds for the sum of all lists, and a total exactly at it passes.
  if (bytes > store::MAX_LEGACY_IMPORT_BYTES) {
    return errorResponse(413, "The old lists are too large to import.");
  }
  return okResponse({{"imported", store::importLegacyStorage(texts)}});
}

}  // namespace velmora::backend
