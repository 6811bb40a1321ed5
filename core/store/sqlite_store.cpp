#include "core/store/sqlite_store.hpp"

#include <algorithm>
#include <cstdio>
#include <future>
#include <system_error>

#include <sqlite3.h>

#include "core/store/table_changes.hpp"
#include "core/util/json.hpp"

namespace velmora::store {

using Role = SqliteConnection::Role;
namespace {

bool inRecordOrder(const StoredRecord& a, const StoredRecord& b) {
  return compareRecords(a, b) < 0;
}

// One row of a listing as SQLite answered it: its four columns in one buffer, so that reading
// the rows costs one allocation each and the records are made later, on several threads.
struct RowText {
  std::string columns;  // id, createdAt, updatedAt, data
  std::size_t idSize;
  std::size_t createdAtSize;
  std::size_t updatedAtSize;
};

RowText rowTextFrom(const StatementUse& row) {
  const auto id = row.text(0);
  const auto data = row.text(1);
  const auto createdAt = row.text(2);
  const auto updatedAt = row.text(3);
  RowText out{{}, id.size(), createdAt.size(), updatedAt.size()};
  out.columns.reserve(id.size() + createdAt.size() + updatedAt.size() + data.size());
  out.columns.append(id).append(createdAt).append(updatedAt).append(data);
  return out;
}

StoredRecord recordFromText(const RowText& row, std::string_view table) {
  const std::string_view columns = row.columns;
  StoredRecord record;
  record.id = columns.substr(0, row.idSize);
  record.createdAt = columns.substr(row.idSize, row.createdAtSize);
  record.updatedAt = columns.substr(row.idSize + row.createdAtSize, row.updatedAtSize);
  record.data = parseStoredData(columns.substr(row.idSize + row.createdAtSize + row.updatedAtSize),
                                table, record.id);
  return record;
}

// Reading JSON is most of the cost of listing a large table, so a large table is made into
// records on several threads, each filling its own slice. Answers whether they are in record
// order.
bool recordsFromTexts(std::vector<StoredRecord>& records, const std::vector<RowText>& rows,
                      std::string_view table) {
  constexpr std::size_t kRowsPerThread = 1024;
  records.resize(rows.size());
  const auto makeRange = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) records[i] = recordFromText(rows[i], table);
    bool ordered = true;
    for (std::size_t i = from + 1; i < to; ++i) {
      if (inRecordOrder(records[i], records[i - 1])) ordered = false;
    }
    return ordered;
  };
  const std::size_t threads = std::min<std::size_t>(
      std::max(1u, std::thread::hardware_concurrency()), rows.size() / kRowsPerThread);
  if (threads <= 1) return makeRange(0, rows.size());

  std::vector<std::future<bool>> slices;
  const std::size_t step = (rows.size() + threads - 1) / threads;
  for (std::size_t from = step; from < rows.size(); from += step) {
    slices.push_back(
        std::async(std::launch::async, makeRange, from, std::min(rows.size(), from + step)));
  }
  bool ordered = makeRange(0, step);
  for (auto& slice : slices) ordered = slice.get() && ordered;
  // The pairs where two slices meet.
  for (std::size_t from = step; from < rows.size(); from += step) {
    if (inRecordOrder(records[from], records[from - 1])) ordered = false;
  }
  return ordered;
}

