#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "core/store/record_store.hpp"
#include "core/util/random.hpp"

namespace velmora::store {

// Keeps records in process memory only: for tests, never a fallback.
class MemoryStore : public RecordStore {
 public:
  [[nodiscard]] std::string_view kind() const override { return "memory"; }
  std::vector<StoredRecord> all(std::string_view table) override;
  std::optional<StoredRecord> get(std::string_view table, std::string_view id) override;
  void put(std::string_view table, const StoredRecord& record) override;
  void remove(std::string_view table, std::string_view id) override;
  std::vector<std::string> tables() override;
  void clearAll() override;
  std::string tableVersion(std::string_view table) override;
  std::string eachTextAtVersion(std::string_view table,
                                const std::function<void(const RecordTextView&)>& each,
                                const std::function<void()>& restart) override;
  std::optional<TableChanges> changesSince(std::string_view table, std::string_view since) override;
  void forgetChanges() override;

  // A sequence that fails leaves nothing behind, as with the database.
  void beginWriteSequence() override;
  void commitWriteSequence() override;
  void rollbackWriteSequence() noexcept override;

 private:
  // A record with the versions of its last write and of its taking its place in the order (made,
  // or given another createdAt), as the database notes them.
  struct Row {
    StoredRecord record;
    std::uint64_t changed = 0;
    std::uint64_t placed = 0;
  };
  struct Table {
    std::map<std::string, Row, std::less<>> rows;
    std::map<std::string, std::uint64_t, std::less<>> removed;  // id -> version of the removal
  };
  using Tables = std::vector<std::pair<std::string, Table>>;  // first-use order

  Table& table(std::string_view name);
  // Moves the table's version on and answers it.
  std::uint64_t changed(std::string_view name);
  void noteRemoval(std::string_view name, Table& table, const std::string& id,
                   std::uint64_t version);
  std::uint64_t versionOf(std::string_view name) const;
  std::string versionText(std::string_view name) const;
  std::vector<StoredRecord> sortedRecords(std::string_view name);
  void forgetChangesLocked();

  std::mutex mutex_;
  Tables data_;
  std::optional<Tables> snapshot_;
  // Not rolled back: a version that moved for nothing only costs a reader one full answer.
  std::map<std::string, std::uint64_t, std::less<>> versions_;
  // Versions below a table's floor read the whole table: the removals before it are not kept.
  // Only ever raised, and not rolled back either.
  std::map<std::string, std::uint64_t, std::less<>> floors_;
  std::uint64_t writes_ = 0;
  std::string identity_ = util::randomId("memory");
};

}  // namespace velmora::store
