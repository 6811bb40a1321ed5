/*
 * Answers the sign-in routes: first-run status and setup, login, the current account and logout.
 * handleAuth picks the function by action and method, and each one builds its own refusals. Setup
 * and login end the same way, by starting a session for a stored account and answering with both
 * the account and the token. Setup does its checks and writes under the write lock, while login
 * takes no lock itself and runs its checks in a fixed order.
 */
#include "core/api/body_fields.hpp"
#include "core/auth/accounts.hpp"
#include "core/auth/gate.hpp"
#include "core/auth/password.hpp"
#include "core/auth/routes.hpp"
#include "core/auth/session.hpp"
#include "core/auth/throttle.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/random.hpp"
#include "core/util/utf16.hpp"

namespace velmora::auth {
namespace {

using api::ApiResponse;
using api::errorResponse;
using api::fieldOrNull;
using api::okResponse;
using api::trimmedText;

constexpr std::string_view kSettingsTable = "settings";
constexpr std::string_view kSingletonId = "singleton";

Json sessionJson(const SessionToken& session) {
  return Json{{"token", session.token},
              {"expiresAt", session.expiresAt},
              {"remembered", session.remembered}};
}

// The account goes through toAccount, so the password hash in the stored row does not reach the
// answer.
ApiResponse signedIn(const store::StoredRecord& account, const SessionToken& session) {
  return okResponse(
      Json{{"ok", true}, {"account", toAccount(account)}, {"session", sessionJson(session)}});
}

ApiResponse status() {
  const auto store = store::getStore();
  const bool noAccounts = store->all(store::USERS_TABLE).empty();
  const auto settings = store->get(kSettingsTable, kSingletonId);
  // Stays null, and is answered as null, when there is no settings row or no name in it.
  Json salonName;
  // A restored backup may hold settings data that is no object; it then has no salon name.
  if (settings && settings->data.is_object()) salonName = settings->data.value("salonName", Json());
  return okResponse(Json{{"needsSetup", noAccounts}, {"salonName", salonName}});
}

ApiResponse setup(const Json& body) {
  std::optional<store::StoredRecord> created;
  // The check for existing accounts and the writes share one lock, so of two setup requests
  // arriving together the second finds the first one's account and gets 409. The lambda returns a
  // refusal, or nothing once the rows are written.
  auto refusal = store::withWriteLock([&]() -> std::optional<ApiResponse> {
    auto store = store::getStore();
    if (!store->all(store::USERS_TABLE).empty()) {
      return errorResponse(409, "This device is already set up. Sign in instead.");
    }
    const std::string salonName = trimmedText(body, "salonName");
    const std::string ownerName = trimmedText(body, "ownerName");
    const std::string userId = trimmedText(body, "userId");
    // Limits count UTF-16 code units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    const auto salonLength = util::utf16Length(salonName);
    if (salonLength < 2 || salonLength > 80) {
      return errorResponse(400, "Enter the salon name (2-80 characters).");
    }
    if (ownerName.empty() || util::utf16Length(ownerName) > 80) {
      return errorResponse(400, "Enter the owner name.");
    }
    if (!util::isUserId(userId)) return errorResponse(400, USER_ID_RULE_MESSAGE);
    // Validated before the get<std::string>() below, which throws for a value that is not text.
    const Json& password = fieldOrNull(body, "password");
    if (auto message = validatePassword(password, userId)) return errorResponse(400, *message);

    const std::string now = util::nowIso();
    store::StoredRecord owner{util::randomId("user"),
                              Json{{"userId", userId},
                                   {"name", ownerName},
                                   {"role", roleId(Role::Owner)},
                                   {"passwordHash", hashPassword(password.get<std::string>())},
                                   {"active", true},
                                   {"createdAt", now}},
                              now, now};
    store->put(store::USERS_TABLE, owner);

    // An existing settings row is kept and only changed in place, so its other fields survive; a
    // fresh one is made only when none is stored.
    auto settings =
        store->get(kSettingsTable, kSingletonId)
            .value_or(store::StoredRecord{std::string(kSingletonId), Json::object(), now, now});
    if (!settings.data.is_object()) settings.data = Json::object();
    settings.data["salonName"] = salonName;
    // A blank phone leaves any stored number as it is.
    if (std::string phone = trimmedText(body, "phone"); !phone.empty()) {
      settings.data["phone"] = std::move(phone);
    }
    settings.updatedAt = now;
    store->put(kSettingsTable, settings);
    // Whoever sat at the computer before the salon had an owner may have connected it.
    store->remove(store::META_TABLE, store::DRIVE_TOKEN_META_ID);
    created = std::move(owner);
    return std::nullopt;
  });
  // From here on `created` is set, because the lambda fills it on its only path without a refusal.
  if (refusal) return *refusal;
  // Started once the account is committed, so a token never names an account that is not there.
  return signedIn(*created, startSession(created->id, true));
}

// The order of the checks matters. Cheap shape checks come first, then the throttle, then the
// lookup and password comparison, and only a fully accepted login clears the throttle and starts a
// session.
ApiResponse login(const Json& body) {
  const Json& userIdField = fieldOrNull(body, "userId");
  const Json& passwordField = fieldOrNull(body, "password");
  if (!userIdField.is_string() || !passwordField.is_string()) {
    return errorResponse(400, "User ID and PIN / password are required.");
  }
  // Only the ID is trimmed. The password is compared exactly as sent, so spaces around it count.
  const std::string userId = util::webTrim(userIdField.get_ref<const std::string&>());
  const auto& password = passwordField.get_ref<const std::string&>();
  if (userId.empty() || password.empty()) {
    return errorResponse(400, "User ID and PIN / password are required.");
  }
  // No account can have a longer ID; such a request is answered before it costs memory or time.
  if (util::utf16Length(userId) > MAX_USER_ID_LENGTH) {
    return errorResponse(401, "Invalid ID or PIN / password.");
  }
  // Asked before the lookup, so a throttled ID costs no table scan and no password comparison.
  if (loginThrottle().refuse(userId)) {
    return errorResponse(429,
                         "Too many sign-in attempts for this account. Try again in 15 minutes.");
  }
  const auto account = findUserByUserId(*store::getStore(), userId);
  // Always compared, found or not, so the answer time gives nothing away.
  const bool matches =
      verifyPassword(password, account ? account->data.value("passwordHash", Json()) : Json());
  // An unknown ID, a wrong password and a deactivated account get the same answer, so the caller
  // cannot tell which it was.
  if (!account || !matches || isDeactivated(account->data)) {
    return errorResponse(401, "Invalid ID or PIN / password.");
  }
  // Checked only after the password has matched, so the message about a common password reaches
  // only a caller who already knows it.
  if (isWeakPassword(password)) {
    return errorResponse(403,
                         "This account uses a very common PIN / password, so sign-in is blocked. "
                         "Ask the owner to set a new one.",
                         Json{{"code", "password_reset_required"}});
  }
  loginThrottle().clear(userId);
  const Json& remember = fieldOrNull(body, "remember");
  // Only a JSON true counts; "true" or 1 gives a session that is not remembered.
  const bool remembered = remember.is_boolean() && remember.get<bool>();
  return signedIn(*account, startSession(account->id, remembered));
}

ApiResponse me(std::string_view bearerToken) {
  Gate gate = requireSession(bearerToken);
  auto* session = std::get_if<CurrentSession>(&gate);
  if (session == nullptr) return std::get<ApiResponse>(std::move(gate));
  // Rebuilt from the session so that toAccount can be reused. The two empty times do no harm,
  // because toAccount takes createdAt from the data.
  const store::StoredRecord record{session->userRowId, std::move(session->user), {}, {}};
  return okResponse(Json{{"ok", true}, {"account", toAccount(record)}});
}

// Needs no valid session: the answer is ok whatever token was sent.
ApiResponse logout(std::string_view bearerToken) {
  endSession(bearerToken);
  return okResponse(Json{{"ok", true}});
}

}  // namespace

// A missing action equals none of these names, and a known action with the wrong method matches no
// line either, so both end in 404.
ApiResponse handleAuth(const api::RouteCall& call) {
  const auto& action = call.action;
  const auto method = call.method;
  if (action == "status" && method == "GET") return status();
  if (action == "setup" && method == "POST") return setup(call.body);
  if (action == "login" && method == "POST") return login(call.body);
  if (action == "me" && method == "GET") return me(call.bearerToken);
  if (action == "logout" && method == "POST") return logout(call.bearerToken);
  return errorResponse(404, "Not found.");
}

}  // namespace velmora::auth
