/*
 * Decides whether a caller may go on, giving either the session or a ready refusal. The stricter
 * gates build on requireSession, so a missing session gives 401 before any role or permission is
 * looked at. Roles come from the account data in the session, and the permission matrix is loaded
 * anew for each check that needs it.
 */
#include "core/auth/gate.hpp"

#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"

namespace velmora::auth {

api::ApiResponse notSignedIn() { return api::errorResponse(401, "Not logged in."); }

api::ApiResponse refused(std::string_view refusal) { return api::errorResponse(403, refusal); }

std::optional<Role> roleOf(const CurrentSession& session) { return accountRole(session.user); }

bool permits(const CurrentSession& session, const RulePart& part) {
  return ruleAllows(part, roleOf(session), loadPermissions());
}

Gate requireSession(std::string_view bearerToken) {
  auto session = getCurrentSession(bearerToken);
  if (!session) return notSignedIn();
  return std::move(*session);
}

Gate requireOwner(std::string_view bearerToken, std::string_view refusal) {
  Gate gate = requireSession(bearerToken);
  // get_if gives null when the gate already holds a refusal, so a 401 passes through unchanged
  // instead of becoming a 403.
  if (const auto* session = std::get_if<CurrentSession>(&gate);
      session && roleOf(*session) != Role::Owner) {
    return refused(refusal);
  }
  return gate;
}

Gate requirePermission(std::string_view bearerToken, const RulePart& part,
                       std::string_view refusal) {
  Gate gate = requireSession(bearerToken);
  if (const auto* session = std::get_if<CurrentSession>(&gate);
      session && !permits(*session, part)) {
    return refused(refusal);
  }
  return gate;
}

bool noAccountYet(store::RecordStore& records) { return records.all(store::USERS_TABLE).empty(); }

// False means the owner is signed in, true means first run. A 403 is returned at once, because it
// proves a session exists; only a 401 leads to the check for accounts.
std::variant<bool, api::ApiResponse> requireOwnerOrFirstRun(std::string_view bearerToken) {
  Gate gate = requireOwner(bearerToken);
  auto* refusal = std::get_if<api::ApiResponse>(&gate);
  if (refusal == nullptr) return false;
  if (refusal->status != 401) return std::move(*refusal);
  if (store::withWriteLock([] { return noAccountYet(*store::getStore()); })) return true;
  return std::move(*refusal);
}

}  // namespace velmora::auth
