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

  // A sequence that fails leaves nothing behind, as with the database.
  void beginWriteSequence() override;
  void commitWriteSequence() override;
  void rollbackWriteSequence() noexcept override;

 private:
  struct Table {
    std::map<std::string, StoredRecord, std::less<>> rows;
  };
  using Tables = std::vector<std::pair<std::string, Table>>;  // first-use order

  Table& table(std::string_view name);
  void changed(std::string_view name);

  std::mutex mutex_;
  Tables data_;
  std::optional<Tables> snapshot_;
  // Not rolled back: a version that moved for nothing only costs a reader one full answer.
  std::map<std::string, std::uint64_t, std::less<>> versions_;
  std::uint64_t writes_ = 0;
  std::string identity_ = util::randomId("memory");
};

}  // namespace velmora::store