StoredRecord recordFrom(const StatementUse& row, std::string_view table) {
  StoredRecord record;
  record.id = row.text(0);
  record.data = parseStoredData(row.text(1), table, record.id);
  record.createdAt = row.text(2);
  record.updatedAt = row.text(3);
  return record;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool textBefore(const RecordText& a, const RecordText& b) { return compareRecords(a, b) < 0; }

std::vector<RecordText> allTextsOn(SqliteConnection& connection, std::string_view table) {
  std::vector<RecordText> rows;
  auto query = connection.use(Sql::all);
  query.bind(1, table);
  while (query.step()) {
    rows.push_back({std::string(query.text(0)), std::string(query.text(2)),
                    std::string(query.text(1)), std::string(query.text(3))});
  }
  if (!std::is_sorted(rows.begin(), rows.end(), textBefore)) {
    std::sort(rows.begin(), rows.end(), textBefore);
  }
  return rows;
}

// Hands the records over as SQL orders them; answers false, part way, when that is not record
// order (SQL orders ids by UTF-8 bytes, which differs from UTF-16 order for a few characters).
bool eachTextOn(SqliteConnection& connection, std::string_view table,
                const std::function<void(const RecordTextView&)>& each) {
  auto query = connection.use(Sql::all);
  query.bind(1, table);
  std::string lastCreatedAt;
  std::string lastId;
  for (bool first = true; query.step(); first = false) {
    const RecordTextView row{query.text(0), query.text(2), query.text(1), query.text(3)};
    if (!first && compareRecords(row, {lastId, lastCreatedAt, {}, {}}) < 0) return false;
    each(row);
    lastCreatedAt.assign(row.createdAt);
    lastId.assign(row.id);
  }
  return true;
}

void eachTextInOrder(SqliteConnection& connection, std::string_view table,
                     const std::function<void(const RecordTextView&)>& each,
                     const std::function<void()>& restart) {
  if (eachTextOn(connection, table, each)) return;
  restart();
  for (const auto& record : allTextsOn(connection, table)) {
    each({record.id, record.createdAt, record.data, record.updatedAt});
  }
}

// The reads of one scope see one moment of the database. On the sequence's own connection, the
// sequence's transaction already gives that.
class Snapshot {
 public:
  explicit Snapshot(SqliteConnection& connection)
      : connection_(connection), own_(!connection.inTransaction()) {
    if (own_) connection_.use(Sql::beginRead).run();
  }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot() {
    if (!own_ || !connection_.inTransaction()) return;
    try {
      connection_.use(Sql::rollback).run();
    } catch (...) {
      // A read transaction also ends when the connection is used again or closed.
    }
  }

 private:
  SqliteConnection& connection_;
  bool own_;
};

}  // namespace

// A reading connection borrowed for one operation; a new one is opened when all are busy.
class SqliteStore::ReadLease {
 public:
  ReadLease(SqliteStore& store, Role role)
      : store_(store), idle_(role == Role::scanner ? store.idleScanners_ : store.idleLookups_) {
    {
      std::lock_guard lock(store_.readersMutex_);
      if (!idle_.empty()) {
        connection_ = std::move(idle_.back());
        idle_.pop_back();
      }
    }
    if (!connection_) connection_ = std::make_unique<SqliteConnection>(store_.file_, role);
  }
  ReadLease(const ReadLease&) = delete;
  ReadLease& operator=(const ReadLease&) = delete;
  ~ReadLease() {
    std::lock_guard lock(store_.readersMutex_);
    idle_.push_back(std::move(connection_));
  }

  SqliteConnection& connection() { return *connection_; }

 private:
  SqliteStore& store_;
  std::vector<std::unique_ptr<SqliteConnection>>& idle_;
  std::unique_ptr<SqliteConnection> connection_;
};

void SqliteStore::releaseIdleMemory() {
  std::lock_guard lock(readersMutex_);
  for (const auto& reader : idleScanners_) reader->releaseCache();
  for (const auto& reader : idleLookups_) reader->releaseCache();
}

SqliteStore::SqliteStore(std::filesystem::path file) : file_(std::move(file)) {
  try {
    writer_ = std::make_unique<SqliteConnection>(file_, SqliteConnection::Role::writer);
  } catch (const DiskFullError& error) {
    openError_ = error.what();
    openFailure_ = OpenFailure::diskFull;
  } catch (const SqliteError& error) {
    openError_ = error.what();
    const int primary = error.code() & 0xff;
    openFailure_ = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenFailure::damaged
                                                                         : OpenFailure::other;
  } catch (const std::exception& error) {
    openError_ = error.what();
    openFailure_ = OpenFailure::other;
  }
}

