#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

// Rules for a new PIN or password, the too-easy-to-guess test, and bcrypt hashing.
namespace velmora::auth {

inline constexpr std::size_t MAX_PASSWORD_LENGTH = 72;  // UTF-16 code units
inline constexpr int BCRYPT_COST = 10;

// The first rule `candidate` breaks, as the sentence to show, or nothing when it is acceptable.
// `userId` empty means no user ID to compare with.
std::optional<std::string> validatePassword(const Json& candidate, std::string_view userId = {});

bool isWeakPassword(std::string_view password);

// A "$2b$10$..." hash with a fresh salt. Slow by design: call it on a worker thread.
std::string hashPassword(std::string_view password);

// Whether `password` matches `storedHash` (normally a bcrypt text, but any value). When there is
// no usable hash it still spends one comparison of the same cost, so the answer time does not
// tell which user IDs exist. Throws on a malformed bcrypt text.
bool verifyPassword(std::string_view password, const Json& storedHash);

}  // namespace velmora::auth
