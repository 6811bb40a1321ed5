#include "core/auth/gate.hpp"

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

}  // namespace velmora::auth
