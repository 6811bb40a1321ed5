/*
 * Turns stored user rows into the account form that routes may answer, and finds a row by its user
 * ID. Secrets are kept out in two ways: toAccount copies only named fields, while
 * dropSecretMembers strips a value of any shape. Nothing here writes to the store.
 */
#include "core/auth/accounts.hpp"

#include "core/store/table_names.hpp"
#include "core/util/utf16.hpp"

namespace velmora::auth {

// Fields are picked by name, so a member newly added to the stored data stays out of answers until
// it is listed here.
Json toAccount(const store::StoredRecord& record) {
  const Json& data = record.data;
  // A field the record lacks is left out, as the page's JSON would leave it out.
  auto copy = [&](Json& account, const char* name) {
    if (const auto value = data.find(name); value != data.end()) account[name] = *value;
  };
  Json account = Json::object();
  account["id"] = record.id;
  copy(account, "userId");
  copy(account, "name");
  copy(account, "role");
  account["active"] = !isDeactivated(data);
  copy(account, "createdAt");
  return account;
}

// Erases at this level before descending, so the walk never enters a removed member. Names match
// exactly, including case.
void dropSecretMembers(Json& value) {
  if (value.is_object()) {
    for (const auto name : SECRET_MEMBERS) value.erase(std::string(name));
    for (auto& [key, member] : value.items()) dropSecretMembers(member);
  } else if (value.is_array()) {
    for (auto& element : value) dropSecretMembers(element);
  }
}

// A missing or non-boolean `active` counts as active: only a stored false gives true here, not 0
// or "false".
bool isDeactivated(const Json& user) {
  const auto active = user.find("active");
  return active != user.end() && active->is_boolean() && !active->get<bool>();
}

// Scans the whole table and returns the first match in the store's order. Both sides are folded,
// so "Anna" finds "anna". Rows without a text userId are skipped.
std::optional<store::StoredRecord> findUserByUserId(store::RecordStore& store,
                                                    std::string_view userId) {
  const std::string folded = util::webLower(userId);
  for (auto& record : store.all(store::USERS_TABLE)) {
    const auto stored = record.data.find("userId");
    if (stored != record.data.end() && stored->is_string() &&
        util::webLower(stored->get_ref<const std::string&>()) == folded) {
      return std::move(record);
    }
  }
  return std::nullopt;
}

}  // namespace velmora::auth