bool SqliteStore::passesQuickCheck() {
  throwIfUnopened();
  std::lock_guard lock(writeMutex_);
  try {
    return writer_->passesQuickCheck();
  } catch (const SqliteError& error) {
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return false;
    throw;
  }
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::throwIfUnopened() const {
  if (openError_) throw StoreError(*openError_);
}

bool SqliteStore::onSequenceThread() const {
  return sequenceThread_.load() == std::this_thread::get_id();
}

template <class F>
auto SqliteStore::read(Role role, F&& work) {
  throwIfUnopened();
  // A sequence reads through its own connection, so it sees the writes it has made.
  if (onSequenceThread()) {
    std::lock_guard lock(writeMutex_);
    return work(*writer_);
  }
  ReadLease lease(*this, role);
  return work(lease.connection());
}

template <class F>
void SqliteStore::write(F&& work) {
  throwIfUnopened();
  std::lock_guard lock(writeMutex_);
  // After SQLite rolled the sequence back on its own (a full disk, say), a further write would
  // commit by itself; refuse it so that the sequence stays all or nothing.
  if (onSequenceThread() && !writer_->inTransaction()) {
    throw StoreError("The write sequence was rolled back by the database.");
  }
  work(*writer_);
}

std::vector<StoredRecord> SqliteStore::all(std::string_view table) {
  std::vector<RowText> rows;
  read(Role::scanner, [&](SqliteConnection& connection) {
    auto query = connection.use(Sql::all);
    query.bind(1, table);
    while (query.step()) rows.push_back(rowTextFrom(query));
  });
  std::vector<StoredRecord> records;
  // SQL orders ids by UTF-8 bytes, which differs from UTF-16 order for a few characters.
  if (!recordsFromTexts(records, rows, table)) {
    std::sort(records.begin(), records.end(), inRecordOrder);
  }
  return records;
}

std::vector<RecordText> SqliteStore::allTexts(std::string_view table) {
  return read(Role::scanner,
              [&](SqliteConnection& connection) { return allTextsOn(connection, table); });
}

void SqliteStore::eachText(std::string_view table,
                           const std::function<void(const RecordTextView&)>& each,
                           const std::function<void()>& restart) {
  read(Role::scanner,
       [&](SqliteConnection& connection) { eachTextInOrder(connection, table, each, restart); });
}

std::string SqliteStore::identity(SqliteConnection& connection) {
  std::lock_guard lock(identityMutex_);
  if (identity_.empty()) {
    auto query = connection.use(Sql::storeIdentity);
    if (query.step()) identity_ = query.text(0);
  }
  return identity_;
}

std::string SqliteStore::tableVersion(std::string_view table) {
  return read(Role::lookup, [&](SqliteConnection& connection) {
    std::string version = identity(connection);
    auto query = connection.use(Sql::tableVersion);
    query.bind(1, table);
    return version + "-" + std::to_string(query.step() ? query.integer(0) : 0);
  });
}

std::string SqliteStore::eachTextAtVersion(std::string_view table,
                                           const std::function<void(const RecordTextView&)>& each,
                                           const std::function<void()>& restart) {
  return read(Role::scanner, [&](SqliteConnection& connection) {
    std::string version = identity(connection);
    const Snapshot snapshot(connection);
    {
      auto query = connection.use(Sql::tableVersion);
      query.bind(1, table);
      version += "-" + std::to_string(query.step() ? query.integer(0) : 0);
    }
    eachTextInOrder(connection, table, each, restart);
    return version;
  });
}

std::optional<TableChanges> SqliteStore::changesSince(std::string_view table,
                                                      std::string_view since) {
  return read(Role::lookup, [&](SqliteConnection& connection) -> std::optional<TableChanges> {
    const std::string id = identity(connection);
    const auto held = versionCounter(since, id);
    if (!held) return std::nullopt;
    const Snapshot snapshot(connection);
    std::int64_t version = 0;
    std::int64_t floor = 0;
    {
      auto query = connection.use(Sql::tableState);
      query.bind(1, table);
      if (query.step()) {
        version = query.integer(0);
        floor = query.integer(1);
      }
    }
    if (*held > version || *held < floor) return std::nullopt;

    struct Changed {
      RecordText text;
      bool placedSince;  // made or moved since: the reader appends it
    };
    std::vector<Changed> changed;
    {
      auto query = connection.use(Sql::changedRecords);
      query.bind(1, table).bind(2, *held);
      while (query.step()) {
        changed.push_back({{std::string(query.text(0)),
                            std::string(query.text(2)),
                            std::string(query.text(1)),
                            {}},
                           query.integer(3) > *held});
      }
    }
    std::sort(changed.begin(), changed.end(),
              [](const Changed& a, const Changed& b) { return textBefore(a.text, b.text); });

    // The rows the reader appends must all sort after the rows it keeps in place.
    const auto firstAppended = std::find_if(changed.begin(), changed.end(),
                                            [](const Changed& row) { return row.placedSince; });
    if (firstAppended != changed.end()) {
      const RecordText& first = firstAppended->text;
      // An ASCII bound selects by bytes exactly the createdAt texts that are not before it by
      // UTF-16 code units.
      if (!isAscii(first.createdAt)) return std::nullopt;
      auto query = connection.use(Sql::placesFrom);
      query.bind(1, table).bind(2, first.createdAt);
      const RecordTextView bound{first.id, first.createdAt, {}, {}};
      while (query.step()) {
        if (query.integer(2) > *held) continue;
        if (compareRecords(RecordTextView{query.text(0), query.text(1), {}, {}}, bound) > 0) {
          return std::nullopt;
        }
      }
    }

    TableChanges out;
    out.version = id + "-" + std::to_string(version);
    out.changed.reserve(changed.size());
    for (auto& row : changed) out.changed.push_back(std::move(row.text));
    auto query = connection.use(Sql::removedIds);
    query.bind(1, table).bind(2, *held);
    while (query.step()) out.removed.emplace_back(query.text(0));
    return out;
  });
}

std::int64_t SqliteStore::highestRunningNumber(std::string_view table, std::string_view field,
                                               std::string_view year) {
  const bool indexed =
      table == "bills" && field == "billNumber" && year.size() == 4 &&
      std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!indexed) return RecordStore::highestRunningNumber(table, field, year);
  return read(Role::lookup, [&](SqliteConnection& connection) -> std::int64_t {
    auto query = connection.use(Sql::highestBillNumber);
    query.bind(1, year);
    return query.step() ? query.integer(0) : 0;
  });
}

