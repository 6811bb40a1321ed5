#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace velmora::backend {

inline constexpr std::string_view USERS_TABLE = "users";
inline constexpr std::string_view META_TABLE = "_meta";
inline constexpr std::string_view AUDIT_TABLE = "_audit";
inline constexpr std::string_view RECORD_ID_PATTERN = R"(^[\w:.-]{1,100}$)";
inline constexpr std::string_view USER_ID_PATTERN = "^[A-Za-z0-9._@-]{3,40}$";
inline constexpr std::size_t MAX_ROW_CHARS = 1'000'000;

struct TableRowLimit {
  std::string_view table;
  std::size_t maxChars;
};
inline constexpr std::array<TableRowLimit, 2> TABLE_ROW_LIMITS{{
    {"settings", 4'000'000},
    {"gallery_images", 4'000'000},
}};

inline constexpr std::array<std::string_view, 3> ASSIGNABLE_ROLES{"manager", "staff",
                                                                  "receptionist"};
inline constexpr std::string_view SESSION_KEY = "velmora-session";
inline constexpr int SESSION_HOURS = 12;

}  // namespace velmora::backend

namespace velmora::backend {
// Largest request body the transports accept (answered 413 beyond it).
inline constexpr std::size_t MAX_BODY_BYTES = std::size_t{64} * 1024 * 1024;
}  // namespace velmora::backend
