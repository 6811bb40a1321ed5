#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "core/api/api_response.hpp"
#include "core/auth/access.hpp"
#include "core/auth/session.hpp"
#include "core/store/record_store.hpp"

// The one place a route asks who is calling. The account behind the token is read afresh on
// every call, so a role or permission change applies to the very next request.
namespace velmora::auth {

inline constexpr std::string_view NO_PERMISSION = "You do not have permission to do that.";

// The signed-in session, or the refusal to answer as it stands.
using Gate = std::variant<CurrentSession, api::ApiResponse>;

// 401 "Not logged in." without a valid session.
Gate requireSession(std::string_view bearerToken);
// Also 403 with `refusal` unless the account's own stored role is the owner's.
Gate requireOwner(std::string_view bearerToken, std::string_view refusal = NO_PERMISSION);
// Also 403 with `refusal` unless the account passes `part` under the current permission matrix.
Gate requirePermission(std::string_view bearerToken, const RulePart& part,
                       std::string_view refusal = NO_PERMISSION);

// Whether `records` hold no account yet: the first-run screen, where nobody can sign in.
bool noAccountYet(store::RecordStore& records);
// The owner, or anybody while this device has no account yet (decided under the write lock, so
// an account made meanwhile counts): whether the caller came in as first run, or the refusal.
std::variant<bool, api::ApiResponse> requireOwnerOrFirstRun(std::string_view bearerToken);

// For routes that also serve callers without a session: the same checks on a session in hand.
std::optional<Role> roleOf(const CurrentSession& session);
bool permits(const CurrentSession& session, const RulePart& part);
api::ApiResponse notSignedIn();
api::ApiResponse refused(std::string_view refusal = NO_PERMISSION);

}  // namespace velmora::auth
