#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"

namespace velmora::store {

// The envelope of every record; `data` is never looked into by the store.
struct StoredRecord {
  std::string id;
  Json data = Json::object();
  std::string createdAt;
  std::string updatedAt;

  bool operator==(const StoredRecord&) const = default;
};

// A store operation that failed; `what()` is safe to log, never shown as is.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Negative, zero or positive: createdAt first, then id, both by UTF-16 code units.
int compareRecords(const StoredRecord& a, const StoredRecord& b);

// Records go in and out as values, so callers never share state with the store.
// Every operation may throw StoreError.
class RecordStore {
 public:
  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  virtual ~RecordStore() = default;

  [[nodiscard]] virtual std::string_view kind() const = 0;
  // Sorted by compareRecords; empty for a table without records.
  virtual std::vector<StoredRecord> all(std::string_view table) = 0;
  virtual std::optional<StoredRecord> get(std::string_view table, std::string_view id) = 0;
  // Replaces any record with the same id whole; the caller sets all four fields.
  virtual void put(std::string_view table, const StoredRecord& record) = 0;
  // `delete` of the interface; a missing record is no error.
  virtual void remove(std::string_view table, std::string_view id) = 0;
  // Names of the tables holding at least one record, each once.
  virtual std::vector<std::string> tables() = 0;
  virtual void clearAll() = 0;

  // Called by withWriteLock around one write sequence; a store that has
  // transactions makes the sequence atomic with them.
  virtual void beginWriteSequence() {}
  virtual void commitWriteSequence() {}
  virtual void rollbackWriteSequence() noexcept {}
};

// The process's one store, installed at start; throws StoreError while none is.
std::shared_ptr<RecordStore> getStore();
void setStore(std::shared_ptr<RecordStore> store);

}  // namespace velmora::store
