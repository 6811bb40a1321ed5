#include "core/backup/restore.hpp"

#include "core/auth/session.hpp"
#include "core/backup/backup_document.hpp"
#include "core/store/legacy_import.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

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

}  // namespace

std::vector<TableCount> restoreBackup(const BackupDocument& doc) {
  return *restoreBackupIf(doc, [](store::RecordStore&) { return true; });
}

std::optional<std::vector<TableCount>> restoreBackupIf(
    const BackupDocument& doc, const std::function<bool(store::RecordStore&)>& admitted) {
  validateBackupDocument(doc);
  const Json& tables = doc["tables"];

  // One sequence: whatever throws below rolls the store back to what it held before.
  auto found = store::withWriteLock([&]() -> std::optional<std::vector<TableCount>> {
    const auto store = store::getStore();
    if (!admitted(*store)) return std::nullopt;
    std::vector<store::StoredRecord> kept;
    for (store::StoredRecord& record : store->all("_meta")) {
      if (isDeviceLocalMetaId(record.id)) kept.push_back(std::move(record));
    }
    store->clearAll();
    for (const store::StoredRecord& record : kept) store->put("_meta", record);

    std::vector<TableCount> expected;
    for (const auto& [table, list] : tables.items()) {
      std::size_t written = 0;
      for (const Json& record : list) {
        if (!isWrittenFromDocument(table, record)) continue;
        store->put(table, store::StoredRecord{record["id"].get<std::string>(), record["data"],
                                              timeStampOf(record, "createdAt"),
                                              timeStampOf(record, "updatedAt")});
        ++written;
      }
      expected.push_back({table, written});
    }

    std::vector<TableCount> counts;
    for (const TableCount& want : expected) {
      // Counted from the stored texts: parsing every record again only to count it is slow.
      std::size_t count = 0;
      store->eachText(
          want.table, [&count](const store::RecordTextView&) { ++count; }, [&count] { count = 0; });
      // `_meta` also holds the device's own records on top of the document's.
      const bool complete = want.table == "_meta" ? count >= want.count : count == want.count;
      if (!complete) {
        throw BackupError("Restore check failed for " + want.table + ": expected " +
                          std::to_string(want.count) + ", found " + std::to_string(count) + ".");
      }
      counts.push_back({want.table, count});
    }
    // The one-time import takes writes without a session: a restored file never reopens it.
    store::closeLegacyImport(*store);
    return counts;
  });

  if (found) auth::endSessionsWithoutActiveAccount();
  return found;
}

}  // namespace velmora::backup
