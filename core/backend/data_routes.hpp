#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/api/route_call.hpp"

namespace velmora::backend {

inline constexpr std::size_t MAX_ROW_CHARS = 1'000'000;

struct TableRowLimit {
  std::string_view table;
  std::size_t maxChars;
};
// Tables allowed larger rows than MAX_ROW_CHARS.
inline constexpr std::array<TableRowLimit, 2> TABLE_ROW_LIMITS{{
    {"settings", 4'000'000},
    {"gallery_images", 4'000'000},
}};

// The longest compact JSON text, in UTF-16 code units, one row of `table` may have.
std::size_t rowLimitFor(std::string_view table);

// GET, POST, PUT and DELETE of /api/data/<table>, the table being the call's action. What is
// special about one table comes from its registered hooks. Store failures throw; the router
// answers them with 500.
api::ApiResponse handleData(const api::RouteCall& call);

}  // namespace velmora::backend
