#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/store/record_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::store {

// A failure SQLite reported, with its extended result code.
class SqliteError : public StoreError {
 public:
  SqliteError(const std::string& what, int code) : StoreError(what), code_(code) {}
  [[nodiscard]] int code() const { return code_; }

 private:
  int code_;
};

// The statements the record store runs; each connection prepares one of each on first use.
enum class Sql : std::size_t {
  all,
  get,
  put,
  remove,
  tables,
  clearAll,
  begin,
  commit,
  rollback,
  tableVersion,
  storeIdentity,
  highestBillNumber,
  truncateLog,
  beginRead,
  tableState,
  changedRecords,
  removedIds,
  placesFrom,
  markClearing,
  dropRemovals,
  raiseFloors,
  clearSavepoint,
  clearRelease,
  clearRollback,
  appointmentsAtSlot,
  count_,
};

// One prepared statement in use: binds text parameters (never SQL built from input), steps
// through rows, and resets itself when it goes out of scope so that no read stays open.
class StatementUse {
 public:
  StatementUse(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  ~StatementUse();

  StatementUse& bind(int index, std::string_view text);
  StatementUse& bind(int index, std::int64_t number);
  // True while a row is ready; throws StoreError when the step fails.
  bool step();
  // Runs a statement that answers no rows.
  void run();
  [[nodiscard]] std::string_view text(int column) const;
  [[nodiscard]] std::int64_t integer(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_;
};

// A connection to the record database with WAL, synchronous=FULL and a busy time-out.
class SqliteConnection {
 public:
  // A scanner reads whole tables through a memory map; a lookup connection reads a few pages
  // without one, since SQLite drops and remakes a connection's whole map after every outside write.
  enum class Role { writer, scanner, lookup };

  // The writer creates the file (mode 0600) and the schema; the others only read.
  // Throws StoreError with the reason when the database cannot be opened.
  SqliteConnection(const std::filesystem::path& file, Role role);
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  StatementUse use(Sql sql);
  // Whether SQLite's quick check finds the pages and their b-trees whole. Reads every page once;
  // throws SqliteError when a page cannot even be read.
  [[nodiscard]] bool passesQuickCheck();
  // False once SQLite has ended the transaction on its own (for example after a full disk).
  [[nodiscard]] bool inTransaction() const;
  // Frees the pages it keeps cached; they are read again when needed.
  void releaseCache();

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };

  void exec(const char* sql);
  // Brings a database of an older schema (or a new one) to the current schema.
  void migrate();
  int schemaVersion();
  std::string firstText(const char* sql);

  std::unique_ptr<sqlite3, Close> db_;
  std::array<std::unique_ptr<sqlite3_stmt, Finalize>, static_cast<std::size_t>(Sql::count_)>
      statements_;
};

}  // namespace velmora::store
