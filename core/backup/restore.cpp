#include "core/backup/restore.hpp"

#include <cstdio>
#include <map>

#include "core/auth/session.hpp"
#include "core/backup/backup_document.hpp"
#include "core/backup/backup_outline.hpp"
#include "core/backup/backup_text_reader.hpp"
#include "core/backup/restore_rules.hpp"
#include "core/store/legacy_import.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

// Hands every record of a document to the sink and answers the document's outline.
using RecordSource = std::function<BackupOutline(const RecordSink&)>;

// A missing or null time stamp takes the time of the restore; one that is not text as well,
// since the store keeps time stamps as text only.
std::string timeStampOf(const Json& record, const char* member) {
  const auto it = record.find(member);
  if (it != record.end() && it->is_string()) return it->get<std::string>();
  return util::nowIso();
}

bool isWrittenFromDocument(std::string_view table, const Json& record) {
  return table != "_meta" || !isDeviceLocalMetaId(record["id"].get_ref<const std::string&>());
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
std::optional<RestoreResult> restoreSequence(const RecordSource& source,
                                             const Admission& admitted) {
  return store::withWriteLock([&]() -> std::optional<RestoreResult> {
    const auto store = store::getStore();
    if (!admitted(*store)) return std::nullopt;
    std::vector<store::StoredRecord> kept;
    for (store::StoredRecord& record : store->all("_meta")) {
      if (isDeviceLocalMetaId(record.id)) kept.push_back(std::move(record));
    }
    store->clearAll();
    for (const store::StoredRecord& record : kept) store->put("_meta", record);

    std::map<std::string, std::size_t, std::less<>> written;
    std::map<std::string, std::size_t, std::less<>> skipped;
    const BackupOutline outline = source([&](const std::string& table, Json& record) {
      if (!isWrittenFromDocument(table, record)) return;
      if (!restoresRow(table, record)) {
        ++skipped[table];
        return;
      }
      store->put(table,
                 store::StoredRecord{std::move(record["id"].get_ref<std::string&>()),
                                     std::move(record["data"]), timeStampOf(record, "createdAt"),
                                     timeStampOf(record, "updatedAt")});
      ++written[table];
    });
    checkOutline(outline);

    RestoreResult result;
    for (const TableOutline& table : outline.tables) {
      if (const auto it = skipped.find(table.name); it != skipped.end()) {
        result.skipped.push_back({table.name, it->second});
      }
      if (!isKnownTable(table.name)) continue;
      const std::size_t want = written[table.name];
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

std::optional<RestoreResult> restoreFrom(const RecordSource& source, const Admission& admitted) {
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
  return restoreFrom([&doc](const RecordSink& sink) { return outlineOf(doc, sink); }, admitted);
}

std::optional<RestoreResult> restoreBackupFileIf(const std::filesystem::path& plain,
                                                 const Admission& admitted) {
  return restoreFrom([&plain](const RecordSink& sink) { return readBackupText(plain, sink); },
                     admitted);
}

}  // namespace velmora::backup
