/*
 * Answers whether a restore may write a row, from its table, its id and the size of its data. The
 * free functions build a TableRules for a single question; code with many rows of one table saves
 * the repeated lookups by keeping one.
 */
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
  return TableRules(table).restoresRowId(id);
}

bool isWithinRowLimit(std::string_view table, std::string_view dataText) {
  return TableRules(table).isWithinRowLimit(dataText);
}

// singleton_ reads known_, so known_ must stay declared before it.
TableRules::TableRules(std::string_view table)
    : known_(isKnownTable(table)),
      singleton_(known_ && auth::isSingletonTable(table)),
      rowLimit_(store::rowLimitFor(table)) {}

bool TableRules::restoresRowId(std::string_view id) const {
  if (!known_) return false;
  // A singleton table is read and written under its one id only.
  return singleton_ ? id == kSingletonId : util::isRecordId(id);
}

// The cheap byte count settles most rows; units are counted only above it. Six two-byte letters
// are 12 bytes but 6 units, and fit a limit of 10.
bool TableRules::isWithinRowLimit(std::string_view dataText) const {
  // UTF-16 never has more units than UTF-8 has bytes.
  return dataText.size() <= rowLimit_ || util::utf16Length(dataText) <= rowLimit_;
}

}  // namespace velmora::backup
