#pragma once

#include <string_view>

// Tables the core itself reads and writes, next to the tables of the access rules.
namespace velmora::store {

inline constexpr std::string_view USERS_TABLE = "users";
inline constexpr std::string_view META_TABLE = "_meta";
inline constexpr std::string_view AUDIT_TABLE = "_audit";
// The device's Google Drive connection in META_TABLE. Anyone may make one before the first
// account exists, so the setup of a new salon drops it.
inline constexpr std::string_view DRIVE_TOKEN_META_ID = "drive-token";

}  // namespace velmora::store
