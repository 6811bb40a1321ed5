#pragma once

#include <cstddef>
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

// The rules above for the rows of one table, looked up once for all of them.
class TableRules {
 public:
  explicit TableRules(std::string_view table = {});
  [[nodiscard]] bool known() const { return known_; }
  [[nodiscard]] std::size_t rowLimit() const { return rowLimit_; }
  [[nodiscard]] bool restoresRowId(std::string_view id) const;
  [[nodiscard]] bool isWithinRowLimit(std::string_view dataText) const;

 private:
  bool known_;
  bool singleton_;
  std::size_t rowLimit_;
};

}  // namespace velmora::backup
