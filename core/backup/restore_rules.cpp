#include "core/backup/restore_rules.hpp"

#include "core/auth/access.hpp"
#include "core/store/row_limits.hpp"
#include "core/store/table_names.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr std::string_view kSingletonId = "singleton";

}  // namespace

bool isKnownTable(std::string_view table) {
  return table == store::USERS_TABLE || table == store::META_TABLE || table == store::AUDIT_TABLE ||
         auth::TABLE_RULES->contains(table);
}

bool restoresRowId(std::string_view table, std::string_view id) {
  if (!isKnownTable(table)) return false;
  // A singleton table is read and written under its one id only.
  return auth::isSingletonTable(table) ? id == kSingletonId : util::isRecordId(id);
}

bool isWithinRowLimit(std::string_view table, std::string_view dataText) {
  const std::size_t limit = store::rowLimitFor(table);
  // UTF-16 never has more units than UTF-8 has bytes.
  return dataText.size() <= limit || util::utf16Length(dataText) <= limit;
}

}  // namespace velmora::backup
