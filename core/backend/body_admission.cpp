#include "core/backend/body_admission.hpp"

#include <exception>
#include <variant>

#include "core/auth/gate.hpp"
#include "core/backend/constants.hpp"
#include "core/backend/request_target.hpp"
#include "core/backend/route_table.hpp"
#include "core/backend/store_routes.hpp"
#include "core/backup/backup_open.hpp"
#include "core/store/row_limits.hpp"

namespace velmora::backend {
namespace {

// Room for the member names and punctuation around a row of the largest size.
constexpr std::uint64_t kRowBodySlack = 4 * 1024;

// The one table a caller without a session may write to: a customer's booking request.
constexpr std::string_view kAnonymousCreateTable = "appointments";

BodyAdmission refuse(api::ApiResponse answer) { return BodyAdmission{std::move(answer), 0}; }

BodyAdmission admit(std::uint64_t maxBytes) { return BodyAdmission{std::nullopt, maxBytes}; }

BodyAdmission decide(std::string_view method, std::string_view target,
                     std::string_view bearerToken) {
  const RequestTarget parsed = parseRequestTarget(target);
  const auto& pieces = parsed.pieces;
  if (pieces.size() < 2 || pieces[0] != "api" || !areaHandler(pieces[1])) {
    return refuse(api::errorResponse(404, "Not found."));
  }
  const std::string_view area = pieces[1];
  // Health ignores its body, and the way out of a faulty record file takes no large one.
  if (area == "health" || area == "store") return admit(SMALL_BODY_BYTES);
  if (const auto fault = store::storeFault()) return refuse(storeFaultAnswer(*fault));

  if (backup::isBackupUpload(method, target)) {
    // Streamed to a file, never held in memory; the owner's, or anybody's on first run.
    auto caller = auth::requireOwnerOrFirstRun(bearerToken);
    if (auto* refusal = std::get_if<api::ApiResponse>(&caller)) return refuse(std::move(*refusal));
    return admit(backup::MAX_RECEIVED_BACKUP_BYTES);
  }
  const bool dataWrite =
      area == "data" && pieces.size() >= 3 && (method == "POST" || method == "PUT");
  auto session = auth::requireSession(bearerToken);
  if (std::holds_alternative<auth::CurrentSession>(session)) {
    return admit(dataWrite ? rowBodyCap(pieces[2]) : MAX_BODY_BYTES);
  }
  // Without a session: a customer's booking request, and the small bodies of sign-in, setup and
  // the first-run screen.
  if (dataWrite && method == "POST" && pieces[2] == kAnonymousCreateTable) {
    return admit(rowBodyCap(pieces[2]));
  }
  if (area == "auth" || area == "backup" || area == "drive") return admit(SMALL_BODY_BYTES);
  return refuse(std::get<api::ApiResponse>(std::move(session)));
}

}  // namespace

std::uint64_t rowBodyCap(std::string_view table) {
  return std::uint64_t{6} * store::rowLimitFor(table) + kRowBodySlack;
}

BodyAdmission admitLargeBody(std::string_view method, std::string_view target,
                             std::string_view bearerToken) {
  try {
    return decide(method, target, bearerToken);
  } catch (const std::exception&) {
    // The store could not be read: nothing large is taken in meanwhile.
    return refuse(api::errorResponse(500, "Could not read or save data on this device."));
  }
}

}  // namespace velmora::backend
