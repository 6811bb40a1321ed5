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
// Stored hashes are accepted with a cost from bcrypt's least up to BCRYPT_COST.
inline constexpr int MIN_STORED_BCRYPT_COST = 4;

// The first rule `candidate` breaks, as the sentence to show, or nothing when it is acceptable.
// `userId` empty means no user ID to compare with.
std::optional<std::string> validatePassword(const Json& candidate, std::string_view userId = {});

bool isWeakPassword(std::string_view password);

// A "$2b$10$..." hash with a fresh salt. Slow by design: call it on a worker thread. A secret
// longer than bcrypt's 72 bytes is hashed whole, by way of its SHA-256.
std::string hashPassword(std::string_view password);

// The hash a sign-in for an unknown user ID is compared against, made once with BCRYPT_COST so
// that such a sign-in takes as long as a real one. Warm it at start-up.
const std::string& noAccountHash();

// Whether `password` matches `storedHash` (normally a bcrypt text, but any value). When there is
// no usable hash it still spends one comparison of the same cost, so the answer time does not
// tell which user IDs exist. Throws on a malformed bcrypt text, one with a cost outside
// MIN_STORED_BCRYPT_COST to BCRYPT_COST included.
bool verifyPassword(std::string_view password, const Json& storedHash);

}  // namespace velmora::auth
