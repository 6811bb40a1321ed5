#pragma once

#include <cstddef>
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

// Replaces the whole store with the document's tables as one write sequence, keeping this
// device's own `_meta` records; the document's copies of those are never written. Answers what
// each of the document's tables holds afterwards, in the document's order. Any failure (a
// refused check, a store error, a recount that differs) leaves the store as it was. Afterwards
// every session whose account is gone or inactive ends.
std::vector<TableCount> restoreBackup(const BackupDocument& doc);

// The same, decided inside its write sequence: when `admitted` answers false for the store as it
// is then, nothing changes and the answer is nothing.
std::optional<std::vector<TableCount>> restoreBackupIf(
    const BackupDocument& doc, const std::function<bool(store::RecordStore&)>& admitted);

}  // namespace velmora::backup
