/*
 * Builds the JSON document of a backup from the store, and judges a document before it may be
 * restored. Judging takes two steps: outlineOf walks the JSON once and reduces it to flags, counts
 * and per-table facts, handing restorable rows to the sink on the way, and checkOutline then
 * throws the first refusal those facts call for. outlineOf itself refuses nothing, so rows reach
 * the sink before the document is judged, and a caller must hold them back until checkOutline has
 * returned.
 */
#include "core/backup/backup_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <double-conversion/double-conversion.h>

#include "core/auth/access.hpp"
#include "core/backup/backup_outline.hpp"
#include "core/backup/restore_rules.hpp"
#include "core/store/record_store.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

// Up to 2^53 a double holds each whole number exactly, so counts can be compared as doubles
// without loss.
constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 53;

constexpr const char* kNewerVersion =
    "This backup was made by a newer version of the app. Update the app first.";
constexpr const char* kDamaged = "The backup file is damaged.";
constexpr const char* kIncomplete = "The backup file is incomplete.";
constexpr const char* kNoOwner =
    "The backup has no owner account, so nobody could sign in after restoring it.";

// The type is tested first because get_ref throws on a value that is not a string.
bool isText(const Json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

// Moves the fields out and leaves the record spent, so a caller that needs the id must look at it
// beforehand.
Json recordJson(store::StoredRecord&& record) {
  Json out = Json::object();
  out["id"] = std::move(record.id);
  out["data"] = std::move(record.data);
  out["createdAt"] = std::move(record.createdAt);
  out["updatedAt"] = std::move(record.updatedAt);
  return out;
}

// Null when the table, its "singleton" record or a text name is missing. "id" and "data" are
// indexed without being looked for, so this suits tables built by recordJson, not JSON read from a
// file.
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
  // Setting bit 0x20 lower-cases an ASCII letter: 'X' (0x58) becomes 'x' (0x78).
  const auto lowerAt = [&](std::size_t i) { return static_cast<char>(trimmed[i] | 0x20); };
  // The converter below knows hex but neither binary nor octal, so these are added up here:
  // "0b101" goes 1, 2, 5. The value grows in a double, so a very long literal loses precision
  // instead of wrapping round.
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
  // The converter would accept a sign before a hex literal and read "-0x10" as -16, so that form
  // has to be turned away first.
  if (trimmed.size() > 2 && (trimmed[0] == '+' || trimmed[0] == '-') && trimmed[1] == '0' &&
      lowerAt(2) == 'x') {
    return kNaN;
  }
  // Text left empty by the trimming gives 0.0. Trailing junk is not allowed by the flags, so "1a"
  // gives NaN.
  const double_conversion::StringToDoubleConverter converter(
      double_conversion::StringToDoubleConverter::ALLOW_HEX, 0.0, kNaN, "Infinity", "NaN");
  int processed = 0;
  return converter.StringToDouble(trimmed.data(), static_cast<int>(trimmed.size()), &processed);
}

// An array as data is well formed here and does not make the file damaged; tableOutlineOf later
// counts such a record as skipped.
bool isRecord(const Json& record) {
  if (!record.is_object()) return false;
  const auto id = record.find("id");
  const auto data = record.find("data");
  return id != record.end() && id->is_string() && data != record.end() &&
         (data->is_object() || data->is_array());
}

// Passes when there are no counts or none for this table. An entry that is present must be a
// number equal to the list's size.
bool countMatches(const BackupOutline& outline, const std::string& table, std::size_t size) {
  if (!outline.countsIsObject) return true;
  const auto count = outline.counts.find(table);
  if (count == outline.counts.end()) return true;
  return count->second.isNumber && count->second.value == static_cast<double>(size);
}

