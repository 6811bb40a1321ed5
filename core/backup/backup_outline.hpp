#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/backup/backup_format.hpp"

namespace velmora::backup {

// What one table of a document was like, found in one pass over its records.
struct TableOutline {
  std::string name;
  bool isList = false;
  bool recordsWellFormed = true;  // every record an object with a text id and object/list data
  std::size_t size = 0;
};

// A document without its records: all that the checks and the restore panel's summary need, so
// that a backup of any size is checked while only one record at a time is held.
struct BackupOutline {
  // format, version, createdAt, salonName, counts and an empty tables object or list.
  Json head = Json::object();
  std::vector<TableOutline> tables;  // in the document's order
  bool tablesIsList = false;
  bool tablesListHoldsItems = false;
  bool hasOwner = false;
};

// Receives each well-formed record of a table, in order; it may take the record's content.
using RecordSink = std::function<void(const std::string& table, Json& record)>;

// Whether a table's list entry is a record the checks accept.
bool isWellFormedRecord(const Json& record);
// Whether a record of `table` is an owner account.
bool isOwnerRecord(const std::string& table, const Json& record);

// The outline of a document in memory, handing its records to `sink` (when given) as a file
// read would.
BackupOutline outlineOf(const BackupDocument& doc, const RecordSink& sink = {});

// The document checks, in their order, on an outline; throws the BackupError of the first that
// fails.
void checkOutline(const BackupOutline& outline);

}  // namespace velmora::backup
