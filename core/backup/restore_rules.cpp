#include "core/backup/restore_rules.hpp"

#include "core/auth/access.hpp"
#include "core/store/row_limits.hpp"
#include "core/store/table_names.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr std::string_view kSingletonId = "singleton";

bool isWithinRowLimit(std::string_view table, const Json& data) {
  const std::size_t limit = store::rowLimitFor(table);
  const std::string text = util::toJson(data);
  // UTF-16 never has more units than UTF-8 has bytes.
  return text.size() <= limit || util::utf16Length(text) <= limit;
}

}  // namespace

bool isKnownTable(std::string_view table) {
  return table == store::USERS_TABLE || table == store::META_TABLE || table == store::AUDIT_TABLE ||
         auth::TABLE_RULES->contains(table);
}

bool restoresRow(std::string_view table, const Json& record) {
  if (!isKnownTable(table)) return false;
  const auto& id = record["id"].get_ref<const std::string&>();
  // A singleton table is read and written under its one id only.
  if (auth::isSingletonTable(table) ? id != kSingletonId : !util::isRecordId(id)) return false;
  const Json& data = record["data"];
  return data.is_object() && isWithinRowLimit(table, data);
}

}  // namespace velmora::backup
