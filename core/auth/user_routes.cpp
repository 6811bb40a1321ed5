/*
 * Lets the owner list, create, change and delete accounts through one handler. handleUsers first
 * passes the bearer token through the owner gate, answers GET directly, and runs the other methods
 * under the store's write lock. Each changing function returns an error response at the first rule
 * broken and writes to the store only after its checks have passed. The session from the gate
 * tells changeAccount and deleteAccount which account is the caller's own.
 */
#include "core/api/body_fields.hpp"
#include "core/auth/accounts.hpp"
#include "core/auth/gate.hpp"
#include "core/auth/password.hpp"
#include "core/auth/routes.hpp"
#include "core/auth/session.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/random.hpp"
#include "core/util/utf16.hpp"

namespace velmora::auth {
namespace {

using api::ApiResponse;
using api::bodyField;
using api::errorResponse;
using api::fieldOrNull;
using api::okResponse;
using api::trimmedText;

// Every role but the owner's; an owner account is only ever made by the device's setup.
bool isAssignableRole(const Json& role) {
  // Must come first, since get_ref on a JSON value that is not a string throws.
  if (!role.is_string()) return false;
  const auto known = roleFromId(role.get_ref<const std::string&>());
  return known && *known != Role::Owner;
}

bool isValidName(const std::string& trimmed) {
  // Counted in UTF-16 code units, so 40 characters that take two units each just fit and 41 do
  // not.
  return !trimmed.empty() && util::utf16Length(trimmed) <= 80;
}

bool isOwnerAccount(const store::StoredRecord& record) {
  return accountRole(record.data) == Role::Owner;
}

ApiResponse listAccounts() {
  Json rows = Json::array();
  for (const auto& record : store::getStore()->all(store::USERS_TABLE)) {
    rows.push_back(toAccount(record));
  }
  return okResponse(Json{{"rows", std::move(rows)}});
}

ApiResponse createAccount(store::RecordStore& store, const Json& body) {
  const std::string userId = trimmedText(body, "userId");
  const std::string name = trimmedText(body, "name");
  if (!util::isUserId(userId)) {
    return errorResponse(400, USER_ID_RULE_MESSAGE);
  }
  if (!isValidName(name)) return errorResponse(400, "A name (up to 80 characters) is required.");
  const Json& role = fieldOrNull(body, "role");
  if (!isAssignableRole(role)) {
    return errorResponse(400, "Role must be manager, staff or receptionist.");
  }
  const Json& password = fieldOrNull(body, "password");
  if (auto message = validatePassword(password, userId)) return errorResponse(400, *message);
  // This check and the put below hold together only because handleUsers runs them inside
  // withWriteLock; apart, two requests could both find the same ID free. It also comes before the
  // slow hashing, so a taken ID costs no bcrypt run.
  if (findUserByUserId(store, userId)) return errorResponse(409, "That user ID is already taken.");

  const std::string now = util::nowIso();
  const store::StoredRecord record{util::randomId("user"),
                                   Json{{"userId", userId},
                                        {"name", name},
                                        {"role", role},
                                        {"passwordHash", hashPassword(password.get<std::string>())},
                                        {"active", true},
                                        {"createdAt", now}},
                                   now, now};
  store.put(store::USERS_TABLE, record);
  return okResponse(Json{{"ok", true}, {"account", toAccount(record)}});
}

// A partial update: a field missing from the body keeps its stored value. Owner accounts can be
// edited only by themselves, and nobody can change their own role or deactivate themselves.
ApiResponse changeAccount(store::RecordStore& store, const Json& body,
                          const CurrentSession& session) {
  const Json& id = fieldOrNull(body, "id");
  if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
    return errorResponse(400, "\"id\" is required.");
  }
  auto record = store.get(store::USERS_TABLE, id.get_ref<const std::string&>());
  if (!record) return errorResponse(404, "User not found.");
  // Only a restored file can hold other data here; it is read as an account with no fields.
  if (!record->data.is_object()) record->data = Json::object();
  const bool self = record->id == session.userRowId;
  const bool ownerAccount = isOwnerAccount(*record);
  if (ownerAccount && !self) {
    return errorResponse(403, "An owner account can only be changed by that owner.");
  }

