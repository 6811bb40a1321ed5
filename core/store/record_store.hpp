#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// A record's data as the JSON text the store keeps, for answers written without reading it again.
struct RecordText {
  std::string id;
  std::string createdAt;
  std::string data;  // compact JSON text, as util::toJson writes it
  std::string updatedAt;

  bool operator==(const RecordText&) const = default;
};

// A record's id, createdAt and data text seen where the store holds them, for the length of one
// call.
struct RecordTextView {
  std::string_view id;
  std::string_view createdAt;
  std::string_view data;
  std::string_view updatedAt;
};

// What a reader holding an earlier version of a table needs to reach the current one: applied as
// "drop every id of `removed`, replace in place each row of `changed` still held, append the
// others in this order", it gives exactly the rows and the order of the whole table at `version`.
struct TableChanges {
  std::string version;               // the table's version these changes lead to
  std::vector<RecordText> changed;   // created or changed since, in record order
  std::vector<std::string> removed;  // ids removed since (also one made again after)
};

// A field of a record's data, a member of the data object itself, and the text it holds.
struct FieldText {
  std::string_view field;
  std::string_view text;
};

// A store operation that failed; `what()` is safe to log, never shown as is.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The disk holding the data folder is full: nothing more can be written until space is freed.
class DiskFullError : public StoreError {
 public:
  using StoreError::StoreError;
};

// What the user reads when a write found the disk full.
inline constexpr std::string_view DISK_FULL_SENTENCE =
    "The disk is full. Free some space on this computer, then try again.";

// Negative, zero or positive: createdAt first, then id, both by UTF-16 code units.
int compareRecords(const StoredRecord& a, const StoredRecord& b);
int compareRecords(const RecordText& a, const RecordText& b);
int compareRecords(const RecordTextView& a, const RecordTextView& b);

// The running number of `text` when it ends in "-<year>-" and one to nine digits, else 0.
std::int64_t runningNumber(std::string_view text, std::string_view year);

// The data of the record `table`/`id` from its stored text; throws StoreError when it is not JSON.
Json parseStoredData(std::string_view text, std::string_view table, std::string_view id);

// Whether `data` is an object whose member of each field's name is that text exactly.
bool holdsTexts(const Json& data, std::span<const FieldText> fields);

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
  // put, for a caller that holds the data as `dataText`, the text util::toJson writes for it;
  // record.data is not read, so the caller need not build it. A store keeping texts stores it as
  // it is.
  virtual void putText(std::string_view table, const StoredRecord& record,
                       std::string_view dataText);
  // `delete` of the interface; a missing record is no error.
  virtual void remove(std::string_view table, std::string_view id) = 0;
  // Names of the tables holding at least one record, each once.
  virtual std::vector<std::string> tables() = 0;
  virtual void clearAll() = 0;

  // The records of `table` as all() answers them, with each data as its JSON text.
  virtual std::vector<RecordText> allTexts(std::string_view table);
  // Hands the records of `table` to `each` in the order all() answers them, without copying them
  // first. When the store finds part way that it reads them out of that order, it calls
  // `restart` and hands them all over again, sorted.
  virtual void eachText(std::string_view table,
                        const std::function<void(const RecordTextView&)>& each,
                        const std::function<void()>& restart);
  // Changes with every committed write that touches `table`, also a write of another process on
  // the same database, and never comes back for that table of this store.
  virtual std::string tableVersion(std::string_view table) = 0;
  // eachText, answering the version of `table` that the records handed over belong to.
  virtual std::string eachTextAtVersion(std::string_view table,
                                        const std::function<void(const RecordTextView&)>& each,
                                        const std::function<void()>& restart);
  // The changes of `table` since `since`, a version this store answered. Nothing when they
  // cannot be told that way: a version of another store, malformed or still to come, one older
  // than the removals the store keeps, or when the merge would not give the table's order (a
  // row made or moved to sort before a row the reader holds). The reader then reads it whole.
  virtual std::optional<TableChanges> changesSince(std::string_view table, std::string_view since);
  // After a change of the whole store (a restore, the first-run import): every version answered
  // before now reads the whole table again. clearAll does this too.
  virtual void forgetChanges() {}
  // The highest running number among the records of `table` whose `field` is text ending in
  // "-<year>-" and one to nine digits; 0 when none is. Reads every record unless the store
  // keeps an index for the pair.
  virtual std::int64_t highestRunningNumber(std::string_view table, std::string_view field,
                                            std::string_view year);
  // The records of `table` whose data holds exactly each text of `fields`, sorted as all()
  // answers them. Reads every record unless the store keeps an index for the table and fields.
  virtual std::vector<StoredRecord> recordsWithTexts(std::string_view table,
                                                     std::span<const FieldText> fields);

  // Called by withWriteLock around one write sequence; a store that has
  // transactions makes the sequence atomic with them.
  virtual void beginWriteSequence() {}
  virtual void commitWriteSequence() {}
  virtual void rollbackWriteSequence() noexcept {}
  // After a change of the whole store (a restore, the first-run import): gives back the disk
  // space its log took. Never throws; a failure is logged, since the data is safe either way.
  virtual void truncateLog() noexcept {}
};

// The process's one store, installed at start; throws StoreError while none is.
std::shared_ptr<RecordStore> getStore();
// The same store, or nothing while none is open (a data file the page offers a way out of, or
// after exit): for background work, which then has nothing to do.
std::shared_ptr<RecordStore> findStore();
void setStore(std::shared_ptr<RecordStore> store);

}  // namespace velmora::store
