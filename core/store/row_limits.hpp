#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// How large one row may be. Kept with the store so that every path writing rows, the data
// routes and the legacy import alike, keeps the same bounds.
namespace velmora::store {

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
constexpr std::size_t rowLimitFor(std::string_view table) {
  for (const auto& limit : TABLE_ROW_LIMITS) {
    if (limit.table == table) return limit.maxChars;
  }
  return MAX_ROW_CHARS;
}

}  // namespace velmora::store
