/*
 * Stores remembered sessions in an SQLite database that only the file's owner can read. The
 * constructor creates the file with its private mode, opens it and prepares the schema; after
 * that, each query or change runs through a short-lived Statement or through exec. SQLite errors
 * become store::DiskFullError or store::StoreError, a distinction on which session.cpp bases
 * whether to refuse the start or replace the file.
 */
#include "core/auth/session_table.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <system_error>

#include "core/store/record_store.hpp"
#include "core/store/writer_wait.hpp"

namespace velmora::auth {
namespace {

namespace fs = std::filesystem;

store::OtherWriterWait sessionWriterWait{std::chrono::milliseconds(5000)};

// A null db means SQLite could not even allocate a handle, so there is no message to ask it for.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  const std::string text =
      "Session table: " + what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
  if (db != nullptr && sqlite3_errcode(db) == SQLITE_FULL) throw store::DiskFullError(text);
  throw store::StoreError(text);
}

// SQLite gives its -wal and -shm files the mode of the database file, so fixing that one is
// enough for new files; leftovers from before are fixed too.
void createPrivate(const fs::path& file) {
  // The mode applies only when the file is created here; an existing file gets its mode in the
  // loop below. O_NOFOLLOW makes a symbolic link at this path an error. The new file is empty,
  // which SQLite accepts as a new database.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && (errno == ENOSPC || errno == EDQUOT)) {
    throw store::DiskFullError("Session table: cannot create " + file.string() + ": " +
                               std::system_category().message(errno));
  }
  if (fd < 0) {
    throw store::StoreError("Session table: cannot create " + file.string() + ": " +
                            std::system_category().message(errno));
  }
  ::close(fd);
  for (const auto* suffix : {"", "-wal", "-shm"}) {
    // The -wal and -shm files may not exist yet, and their absence must not stop the opening.
    std::error_code ignored;
    fs::permissions(file.string() + suffix, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ignored);
  }
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // On failure SQLite leaves stmt_ null, so nothing leaks although the destructor does not run
    // for a constructor that throws.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameter indexes start at 1, whereas the column indexes read below start at 0.
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the argument may go away before step.
  void bindBlob(int index, const std::string& bytes) {
    check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
  }
  void bindText(int index, const std::string& text) {
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  void bindInt(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }

  // True while a row is there.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // An INSERT or DELETE finishes with SQLITE_DONE at once, so false means completed, not failed.
    if (rc != SQLITE_DONE) fail(db_, "step");
    return false;
  }

  std::string text(int column) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return value != nullptr ? value : "";
  }

  // Expects the columns in the order token_hash, user_row_id, expires_at. SQLite's pointers last
  // only until the next step, hence the copies, and the byte counts keep zero bytes inside the
  // hash.
  StoredSession row() {
    const auto* hash = static_cast<const char*>(sqlite3_column_blob(stmt_, 0));
    const auto* user = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, 1));
    return {std::string(hash != nullptr ? hash : "", sqlite3_column_bytes(stmt_, 0)),
            std::string(user != nullptr ? user : "", sqlite3_column_bytes(stmt_, 1)),
            sqlite3_column_int64(stmt_, 2)};
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

void SessionTable::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SessionTable::SessionTable(const fs::path& dataFolder) {
  std::error_code ec;
  // The error is dropped because a folder that could not be made shows up as a failure in
  // createPrivate.
  fs::create_directories(dataFolder, ec);
  const fs::path file = dataFolder / SESSION_TABLE_FILE;
  createPrivate(file);
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // SQLite can return a handle even when opening fails; owning it before the check closes it when
  // fail throws.
  db_.reset(raw);
  if (rc != SQLITE_OK) fail(raw, "open");
  sessionWriterWait.install(raw);
  exec("PRAGMA journal_mode=WAL");
  // In WAL mode FULL syncs the log at each commit, so a committed revocation survives a power
  // loss.
  exec("PRAGMA synchronous=FULL");
  exec(
      "CREATE TABLE IF NOT EXISTS sessions (token_hash BLOB PRIMARY KEY, user_row_id TEXT NOT "
      "NULL, expires_at INTEGER NOT NULL) WITHOUT ROWID");
}

void SessionTable::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // Copied because the message is SQLite's memory and is freed before the throw.
    const std::string text = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    if (sqlite3_errcode(db_.get()) == SQLITE_FULL) {
      throw store::DiskFullError(std::string("Session table: ") + text);
    }
    throw store::StoreError(std::string("Session table: ") + text);
  }
}

bool SessionTable::passesQuickCheck() {
  // A sound file gives the single row "ok"; the argument 1 stops the check at the first problem.
  Statement check(db_.get(), "PRAGMA quick_check(1)");
  return check.step() && check.text(0) == "ok";
}

std::optional<StoredSession> SessionTable::find(const std::string& tokenHash) {
  Statement query(db_.get(),
                  "SELECT token_hash, user_row_id, expires_at FROM sessions WHERE token_hash = ?");
  query.bindBlob(1, tokenHash);
  // token_hash is the primary key, so there is at most one row. Expiry is left to the caller.
  if (!query.step()) return std::nullopt;
  return query.row();
}

std::vector<StoredSession> SessionTable::all() {
  Statement query(db_.get(), "SELECT token_hash, user_row_id, expires_at FROM sessions");
  std::vector<StoredSession> rows;
  while (query.step()) rows.push_back(query.row());
  return rows;
}

void SessionTable::replaceAll(const std::optional<StoredSession>& session) {
  // Takes the write lock at once instead of at the first change. It stands outside the try because
  // a failed BEGIN leaves nothing to roll back.
  exec("BEGIN IMMEDIATE");
  try {
    exec("DELETE FROM sessions");
    if (session) {
      Statement insert(
          db_.get(), "INSERT INTO sessions (token_hash, user_row_id, expires_at) VALUES (?, ?, ?)");
      insert.bindBlob(1, session->tokenHash);
      insert.bindText(2, session->userRowId);
      insert.bindInt(3, session->expiresAt);
      insert.step();
    }
    exec("COMMIT");
  } catch (...) {
    // Called directly, ignoring the result: SQLite may already have rolled back by itself, and
    // exec would then replace the original error with a new one.
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SessionTable::remove(const std::string& tokenHash) {
  Statement del(db_.get(), "DELETE FROM sessions WHERE token_hash = ?");
  del.bindBlob(1, tokenHash);
  del.step();
}

}  // namespace velmora::auth