// The list of one table: its outline, and each record a restore writes handed to `sink`.
TableOutline tableOutlineOf(const std::string& name, const Json& list, const RowSink& sink,
                            std::size_t listIndex) {
  TableOutline table;
  table.validName = isTableName(name);
  if (table.validName) table.name = name;
  table.isList = list.is_array();
  if (!table.isList) return table;
  for (const Json& record : list) {
    // Malformed, device-local and skipped records count too, because countMatches compares this
    // size with the count declared for the whole list.
    ++table.size;
    // The code below indexes "id" and "data" without looking for them, so a malformed record must
    // not get past this point. It is only flagged here; checkOutline refuses the file.
    if (!isRecord(record)) {
      table.recordsWellFormed = false;
      continue;
    }
    if (isOwnerRecord(name, record)) table.hasOwner = true;
    const auto& id = record["id"].get_ref<const std::string&>();
    // Passed over without raising `skipped`, so these records are not reported to the user as
    // lost.
    if (name == "_meta" && isDeviceLocalMetaId(id)) continue;
    const Json& data = record["data"];
    // Empty text marks a record that cannot be restored. It cannot be mistaken for real data,
    // since even an empty object is written as "{}".
    const std::string text = restoresRowId(name, id) && data.is_object() ? util::toJson(data) : "";
    if (text.empty() || !isWithinRowLimit(name, text)) {
      ++table.skipped;
      continue;
    }
    // Comes after the skip test, so the outline is the same with or without a sink.
    if (!sink) continue;
    // Null stands for a stamp that is missing or not text. Otherwise the pointer leads into the
    // record itself and is good only while the document lives.
    const auto stamp = [&record](const char* member) -> const std::string* {
      const auto it = record.find(member);
      return it != record.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    sink(RestoredRow{listIndex, name, id, text, stamp("createdAt"), stamp("updatedAt")});
  }
  return table;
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
    // Taken before the list is moved away and after device-local records were left out, so it
    // equals what countMatches will find on restore.
    counts[table] = list.size();
    tables[table] = std::move(list);
  }
  BackupDocument doc = Json::object();
  doc["format"] = BACKUP_FORMAT;
  doc["version"] = BACKUP_VERSION;
  doc["createdAt"] = util::nowIso();
  // Must run before `tables` is moved into the document two lines down.
  doc["salonName"] = salonNameOf(tables);
  doc["counts"] = std::move(counts);
  doc["tables"] = std::move(tables);
  return doc;
}

// Takes 1 to 40 characters: "_meta" passes, "Users" and "table2" do not.
bool isTableName(std::string_view name) {
  return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
  });
}

bool isOwnerRecord(const std::string& table, const Json& record) {
  if (table != "users" || !record.is_object()) return false;
  const auto data = record.find("data");
  return data != record.end() && auth::accountRole(*data) == auth::Role::Owner;
}

// Text that is no number becomes NaN, which compares as not greater, so "abc" is not newer while
// "0x2" is. A version of another type is not newer either.
bool isNewerVersion(const Json& version) {
  if (version.is_number()) return version.get<double>() > BACKUP_VERSION;
  if (version.is_string()) return numberFromText(version.get<std::string>()) > BACKUP_VERSION;
  return false;
}

// A count that is no whole number from 0 to 2^53 cannot come from a list.
CountOutline countOutlineOf(const Json& count) {
  CountOutline out;
  if (!count.is_number()) return out;
  out.isNumber = true;
  out.value = count.get<double>();
  // Integers are compared in their own type, because 2^53 + 1 as a double rounds to 2^53 and would
  // pass. Unsigned is asked first: is_number_integer holds for it too, and a value of 2^63 or more
  // would not fit the signed read.
  if (count.is_number_unsigned()) {
    out.sane = count.get<std::uint64_t>() <= kMaxCount;
  } else if (count.is_number_integer()) {
    const auto value = count.get<std::int64_t>();
    out.sane = value >= 0 && static_cast<std::uint64_t>(value) <= kMaxCount;
  } else {
    out.sane = std::isfinite(out.value) && out.value >= 0 &&
               out.value <= static_cast<double>(kMaxCount) && std::floor(out.value) == out.value;
  }
  return out;
}

