#pragma once

#include <string_view>

#include "core/util/json.hpp"

namespace velmora::backup {

// Whether a restore stores this well-formed record of `table`: only what the local API itself
// would have stored there (a table the program knows, an id its data routes accept, data that
// is an object within the table's row size). Other rows are skipped and counted.
bool restoresRow(std::string_view table, const Json& record);

// Tables the program reads: those of the access rules and its own.
bool isKnownTable(std::string_view table);

}  // namespace velmora::backup
