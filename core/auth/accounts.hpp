#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/store/record_store.hpp"

// The `users` table as the accounts routes see it.
namespace velmora::auth {

// The longest user ID an account can have (USER_ID_PATTERN), in UTF-16 code units.
inline constexpr std::size_t MAX_USER_ID_LENGTH = 40;

inline constexpr std::string_view USER_ID_RULE_MESSAGE =
    "User ID must be 3-40 characters: letters, numbers, dot, dash, underscore or @.";

// Members that hold an account's secrets. The account answer below never has them, and no other
// answer may repeat them either, wherever a stored row carries them.
inline constexpr std::array<std::string_view, 4> SECRET_MEMBERS{"passwordHash", "password", "pin",
                                                                "pinHash"};

// Takes every member named in SECRET_MEMBERS out of `value`, at any depth.
void dropSecretMembers(Json& value);

// The account as the routes answer it: never the hash. `active` is true unless stored false.
Json toAccount(const store::StoredRecord& record);

// A stored `active` that is exactly false.
bool isDeactivated(const Json& user);

// The account whose userId equals `userId` without regard to case (as the page's toLowerCase).
std::optional<store::StoredRecord> findUserByUserId(store::RecordStore& store,
                                                    std::string_view userId);

}  // namespace velmora::auth
