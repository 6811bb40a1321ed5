#pragma once

#include <string_view>

#include "core/util/json.hpp"

namespace velmora::backup {

// A restore stores only what the local API itself would have stored: a table the program knows,
// an id its data routes accept, data that is an object within the table's row size. Other rows
// are skipped and counted.

// Whether `table` is known and `id` one its data routes accept there.
bool restoresRowId(std::string_view table, std::string_view id);
// Whether data written as `dataText` (util::toJson) fits a row of `table`.
bool isWithinRowLimit(std::string_view table, std::string_view dataText);

// Tables the program reads: those of the access rules and its own.
bool isKnownTable(std::string_view table);

}  // namespace velmora::backup
