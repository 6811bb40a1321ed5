#pragma once

#include <string_view>

#include "core/api/table_hooks.hpp"

namespace velmora::billing {

inline constexpr std::string_view BILLS_TABLE = "bills";

// A new bill gets the next number of its year; a changed bill keeps the number it was given,
// whatever the change says.
void registerTableHooks(api::TableHookRegistry& registry);

}  // namespace velmora::billing