std::vector<StoredRecord> SqliteStore::recordsWithTexts(std::string_view table,
                                                        std::span<const FieldText> fields) {
  const bool indexed = table == "appointments" && fields.size() == 2 && fields[0].field == "date" &&
                       fields[1].field == "time";
  if (!indexed) return RecordStore::recordsWithTexts(table, fields);
  std::vector<StoredRecord> found;
  read(Role::lookup, [&](SqliteConnection& connection) {
    auto query = connection.use(Sql::appointmentsAtSlot);
    query.bind(1, fields[0].text).bind(2, fields[1].text);
    while (query.step()) {
      // SQL also matches a list or an object written as that text; only a text counts.
      auto record = recordFrom(query, table);
      if (holdsTexts(record.data, fields)) found.push_back(std::move(record));
    }
  });
  std::sort(found.begin(), found.end(), inRecordOrder);
  return found;
}

std::optional<StoredRecord> SqliteStore::get(std::string_view table, std::string_view id) {
  return read(Role::lookup, [&](SqliteConnection& connection) -> std::optional<StoredRecord> {
    auto query = connection.use(Sql::get);
    query.bind(1, table).bind(2, id);
    if (!query.step()) return std::nullopt;
    return recordFrom(query, table);
  });
}

void SqliteStore::put(std::string_view table, const StoredRecord& record) {
  putText(table, record, util::toJson(record.data));
}

