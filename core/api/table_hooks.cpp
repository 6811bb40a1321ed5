/*
 * Keeps one set of hooks per table name and hands it out by reference; a table without an entry
 * shares one static set whose hooks are null.
 */
#include "core/api/table_hooks.hpp"

#include <stdexcept>

namespace velmora::api {

void TableHookRegistry::add(std::string_view table, TableHooks hooks) {
  if (!hooks_.emplace(std::string(table), hooks).second) {
    throw std::logic_error("table hooks registered twice for " + std::string(table));
  }
}

const TableHooks& TableHookRegistry::forTable(std::string_view table) const {
  static const TableHooks kNone;
  const auto found = hooks_.find(table);
  return found == hooks_.end() ? kNone : found->second;
}

}  // namespace velmora::api
