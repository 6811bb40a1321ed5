#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/store/record_store.hpp"
#include "core/store/sqlite_connection.hpp"

namespace velmora::store {

// The file of the record store inside the data folder.
inline constexpr std::string_view RECORD_DB_FILE = "velmora.db";

// The record store on disk: one SQLite database in WAL mode.
//
// Writes go through one writing connection. While a write sequence runs, that connection
// belongs to the sequence's thread: its reads see the sequence's own writes, and writes of other
// threads wait for the sequence to end. Every other read takes a reading connection of its own,
// so readers on several threads run beside the writer and see committed records only.
class SqliteStore final : public RecordStore {
 public:
  // Never throws: a database that cannot be opened makes every operation, the first and all
  // later ones, throw the same StoreError. There is no retry and no fallback to memory.
  explicit SqliteStore(std::filesystem::path file);
  ~SqliteStore() override;

  [[nodiscard]] std::string_view kind() const override { return "sqlite"; }
  // Why the database could not be opened, for the program to report at start.
  [[nodiscard]] const std::optional<std::string>& openError() const { return openError_; }
  // The kind of that failure, as far as start-up tells the user apart.
  enum class OpenFailure { none, damaged, diskFull, other };
  [[nodiscard]] OpenFailure openFailure() const { return openFailure_; }
  // Whether every page of the open database reads back whole (SQLite's quick check).
  [[nodiscard]] bool passesQuickCheck();

  std::vector<StoredRecord> all(std::string_view table) override;
  std::optional<StoredRecord> get(std::string_view table, std::string_view id) override;
  void put(std::string_view table, const StoredRecord& record) override;
  void putText(std::string_view table, const StoredRecord& record,
               std::string_view dataText) override;
  void remove(std::string_view table, std::string_view id) override;
  std::vector<std::string> tables() override;
  void clearAll() override;
  // Hands back the pages that idle reading connections keep cached: a burst of reads leaves
  // one such connection for each read that ran at once.
  void releaseIdleMemory();

  std::vector<RecordText> allTexts(std::string_view table) override;
  void eachText(std::string_view table, const std::function<void(const RecordTextView&)>& each,
                const std::function<void()>& restart) override;
  std::string tableVersion(std::string_view table) override;
  std::string eachTextAtVersion(std::string_view table,
                                const std::function<void(const RecordTextView&)>& each,
                                const std::function<void()>& restart) override;
  std::optional<TableChanges> changesSince(std::string_view table, std::string_view since) override;
  void forgetChanges() override;
  std::int64_t highestRunningNumber(std::string_view table, std::string_view field,
                                    std::string_view year) override;
  // Indexed for an appointment's "date" and "time", in that order.
  std::vector<StoredRecord> recordsWithTexts(std::string_view table,
                                             std::span<const FieldText> fields) override;

  void beginWriteSequence() override;
  void commitWriteSequence() override;
  void rollbackWriteSequence() noexcept override;
  void truncateLog() noexcept override;

 private:
  class ReadLease;

  void throwIfUnopened() const;
  std::string identity(SqliteConnection& connection);
  [[nodiscard]] bool onSequenceThread() const;
  // Runs `work` on the connection that sees what this thread should see.
  template <class F>
  auto read(SqliteConnection::Role role, F&& work);
  template <class F>
  void write(F&& work);

  std::filesystem::path file_;
  std::optional<std::string> openError_;
  OpenFailure openFailure_ = OpenFailure::none;

  // Held by a write sequence from begin to commit or rollback; writes outside a sequence take
  // it for their own statement.
  std::recursive_mutex writeMutex_;
  std::unique_ptr<SqliteConnection> writer_;
  std::atomic<std::thread::id> sequenceThread_{};

  std::mutex identityMutex_;
  std::string identity_;  // read once; the database keeps it for good

  std::mutex readersMutex_;
  std::vector<std::unique_ptr<SqliteConnection>> idleScanners_;
  std::vector<std::unique_ptr<SqliteConnection>> idleLookups_;
};

// Opens velmora.db in `folder`, creating the folder when it is missing. Check openError() of the
// answer: a store that could not be opened fails every operation with that error.
std::shared_ptr<SqliteStore> openSqliteStore(const std::filesystem::path& folder);

// releaseIdleMemory() of the process's store when it is an open SqliteStore; nothing while no
// store is open, as when the program started with a data file it cannot use.
void releaseIdleStoreMemory() noexcept;

}  // namespace velmora::store
