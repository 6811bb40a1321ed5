#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/backup/backup_format.hpp"

namespace velmora::backup {

// What one member of `counts` says, as far as the checks and the summary look.
struct CountOutline {
  bool isNumber = false;
  bool sane = true;  // a whole number from 0 to 2^53, or no number at all
  double value = 0;
};

// What one table of a document was like, found in one pass over its records.
struct TableOutline {
  std::string name;  // empty when the name is no table name
  bool validName = false;
  bool isList = false;
  bool recordsWellFormed = true;  // every record an object with a text id and object/list data
  std::size_t size = 0;
  bool hasOwner = false;    // an owner account among its records (`users` only)
  std::size_t skipped = 0;  // well-formed records a restore leaves out (restoresRow)
};

// A document without its records: all that the checks, the restore panel's summary and the
// restore need, so that a backup of any size is checked while only one record at a time is held.
// Members and tables named twice count as JSON.parse reads them: the first place, the last value.
struct BackupOutline {
  enum class Tables { missing, object, list, other };

  bool isObject = false;
  bool formatMatches = false;
  bool newerVersion = false;
  Tables tables = Tables::missing;
  bool tablesListHoldsItems = false;
  bool countsIsObject = false;
  std::unordered_map<std::string, CountOutline> counts;
  std::vector<TableOutline> tableList;  // in the document's order
  // For each list of `tables` in the order the text gave them: its place in tableList, or
  // REPLACED when a later list of the same name (or a later `tables`) took its place.
  std::vector<std::size_t> tableOfList;
  // The summary's texts, cut to SUMMARY_TEXT_UNITS; null when they are no text.
  Json createdAt = nullptr;
  Json salonName = nullptr;

  static constexpr std::size_t REPLACED = std::numeric_limits<std::size_t>::max();
};

// The longest salon name or creation time a summary keeps, in UTF-16 code units; a longer text
// is cut there and ends in "…".
inline constexpr std::size_t SUMMARY_TEXT_UNITS = 200;
Json summaryText(std::string_view text);

// One record that a restore writes, as the store will keep it.
struct RestoredRow {
  std::size_t list = 0;  // which list of `tables` it came from, in the text's order
  const std::string& table;
  std::string_view id;
  std::string_view dataText;               // compact, as util::toJson writes the data
  const std::string* createdAt = nullptr;  // nullptr when the record has no text there
  const std::string* updatedAt = nullptr;
};
using RowSink = std::function<void(const RestoredRow& row)>;

// 1 to 40 characters, each a lower-case ASCII letter or "_".
bool isTableName(std::string_view name);
// Whether a record of `table` is an owner account.
bool isOwnerRecord(const std::string& table, const Json& record);
// Whether a `version` is a number above the one this program writes, or a text reading as one.
bool isNewerVersion(const Json& version);
// What a checked count looks like.
CountOutline countOutlineOf(const Json& count);

// The outline of a document in memory, handing each record a restore writes to `sink` (when
// given) as a file read would.
BackupOutline outlineOf(const BackupDocument& doc, const RowSink& sink = {});

// The document checks, in their order, on an outline; throws the BackupError of the first that
// fails.
void checkOutline(const BackupOutline& outline);

}  // namespace velmora::backup
