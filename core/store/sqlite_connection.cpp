#include "core/store/sqlite_connection.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <sqlite3.h>

#include "core/store/record_store.hpp"
#include "core/store/table_changes.hpp"
#include "core/store/writer_wait.hpp"

namespace velmora::store {
namespace {

// How long a write waits for a writer of another process before it fails.
OtherWriterWait recordWriterWait{std::chrono::milliseconds(15'000)};

// The index leads with the table name and also yields a table's records in (nearly) record
// order, so listing a table needs no separate sort in the common case. The random identity keeps
// versions of two databases apart.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS records (
  table_name TEXT NOT NULL,
  id TEXT NOT NULL,
  data TEXT NOT NULL,
  createdAt TEXT NOT NULL,
  updatedAt TEXT NOT NULL,
  PRIMARY KEY (table_name, id)
);
CREATE INDEX IF NOT EXISTS records_by_table ON records (table_name, createdAt, id);
CREATE TABLE IF NOT EXISTS table_versions (
  table_name TEXT PRIMARY KEY,
  version INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS store_identity (id TEXT NOT NULL);
INSERT INTO store_identity (id) SELECT lower(hex(randomblob(8)))
  WHERE NOT EXISTS (SELECT 1 FROM store_identity);
)";

// The schema's version, kept in the file's user_version.
constexpr int kSchemaVersion = 1;

// Every write of a record moves its table's version on, by triggers, so that writers of other
// processes move it too, and notes the version in the record: `changed` at each write, `placed`
// when the record took its place in the order (made, or given another createdAt). A removal,
// and a move, leaves the id in removed_records. Versions below a table's `floor` are no longer
// told as changes: the removals before it are gone (pruned, or wiped by clearing the store).
// A floor of -1 marks a clearing in progress, which leaves no removals.
//
// Databases made before these columns existed count every record as unchanged since the
// version of the upgrade, which becomes the floor.
constexpr const char* kChangesSchema = R"(
ALTER TABLE records ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;
ALTER TABLE records ADD COLUMN placed INTEGER NOT NULL DEFAULT 0;
CREATE INDEX records_by_change ON records (table_name, changed);
ALTER TABLE table_versions ADD COLUMN floor INTEGER NOT NULL DEFAULT 0;
UPDATE table_versions SET floor = version;
CREATE TABLE removed_records (
  table_name TEXT NOT NULL,
  id TEXT NOT NULL,
  version INTEGER NOT NULL,
  PRIMARY KEY (table_name, id)
) WITHOUT ROWID;
CREATE INDEX removed_by_version ON removed_records (table_name, version);
DROP TRIGGER IF EXISTS records_inserted;
DROP TRIGGER IF EXISTS records_updated;
DROP TRIGGER IF EXISTS records_deleted;
CREATE TRIGGER records_inserted AFTER INSERT ON records BEGIN
  INSERT INTO table_versions (table_name, version) VALUES (NEW.table_name, 1)
    ON CONFLICT (table_name) DO UPDATE SET version = version + 1;
  UPDATE records SET (changed, placed) =
    (SELECT version, version FROM table_versions WHERE table_name = NEW.table_name)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER records_updated AFTER UPDATE OF data, createdAt, updatedAt ON records BEGIN
  INSERT INTO table_versions (table_name, version) VALUES (NEW.table_name, 1)
    ON CONFLICT (table_name) DO UPDATE SET version = version + 1;
  UPDATE records SET (changed, placed) =
    (SELECT version, CASE WHEN NEW.createdAt IS OLD.createdAt THEN OLD.placed ELSE version END
       FROM table_versions WHERE table_name = NEW.table_name)
    WHERE rowid = NEW.rowid;
  INSERT INTO removed_records (table_name, id, version)
    SELECT NEW.table_name, NEW.id, version FROM table_versions
      WHERE table_name = NEW.table_name AND NEW.createdAt IS NOT OLD.createdAt
    ON CONFLICT (table_name, id) DO UPDATE SET version = excluded.version;
END;
CREATE TRIGGER records_deleted AFTER DELETE ON records BEGIN
  INSERT INTO table_versions (table_name, version) VALUES (OLD.table_name, 1)
    ON CONFLICT (table_name) DO UPDATE SET version = version + 1;
  INSERT INTO removed_records (table_name, id, version)
    SELECT OLD.table_name, OLD.id, version FROM table_versions
      WHERE table_name = OLD.table_name AND floor >= 0
    ON CONFLICT (table_name, id) DO UPDATE SET version = excluded.version;
END;
CREATE TRIGGER removals_kept AFTER INSERT ON removed_records BEGIN
  DELETE FROM removed_records WHERE table_name = NEW.table_name
    AND version <= NEW.version - @KEPT@;
  UPDATE table_versions SET floor = max(floor, NEW.version - @KEPT@)
    WHERE table_name = NEW.table_name;
END;
)";

std::string changesSchemaText() {
  std::string text = kChangesSchema;
  const std::string kept = std::to_string(KEPT_REMOVAL_VERSIONS);
  for (auto at = text.find("@KEPT@"); at != std::string::npos; at = text.find("@KEPT@", at)) {
    text.replace(at, 6, kept);
  }
  return text;
}

// A bill's billNumber split as the running-number rule reads it: the year when the text ends in
// "-<four digits>-" and one to nine digits (else null), and those digits as a number. The index
// on both makes the year's highest number one look-up; the query repeats the same expressions,
// so the planner matches them to the index.
constexpr std::string_view kBillNumberText = "json_extract(data, '$.billNumber')";
constexpr std::string_view kDigitsCut = "rtrim(json_extract(data, '$.billNumber'), '0123456789')";

std::string billYearExpression() {
  const std::string text(kBillNumberText);
  const std::string head(kDigitsCut);
  return "(CASE WHEN json_type(data, '$.billNumber') = 'text' AND length(" + text + ") - length(" +
         head + ") BETWEEN 1 AND 9 AND substr(" + head +
         ", -6) GLOB '-[0-9][0-9][0-9][0-9]-' THEN substr(" + head + ", -5, 4) END)";
}

std::string billRunningExpression() {
  return "CAST(substr(" + std::string(kBillNumberText) + ", length(" + std::string(kDigitsCut) +
         ") + 1) AS INTEGER)";
}

// An appointment's day and slot: a booking looks up the few rows of one day and time instead of
// reading every appointment while it holds the write lock. The query repeats the expressions.
constexpr std::string_view kSlotDate = "json_extract(data, '$.date')";
constexpr std::string_view kSlotTime = "json_extract(data, '$.time')";

std::string schemaText() {
  return std::string(kSchema) + "CREATE INDEX IF NOT EXISTS bill_running_numbers ON records (" +
         billYearExpression() + ", " + billRunningExpression() +
         ") WHERE table_name = 'bills';"
         "CREATE INDEX IF NOT EXISTS appointment_slots ON records (" +
         std::string(kSlotDate) + ", " + std::string(kSlotTime) +
         ") WHERE table_name = 'appointments';";
}

using StatementTexts = std::array<std::string, static_cast<std::size_t>(Sql::count_)>;

const StatementTexts& statementTexts() {
  static const StatementTexts texts{
      "SELECT id, data, createdAt, updatedAt FROM records WHERE table_name = ?1"
      " ORDER BY createdAt, id",
      "SELECT id, data, createdAt, updatedAt FROM records WHERE table_name = ?1 AND id = ?2",
      "INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES (?1, ?2, ?3, ?4, "
      "?5)"
      " ON CONFLICT (table_name, id) DO UPDATE SET data = excluded.data,"
      " createdAt = excluded.createdAt, updatedAt = excluded.updatedAt",
      "DELETE FROM records WHERE table_name = ?1 AND id = ?2",
      // Hops from one table name to the next through the index instead of reading every key.
      "WITH RECURSIVE names(name) AS ("
      " SELECT MIN(table_name) FROM records"
      " UNION ALL"
      " SELECT (SELECT MIN(table_name) FROM records WHERE table_name > name) FROM names"
      " WHERE name IS NOT NULL)"
      " SELECT name FROM names WHERE name IS NOT NULL",
      "DELETE FROM records",
      "BEGIN IMMEDIATE",
      "COMMIT",
      "ROLLBACK",
      "SELECT version FROM table_versions WHERE table_name = ?1",
      "SELECT id FROM store_identity LIMIT 1",
      "SELECT " + billRunningExpression() +
          " AS running FROM records WHERE table_name = 'bills' AND " + billYearExpression() +
          " = ?1 ORDER BY running DESC LIMIT 1",
      "PRAGMA wal_checkpoint(TRUNCATE)",
      "BEGIN",
      "SELECT version, floor FROM table_versions WHERE table_name = ?1",
      "SELECT id, data, createdAt, placed FROM records WHERE table_name = ?1 AND changed > ?2",
      "SELECT id FROM removed_records WHERE table_name = ?1 AND version > ?2 ORDER BY version",
      "SELECT id, createdAt, placed FROM records WHERE table_name = ?1 AND createdAt >= ?2"
      " ORDER BY createdAt, id",
      "UPDATE table_versions SET floor = -1",
      "DELETE FROM removed_records",
      "UPDATE table_versions SET floor = version",
      "SAVEPOINT clear_all",
      "RELEASE clear_all",
      "ROLLBACK TO clear_all",
      "SELECT id, data, createdAt, updatedAt FROM records WHERE table_name = 'appointments' AND " +
          std::string(kSlotDate) + " = ?1 AND " + std::string(kSlotTime) + " = ?2",
  };
  return texts;
}

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  if (db == nullptr) throw StoreError(std::string(what) + ": out of memory");
  const char* file = sqlite3_db_filename(db, "main");
  const std::string text = std::string(what) + " " + (file ? file : "") + ": " + sqlite3_errmsg(db);
  const int code = sqlite3_extended_errcode(db);
  if ((code & 0xff) == SQLITE_FULL) throw DiskFullError(text);
  // A full disk also shows as an I/O error, as when the shared-memory file of the log cannot be
  // made at the first read after a clean exit.
  const int reason = sqlite3_system_errno(db);
  if ((code & 0xff) == SQLITE_IOERR && (reason == ENOSPC || reason == EDQUOT)) {
    throw DiskFullError(text);
  }
  throw SqliteError(text, code);
}

std::string errorText(int number) { return std::generic_category().message(number); }

// SQLite creates files with the process's umask; the records are the salon's, so the file is
// made first, readable by its owner only. WAL and shared-memory files take the same mode.
void createPrivateFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const bool privateMode = ::fchmod(fd, 0600) == 0;  // the umask may have taken owner bits
    const int savedErrno = errno;
    ::close(fd);
    if (privateMode) return;
    throw StoreError("Could not make the record store " + file.string() +
                     " private: " + errorText(savedErrno));
  }
  if (errno == ENOSPC || errno == EDQUOT) {
    throw DiskFullError("Could not create the record store " + file.string() + ": " +
                        errorText(errno));
  }
  if (errno != EEXIST) {
    throw StoreError("Could not open the record store " + file.string() + ": " + errorText(errno));
  }
  // An existing file is never opened here: closing a descriptor of our own would drop the locks
  // that SQLite holds on it in this process.
  if (::chmod(file.c_str(), 0600) != 0) {
    throw StoreError("Could not make the record store " + file.string() +
                     " private: " + errorText(errno));
  }
}

}  // namespace