  // Gathered first and applied only after every check, so a valid name sent with a bad password
  // changes nothing.
  Json changes = Json::object();
  if (bodyField(body, "name") != nullptr) {
    std::string name = trimmedText(body, "name");
    if (!isValidName(name)) return errorResponse(400, "A name (up to 80 characters) is required.");
    changes["name"] = std::move(name);
  }
  // Sending back the stored role is not a change: "staff" for an account that is already "staff"
  // passes, and so does an owner's own role. This lets a client return all fields together.
  if (const Json* role = bodyField(body, "role");
      role != nullptr && *role != record->data.value("role", Json())) {
    // Tested before the role's validity, so an owner who sends an unknown role for their own
    // account gets 403 rather than 400.
    if (ownerAccount || self) {
      return errorResponse(403, "You cannot change that account\u2019s role.");
    }
    if (!isAssignableRole(*role)) {
      return errorResponse(400, "Role must be manager, staff or receptionist.");
    }
    changes["role"] = *role;
  }
  if (const Json* active = bodyField(body, "active"); active != nullptr) {
    if (!active->is_boolean()) return errorResponse(400, "\"active\" must be true or false.");
    // Only false is refused; sending true for one's own or an owner account is accepted.
    if (!active->get<bool>() && (ownerAccount || self)) {
      return errorResponse(403, "You cannot deactivate that account.");
    }
    changes["active"] = *active;
  }
  // An empty string means keep the current password. Another unsuitable value, such as the number
  // 5, goes on to validatePassword and is answered with 400.
  if (const Json* newPassword = bodyField(body, "newPassword");
      newPassword != nullptr &&
      !(newPassword->is_string() && newPassword->get_ref<const std::string&>().empty())) {
    // value returns a temporary, which this const reference keeps alive to the end of the block. A
    // stored ID that is not a string becomes empty below, and validatePassword then skips its
    // comparison with the user ID.
    const Json& storedUserId = record->data.value("userId", Json());
    const std::string userId = storedUserId.is_string() ? storedUserId.get<std::string>() : "";
    if (auto message = validatePassword(*newPassword, userId)) {
      return errorResponse(400, *message);
    }
    changes["passwordHash"] = hashPassword(newPassword->get<std::string>());
  }

  // Only the gathered fields are overwritten; others, such as createdAt, stay. With no changes at
  // all the record is still saved with a new updatedAt.
  for (auto& [field, value] : changes.items()) record->data[field] = std::move(value);
  record->updatedAt = util::nowIso();
  store.put(store::USERS_TABLE, *record);
  return okResponse(Json{{"ok", true}, {"account", toAccount(*record)}});
}

ApiResponse deleteAccount(store::RecordStore& store, const api::QueryParams& query,
                          const CurrentSession& session) {
  const auto id = query.get("id");
  if (!id || id->empty()) return errorResponse(400, "\"id\" query param is required.");
  const auto record = store.get(store::USERS_TABLE, *id);
  // An account that is already gone counts as success, so a repeated delete gets the same answer.
  if (!record) return okResponse(Json{{"ok", true}});
  // Comes before the owner test, so owners deleting themselves are told that it is their own
  // account; the next test is for other owners' accounts.
  if (record->id == session.userRowId) {
    return errorResponse(403, "You cannot delete the account you are signed in with.");
  }
  if (isOwnerAccount(*record)) return errorResponse(403, "An owner account cannot be deleted.");
  // No session is ended here. getCurrentSession looks the account up at each call, so a token of a
  // deleted account is refused and removed when it is next presented.
  store.remove(store::USERS_TABLE, *id);
  return okResponse(Json{{"ok", true}});
}

}  // namespace

ApiResponse handleUsers(const api::RouteCall& call) {
  const Gate gate = requireOwner(call.bearerToken);
  // Returned before the method is looked at, so a caller who is not the owner gets the gate's
  // answer even for an unsupported method. Past this line the variant holds a session.
  if (const auto* refusal = std::get_if<ApiResponse>(&gate)) return *refusal;
  const auto& session = std::get<CurrentSession>(gate);
  const auto method = call.method;
  if (method == "GET") return listAccounts();
  // The lock spans the whole read, check and write of one request, so the record that was checked
  // is the one replaced. A method such as PATCH also comes through here before it gets its 405.
  return store::withWriteLock([&] {
    auto store = store::getStore();
    if (method == "POST") return createAccount(*store, call.body);
    if (method == "PUT") return changeAccount(*store, call.body, session);
    if (method == "DELETE") return deleteAccount(*store, call.query, session);
    return errorResponse(405, "Method not allowed.");
  });
}

}  // namespace velmora::auth
