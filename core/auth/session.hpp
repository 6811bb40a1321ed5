#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

// Sign-in sessions, one per device. A session is known by its bearer token; only the token's
// SHA-256 is kept: in memory for ordinary sessions, in sessions.db for remembered ones, so they
// outlive the process but never travel in a backup. All functions are thread safe.
namespace velmora::auth {

inline constexpr std::int64_t SESSION_HOURS = 12;
inline constexpr std::int64_t REMEMBERED_SESSION_HOURS = 720;

struct CurrentSession {
  std::string userRowId;  // record id of the account, not its user ID
  Json user;              // the account's stored data, read afresh
};

// What setup and sign-in hand to the page.
struct SessionToken {
  std::string token;           // 32 random bytes, base64url
  std::int64_t expiresAt = 0;  // ms since the epoch
  bool remembered = false;
};

// Opens (creating it 0600) the remembered-session table in `dataFolder`. Called once at start;
// calling it again starts afresh, as a new process would: sessions held in memory are gone.
// A file that cannot be used is set aside (sessions.db.damaged-<time>) for a new one, with a line
// on standard error. Throws store::StartRefused when the disk is full, store::StoreError when
// even a new file cannot be made.
void openSessionTable(const std::filesystem::path& dataFolder);
void closeSessionTable();

// The signed-in account behind the token, or nothing. An expired token, or one whose account is
// gone or deactivated, is ended here.
std::optional<CurrentSession> getCurrentSession(std::string_view bearerToken);

// Revokes every existing session, then starts one for the account. A remembered session lasts
// 720 hours, any other 12 hours.
SessionToken startSession(std::string_view userRowId, bool remembered);

// Ends the session of this token; an unknown token is no error.
void endSession(std::string_view bearerToken);

// Ends every session whose account is gone or inactive (after a restore).
void endSessionsWithoutActiveAccount();

}  // namespace velmora::auth
