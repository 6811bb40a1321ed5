#pragma once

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

// The account as the routes answer it: never the hash. `active` is true unless stored false.
Json toAccount(const store::StoredRecord& record);

// A stored `active` that is exactly false.
bool isDeactivated(const Json& user);

// The account whose userId equals `userId` without regard to case (as the page's toLowerCase).
std::optional<store::StoredRecord> findUserByUserId(store::RecordStore& store,
                                                    std::string_view userId);

}  // namespace velmora::auth