void SqliteStore::putText(std::string_view table, const StoredRecord& record,
                          std::string_view dataText) {
  write([&](SqliteConnection& connection) {
    connection.use(Sql::put)
        .bind(1, table)
        .bind(2, record.id)
        .bind(3, dataText)
        .bind(4, record.createdAt)
        .bind(5, record.updatedAt)
        .run();
  });
}

void SqliteStore::remove(std::string_view table, std::string_view id) {
  write([&](SqliteConnection& connection) {
    connection.use(Sql::remove).bind(1, table).bind(2, id).run();
  });
}

std::vector<std::string> SqliteStore::tables() {
  return read(Role::lookup, [&](SqliteConnection& connection) {
    std::vector<std::string> out;
    auto query = connection.use(Sql::tables);
    while (query.step()) out.emplace_back(query.text(0));
    return out;
  });
}

void SqliteStore::clearAll() {
  write([](SqliteConnection& connection) {
    // All or nothing also outside a sequence: a clearing mark left behind would keep removals
    // from being noted.
    connection.use(Sql::clearSavepoint).run();
    try {
      connection.use(Sql::markClearing).run();
      connection.use(Sql::clearAll).run();
      connection.use(Sql::dropRemovals).run();
      connection.use(Sql::raiseFloors).run();
      connection.use(Sql::clearRelease).run();
    } catch (...) {
      try {
        connection.use(Sql::clearRollback).run();
        connection.use(Sql::clearRelease).run();
      } catch (...) {
        // The sequence around it, if any, rolls back whole.
      }
      throw;
    }
  });
}

void SqliteStore::forgetChanges() {
  write([](SqliteConnection& connection) {
    // Floors first: should the second step not happen, the removals kept are merely unused.
    connection.use(Sql::raiseFloors).run();
    connection.use(Sql::dropRemovals).run();
  });
}

void SqliteStore::beginWriteSequence() {
  throwIfUnopened();
  writeMutex_.lock();
  try {
    writer_->use(Sql::begin).run();
  } catch (...) {
    writeMutex_.unlock();
    throw;
  }
  sequenceThread_.store(std::this_thread::get_id());
}

void SqliteStore::commitWriteSequence() {
  // A failed commit leaves the sequence open; the write lock then rolls it back.
  writer_->use(Sql::commit).run();
  sequenceThread_.store({});
  writeMutex_.unlock();
}

void SqliteStore::rollbackWriteSequence() noexcept {
  try {
    if (writer_->inTransaction()) writer_->use(Sql::rollback).run();
  } catch (...) {
    // Nothing more can be done; the transaction ends with the connection at the latest.
  }
  sequenceThread_.store({});
  writeMutex_.unlock();
}

void SqliteStore::truncateLog() noexcept {
  const auto log = [](std::string_view what) {
    std::string line = "[store] could not truncate the write-ahead log: ";
    line += what;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  };
  try {
    write([&](SqliteConnection& connection) {
      auto checkpoint = connection.use(Sql::truncateLog);
      // One row: busy (1 when a reader kept the log from being truncated), pages, moved pages.
      if (checkpoint.step() && checkpoint.integer(0) != 0) log("the database is busy");
    });
  } catch (const std::exception& error) {
    log(error.what());
  } catch (...) {
    log("unknown error");
  }
}

void releaseIdleStoreMemory() noexcept {
  // Held while it works: a start afresh may replace the store meanwhile.
  const std::shared_ptr<RecordStore> open = findStore();
  if (auto* sqlite = dynamic_cast<SqliteStore*>(open.get())) sqlite->releaseIdleMemory();
}

std::shared_ptr<SqliteStore> openSqliteStore(const std::filesystem::path& folder) {
  // A folder that cannot be made shows up as the open error of the file inside it.
  std::error_code ignored;
  if (std::filesystem::create_directories(folder, ignored)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
  }
  return std::make_shared<SqliteStore>(folder / RECORD_DB_FILE);
}

}  // namespace velmora::store
