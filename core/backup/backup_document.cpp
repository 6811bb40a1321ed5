#include "core/backup/backup_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <double-conversion/double-conversion.h>

#include "core/auth/access.hpp"
#include "core/backup/backup_outline.hpp"
#include "core/store/record_store.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 53;

constexpr const char* kNotABackup = "This is not a Velmora backup file.";
constexpr const char* kNewerVersion =
    "This backup was made by a newer version of the app. Update the app first.";
constexpr const char* kDamaged = "The backup file is damaged.";
constexpr const char* kIncomplete = "The backup file is incomplete.";
constexpr const char* kNoOwner =
    "The backup has no owner account, so nobody could sign in after restoring it.";

bool isText(const Json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

Json recordJson(store::StoredRecord&& record) {
  Json out = Json::object();
  out["id"] = std::move(record.id);
  out["data"] = std::move(record.data);
  out["createdAt"] = std::move(record.createdAt);
  out["updatedAt"] = std::move(record.updatedAt);
  return out;
}

Json salonNameOf(const Json& tables) {
  const auto settings = tables.find("settings");
  if (settings == tables.end()) return nullptr;
  for (const Json& record : *settings) {
    if (!isText(record["id"], "singleton")) continue;
    const Json& data = record["data"];
    if (!data.is_object()) return nullptr;
    const auto name = data.find("salonName");
    return name != data.end() && name->is_string() ? *name : Json(nullptr);
  }
  return nullptr;
}

// Number(text) as the page reads it: white space around, hex, binary and octal literals (never
// signed), "Infinity"; anything else is NaN.
double numberFromText(const std::string& text) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::string trimmed = util::webTrim(text);
  const auto lowerAt = [&](std::size_t i) { return static_cast<char>(trimmed[i] | 0x20); };
  if (trimmed.size() > 2 && trimmed[0] == '0' && (lowerAt(1) == 'b' || lowerAt(1) == 'o')) {
    const int base = lowerAt(1) == 'b' ? 2 : 8;
    double value = 0;
    for (std::size_t i = 2; i < trimmed.size(); ++i) {
      const int digit = trimmed[i] - '0';
      if (digit < 0 || digit >= base) return kNaN;
      value = value * base + digit;
    }
    return value;
  }
  if (trimmed.size() > 2 && (trimmed[0] == '+' || trimmed[0] == '-') && trimmed[1] == '0' &&
      lowerAt(2) == 'x') {
    return kNaN;
  }
  const double_conversion::StringToDoubleConverter converter(
      double_conversion::StringToDoubleConverter::ALLOW_HEX, 0.0, kNaN, "Infinity", "NaN");
  int processed = 0;
  return converter.StringToDouble(trimmed.data(), static_cast<int>(trimmed.size()), &processed);
}

bool isNewerVersion(const Json& version) {
  if (version.is_number()) return version.get<double>() > BACKUP_VERSION;
  if (version.is_string()) return numberFromText(version.get<std::string>()) > BACKUP_VERSION;
  return false;
}

bool isTableName(std::string_view name) {
  return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
  });
}

bool isRecord(const Json& record) {
  if (!record.is_object()) return false;
  const auto id = record.find("id");
  const auto data = record.find("data");
  return id != record.end() && id->is_string() && data != record.end() &&
         (data->is_object() || data->is_array());
}

// A count that is no whole number from 0 to 2^53 cannot come from a list.
bool isSaneCount(const Json& count) {
  if (!count.is_number()) return true;
  if (count.is_number_unsigned()) return count.get<std::uint64_t>() <= kMaxCount;
  if (count.is_number_integer()) {
    const auto value = count.get<std::int64_t>();
    return value >= 0 && static_cast<std::uint64_t>(value) <= kMaxCount;
  }
  const double value = count.get<double>();
  return std::isfinite(value) && value >= 0 && value <= static_cast<double>(kMaxCount) &&
         std::floor(value) == value;
}

bool countMatches(const Json* counts, const std::string& table, std::size_t size) {
  if (counts == nullptr || !counts->is_object()) return true;
  const auto count = counts->find(table);
  if (count == counts->end()) return true;
  return count->is_number() && count->get<double>() == static_cast<double>(size);
}

}  // namespace