StatementUse::~StatementUse() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

StatementUse& StatementUse::bind(int index, std::int64_t number) {
  if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) {
    fail(db_, "Could not pass a value to the record store");
  }
  return *this;
}

StatementUse& StatementUse::bind(int index, std::string_view text) {
  if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC,
                          SQLITE_UTF8) != SQLITE_OK) {
    fail(db_, "Could not pass a value to the record store");
  }
  return *this;
}

bool StatementUse::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "Could not read or write the record store");
}

void StatementUse::run() {
  while (step()) {
  }
}

std::string_view StatementUse::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (bytes == nullptr) return {};
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::int64_t StatementUse::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

void SqliteConnection::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteConnection::Finalize::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, Role role) {
  if (role == Role::writer) createPrivateFile(file);
  // Each connection is used by one thread at a time; the store arranges that.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) fail(db_.get(), "Could not open the record store");
  sqlite3_extended_result_codes(db_.get(), 1);
  recordWriterWait.install(db_.get());

  // A commit is on disk when it returns.
  exec("PRAGMA synchronous = FULL");
  // Five years of a busy salon are a database of about 70 MB: mapped whole, its pages are read
  // from the system's file cache without a copy, and a page cache of 32 MB keeps the indexes
  // and the hot rows of each connection (the default 2 MB held a tenth of the bills' index).
  // A lookup connection reads a record or a version at a time: no map, a smaller cache.
  if (role != Role::lookup) exec("PRAGMA mmap_size = 268435456");
  exec(role == Role::lookup ? "PRAGMA cache_size = -8192" : "PRAGMA cache_size = -32768");
  if (role == Role::writer) {
    // Readers then run beside the writer instead of waiting for it.
    if (sqlite3_stricmp(firstText("PRAGMA journal_mode = WAL").c_str(), "wal") != 0) {
      throw StoreError("Could not switch the record store " + file.string() + " to WAL");
    }
    exec(schemaText().c_str());
    migrate();
  } else {
    exec("PRAGMA query_only = ON");
  }
}

