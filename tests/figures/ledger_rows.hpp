#pragma once

#include <string>
#include <string_view>

#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"

// Records as the store hands them to the ledger, written from JSON, for the rule tests.
namespace velmora::figures::ledger_rows {

struct Row {
  std::string_view table;
  std::string id;
  std::string data;  // the stored data text
};

inline Row appointment(std::string id, const Json& data) {
  return {APPOINTMENTS_TABLE, std::move(id), util::toJson(data)};
}
inline Row bill(std::string id, const Json& data) {
  return {BILLS_TABLE, std::move(id), util::toJson(data)};
}
inline Row expense(std::string id, const Json& data) {
  return {EXPENSES_TABLE, std::move(id), util::toJson(data)};
}

}  // namespace velmora::figures::ledger_rows