bool isDeviceLocalMetaId(std::string_view id) {
  return std::find(DEVICE_LOCAL_META_IDS.begin(), DEVICE_LOCAL_META_IDS.end(), id) !=
         DEVICE_LOCAL_META_IDS.end();
}

BackupDocument buildBackupDocument() {
  const auto store = store::getStore();
  Json tables = Json::object();
  Json counts = Json::object();
  for (const std::string& table : store->tables()) {
    Json list = Json::array();
    for (store::StoredRecord& record : store->all(table)) {
      if (table == "_meta" && isDeviceLocalMetaId(record.id)) continue;
      list.push_back(recordJson(std::move(record)));
    }
    counts[table] = list.size();
    tables[table] = std::move(list);
  }
  BackupDocument doc = Json::object();
  doc["format"] = BACKUP_FORMAT;
  doc["version"] = BACKUP_VERSION;
  doc["createdAt"] = util::nowIso();
  doc["salonName"] = salonNameOf(tables);
  doc["counts"] = std::move(counts);
  doc["tables"] = std::move(tables);
  return doc;
}

bool isWellFormedRecord(const Json& record) { return isRecord(record); }

bool isOwnerRecord(const std::string& table, const Json& record) {
  if (table != "users" || !record.is_object()) return false;
  const auto data = record.find("data");
  return data != record.end() && auth::accountRole(*data) == auth::Role::Owner;
}

BackupOutline outlineOf(const BackupDocument& doc, const RecordSink& sink) {
  BackupOutline outline;
  if (!doc.is_object()) {
    outline.head = doc.is_array() ? Json::array() : doc;
    return outline;
  }
  for (const auto& [member, value] : doc.items()) {
    if (member != "tables") {
      outline.head[member] = value;
      continue;
    }
    outline.tablesIsList = value.is_array();
    outline.tablesListHoldsItems = value.is_array() && !value.empty();
    outline.head["tables"] = value.is_object()  ? Json::object()
                             : value.is_array() ? Json::array()
                                                : value;
    if (!value.is_object()) continue;
    for (const auto& [name, list] : value.items()) {
      TableOutline table{name, list.is_array()};
      if (table.isList) {
        for (const Json& record : list) {
          ++table.size;
          if (!isRecord(record)) {
            table.recordsWellFormed = false;
            continue;
          }
          if (isOwnerRecord(name, record)) outline.hasOwner = true;
          if (sink) {
            Json copy = record;
            sink(name, copy);
          }
        }
      }
      outline.tables.push_back(std::move(table));
    }
  }
  return outline;
}

void checkOutline(const BackupOutline& outline) {
  const Json& value = outline.head;
  if (!value.is_object()) throw BackupError(kNotABackup);
  const auto format = value.find("format");
  const auto tables = value.find("tables");
  if (format == value.end() || !isText(*format, BACKUP_FORMAT) || tables == value.end() ||
      !(tables->is_object() || tables->is_array())) {
    throw BackupError(kNotABackup);
  }

  if (const auto version = value.find("version");
      version != value.end() && isNewerVersion(*version)) {
    throw BackupError(kNewerVersion);
  }

  // A list in place of the table object names its tables "0", "1", ...: never a table name.
  if (outline.tablesIsList && outline.tablesListHoldsItems) throw BackupError(kDamaged);
  const auto countsIt = value.find("counts");
  const Json* counts = countsIt == value.end() ? nullptr : &*countsIt;
  if (counts != nullptr && counts->is_object() &&
      !std::all_of(counts->begin(), counts->end(), isSaneCount)) {
    throw BackupError(kDamaged);
  }
  for (const TableOutline& table : outline.tables) {
    if (!isTableName(table.name) || !table.isList || !table.recordsWellFormed) {
      throw BackupError(kDamaged);
    }
    if (!countMatches(counts, table.name, table.size)) throw BackupError(kIncomplete);
  }

  if (!outline.hasOwner) throw BackupError(kNoOwner);
}

void validateBackupDocument(const Json& value) { checkOutline(outlineOf(value)); }

}  // namespace velmora::backup