SqliteConnection::~SqliteConnection() = default;

int SqliteConnection::schemaVersion() { return std::stoi(firstText("PRAGMA user_version")); }

void SqliteConnection::migrate() {
  if (schemaVersion() >= kSchemaVersion) return;
  // Another process may be opening the same file: the first one in upgrades it.
  exec("BEGIN IMMEDIATE");
  try {
    if (schemaVersion() < 1) {
      exec(changesSchemaText().c_str());
      exec("PRAGMA user_version = 1");
    }
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteConnection::exec(const char* sql) {
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(db_.get(), "Could not set up the record store");
  }
}

std::string SqliteConnection::firstText(const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
    fail(db_.get(), "Could not set up the record store");
  }
  const std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
  const int rc = sqlite3_step(raw);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db_.get(), "Could not set up the record store");
  const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(raw, 0) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}

StatementUse SqliteConnection::use(Sql sql) {
  auto& slot = statements_[static_cast<std::size_t>(sql)];
  if (!slot) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_.get(), statementTexts()[static_cast<std::size_t>(sql)].c_str(), -1,
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
      fail(db_.get(), "Could not prepare a statement for the record store");
    }
    slot.reset(raw);
  }
  return {db_.get(), slot.get()};
}

bool SqliteConnection::passesQuickCheck() {
  // The first problem is enough: the answer only decides whether the file can be used.
  return firstText("PRAGMA quick_check(1)") == "ok";
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

void SqliteConnection::releaseCache() { sqlite3_db_release_memory(db_.get()); }

}  // namespace velmora::store