Json summaryText(std::string_view text) {
  // UTF-8 never needs fewer bytes than UTF-16 needs units, so a byte size within the limit settles
  // it without counting. A longer text is cut one unit short to leave room for the ellipsis.
  if (text.size() <= SUMMARY_TEXT_UNITS || util::utf16Length(text) <= SUMMARY_TEXT_UNITS) {
    return std::string(text);
  }
  return util::cutUtf16(text, SUMMARY_TEXT_UNITS - 1) + "\u2026";
}

BackupOutline outlineOf(const BackupDocument& doc, const RowSink& sink) {
  using Tables = BackupOutline::Tables;
  BackupOutline outline;
  if (!doc.is_object()) return outline;
  outline.isObject = true;
  for (const auto& [member, value] : doc.items()) {
    if (member == "format") {
      outline.formatMatches = isText(value, BACKUP_FORMAT);
    } else if (member == "version") {
      outline.newerVersion = isNewerVersion(value);
    } else if (member == "createdAt" || member == "salonName") {
      Json text = value.is_string() ? summaryText(value.get_ref<const std::string&>()) : nullptr;
      (member == "createdAt" ? outline.createdAt : outline.salonName) = std::move(text);
    } else if (member == "counts") {
      outline.countsIsObject = value.is_object();
      // Counts that are no object are not refused; countMatches then passes each table.
      if (!value.is_object()) continue;
      for (const auto& [table, count] : value.items())
        outline.counts[table] = countOutlineOf(count);
    } else if (member == "tables") {
      outline.tables = value.is_object()  ? Tables::object
                       : value.is_array() ? Tables::list
                                          : Tables::other;
      // An empty list gets past the damage test in checkOutline, but holds no owner and is refused
      // for that at the latest.
      outline.tablesListHoldsItems = value.is_array() && !value.empty();
      if (!value.is_object()) continue;
      for (const auto& [name, list] : value.items()) {
        // Both lists grow together, so list n stands for table n, and the index given to
        // tableOutlineOf is the place its outline is about to take.
        outline.tableOfList.push_back(outline.tableList.size());
        outline.tableList.push_back(tableOutlineOf(name, list, sink, outline.tableList.size()));
      }
    }
  }
  return outline;
}

void checkOutline(const BackupOutline& outline) {
  using Tables = BackupOutline::Tables;
  if (!outline.isObject || !outline.formatMatches ||
      (outline.tables != Tables::object && outline.tables != Tables::list)) {
    throw BackupError(NOT_A_BACKUP);
  }
  // Asked before the shape checks, so that a file laid out differently by a newer version leads to
  // an update instead of being called damaged.
  if (outline.newerVersion) throw BackupError(kNewerVersion);

  // A list in place of the table object names its tables "0", "1", ...: never a table name.
  if (outline.tables == Tables::list && outline.tablesListHoldsItems) throw BackupError(kDamaged);
  // Covers counts of tables the file does not hold as well, which the loop below does not reach.
  if (outline.countsIsObject && !std::all_of(outline.counts.begin(), outline.counts.end(),
                                             [](const auto& count) { return count.second.sane; })) {
    throw BackupError(kDamaged);
  }
  bool hasOwner = false;
  for (const TableOutline& table : outline.tableList) {
    if (!table.validName || !table.isList || !table.recordsWellFormed) {
      throw BackupError(kDamaged);
    }
    if (!countMatches(outline, table.name, table.size)) throw BackupError(kIncomplete);
    hasOwner = hasOwner || table.hasOwner;
  }
  if (!hasOwner) throw BackupError(kNoOwner);
}

void validateBackupDocument(const Json& value) { checkOutline(outlineOf(value)); }

}  // namespace velmora::backup
