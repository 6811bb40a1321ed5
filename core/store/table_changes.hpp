#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What both stores share in telling a table's changes since a version.
namespace velmora::store {

// Removals are kept for this many versions of their table; a reader further behind reads the
// table whole, which by then costs about as much as the changes would.
inline constexpr std::int64_t KEPT_REMOVAL_VERSIONS = 10'000;

// The counter of `version` ("<identity>-<counter>") when it is one this store could have
// answered: its identity, a dash, and the counter in decimal without leading zeros.
std::optional<std::int64_t> versionCounter(std::string_view version, std::string_view identity);

}  // namespace velmora::store
