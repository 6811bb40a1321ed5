#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/backup_format.hpp"
#include "core/store/record_store.hpp"

namespace velmora::backup {

struct TableCount {
  std::string table;
  std::size_t count = 0;

  bool operator==(const TableCount&) const = default;
};

struct RestoreResult {
  std::vector<TableCount> counts;  // what each restored table holds, in the document's order
  std::vector<TableCount>
      skipped;  // rows the local API would refuse, by table; only tables with some
};

using Admission = std::function<bool(store::RecordStore&)>;

// Replaces the whole store with the document's tables as one write sequence, keeping this
// device's own `_meta` records; the document's copies of those are never written, nor rows the
// local API would refuse (restoresRow). Answers what each of the document's known tables holds
// afterwards, in the document's order. Any failure up to the commit (a refused check, a store
// error, a recount that differs) leaves the store as it was. After the commit every session
// whose account is gone or inactive ends and the store's log is truncated; a failure of that
// tidying is logged and the restore still counts as done.
std::vector<TableCount> restoreBackup(const BackupDocument& doc);

// The same, decided inside its write sequence: when `admitted` answers false for the store as it
// is then, nothing changes and the answer is nothing.
std::optional<RestoreResult> restoreBackupIf(const BackupDocument& doc, const Admission& admitted);

// The same from the rows file of an opened backup (openBackupFile), read once, in order.
std::optional<RestoreResult> restoreBackupFileIf(const std::filesystem::path& rows,
                                                 const Admission& admitted);

}  // namespace velmora::backup
