#include "core/backup/restore.hpp"

#include <cstdio>
#include <map>

#include "core/auth/session.hpp"
#include "core/backup/backup_document.hpp"
#include "core/backup/backup_outline.hpp"
#include "core/backup/restore_rows.hpp"
#include "core/backup/restore_rules.hpp"
#include "core/store/legacy_import.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

// Hands every row a restore writes to the sink, in the document's order, and answers the plan.
using RowSource = std::function<RestorePlan(const RowSink&)>;

// A missing or null time stamp takes the time of the restore; one that is not text as well,
// since the store keeps time stamps as text only.
std::string timeStampOf(const std::string* stamp) {
  return stamp != nullptr ? *stamp : util::nowIso();
}

void logTidyFailure(std::string_view what) {
  std::string line = "[backup] after a restore: ";
  line += what;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The store holds the restored data from here on; nothing of this may make the restore fail.
void tidyAfterRestore() {
  try {
    auth::endSessionsWithoutActiveAccount();
  } catch (const std::exception& error) {
    logTidyFailure(error.what());
  }
  try {
    store::getStore()->truncateLog();
  } catch (const std::exception& error) {
    logTidyFailure(error.what());
  }
}

// One sequence: whatever throws below rolls the store back to what it held before.
std::optional<RestoreResult> restoreSequence(const RowSource& source, const Admission& admitted) {
  return store::withWriteLock([&]() -> std::optional<RestoreResult> {
    const auto store = store::getStore();
    if (!admitted(*store)) return std::nullopt;
    std::vector<store::StoredRecord> kept;
    for (store::StoredRecord& record : store->all("_meta")) {
      if (isDeviceLocalMetaId(record.id)) kept.push_back(std::move(record));
    }
    store->clearAll();
    for (const store::StoredRecord& record : kept) store->put("_meta", record);

    // Rows written, by the list of the text they came from.
    std::vector<std::size_t> writtenByList;
    const RestorePlan plan = source([&](const RestoredRow& row) {
      // The store keeps the text as it is: the data is never read again.
      store->putText(row.table,
                     store::StoredRecord{std::string(row.id), Json(), timeStampOf(row.createdAt),
                                         timeStampOf(row.updatedAt)},
                     row.dataText);
      if (row.list >= writtenByList.size()) writtenByList.resize(row.list + 1);
      ++writtenByList[row.list];
    });
    std::vector<std::size_t> written(plan.tables.size());
    for (std::size_t list = 0; list < writtenByList.size(); ++list) {
      const std::size_t table =
          list < plan.tableOfList.size() ? plan.tableOfList[list] : BackupOutline::REPLACED;
      if (table < written.size()) written[table] += writtenByList[list];
    }

    RestoreResult result;
    for (std::size_t i = 0; i < plan.tables.size(); ++i) {
      const PlannedTable& table = plan.tables[i];
      if (table.skipped > 0) result.skipped.push_back({table.name, table.skipped});
      if (!isKnownTable(table.name)) continue;
      const std::size_t want = written[i];
      // Counted from the stored texts: parsing every record again only to count it is slow.
      std::size_t count = 0;
      store->eachText(
          table.name, [&count](const store::RecordTextView&) { ++count; }, [&count] { count = 0; });
      // `_meta` also holds the device's own records on top of the document's.
      const bool complete = table.name == "_meta" ? count >= want : count == want;
      if (!complete) {
        throw BackupError("Restore check failed for " + table.name + ": expected " +
                          std::to_string(want) + ", found " + std::to_string(count) + ".");
      }
      result.counts.push_back({table.name, count});
    }
    // The one-time import takes writes without a session: a restored file never reopens it.
    store::closeLegacyImport(*store);
    return result;
  });
}

// A restore that was rolled back still leaves every row it wrote in the log; give that space back.
void truncateLogAfterRollback() {
  // A restore refused for being nested in a sequence wrote nothing, and the lock is not free.
  if (store::inWriteSequence()) return;
  if (const auto store = store::findStore()) store->truncateLog();
}

std::optional<RestoreResult> restoreFrom(const RowSource& source, const Admission& admitted) {
  std::optional<RestoreResult> found;
  try {
    found = restoreSequence(source, admitted);
  } catch (...) {
    truncateLogAfterRollback();
    throw;
  }
  if (found) tidyAfterRestore();
  return found;
}

}  // namespace

std::vector<TableCount> restoreBackup(const BackupDocument& doc) {
  return restoreBackupIf(doc, [](store::RecordStore&) { return true; })->counts;
}

std::optional<RestoreResult> restoreBackupIf(const BackupDocument& doc, const Admission& admitted) {
  validateBackupDocument(doc);
  return restoreFrom([&doc](const RowSink& sink) { return planOf(outlineOf(doc, sink)); },
                     admitted);
}

std::optional<RestoreResult> restoreBackupFileIf(const std::filesystem::path& rows,
                                                 const Admission& admitted) {
  return restoreFrom([&rows](const RowSink& sink) { return readRestoreRows(rows, sink); },
                     admitted);
}

}  // namespace velmora::backup
