// What only the database store does: the file on disk, its failure rule, readers beside the
// writer, other writers, and surviving a killed process.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <set>
#include <string>

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/store/sqlite_store.hpp"
#include "core/store/table_changes.hpp"
#include "core/store/write_lock.hpp"
#include "core/store/writer_wait.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

using ::testing::ElementsAre;

// Records made with this stamp tie on their creation time, so their order in a listing is decided
// by the id alone.
constexpr const char* kSqliteStamp = "2024-03-01T09:00:00.000Z";

StoredRecord stampedRecord(std::string id, Json data = Json::object()) {
  return {std::move(id), std::move(data), kSqliteStamp, kSqliteStamp};
}

// A plain connection, as another process or a person with the sqlite3 tool would open one.
class RawDatabase {
 public:
  // sqlite3_open creates a missing file, which the test of the earlier schema relies on. The busy
  // timeout lets a statement wait up to five seconds for a lock of the store instead of failing at
  // once.
  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    sqlite3_busy_timeout(db_, 5000);
  }
  // A copy would close the same handle a second time.
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;
  ~RawDatabase() { sqlite3_close(db_); }

  // The first column of each row, as text.
  std::vector<std::string> column(const char* sql) {
    std::vector<std::string> out;
    // The callback has to be a plain function pointer and so cannot capture; the vector reaches it
    // through the void pointer. Returning 0 tells SQLite to go on with the next row.
    sqlite3_exec(
        db_, sql,
        [](void* rows, int, char** values, char**) {
          // SQL NULL arrives as a null pointer, from which no string may be built, so it becomes
          // an empty text.
          static_cast<std::vector<std::string>*>(rows)->emplace_back(values[0] ? values[0] : "");
          return 0;
        },
        &out, nullptr);
    return out;
  }
  void exec(const char* sql) {
    // SQLite allocates this message and the caller has to release it with sqlite3_free, which
    // accepts null when there was no error.
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    sqlite3_free(error);
  }

 private:
  sqlite3* db_ = nullptr;
};

std::vector<std::string> idsIn(const std::vector<StoredRecord>& records) {
  std::vector<std::string> ids;
  for (const auto& r : records) ids.push_back(r.id);
  return ids;
}

// Gives the permission bits without the file type. A file that cannot be examined gives 0, which
// never equals the expected 0600.
unsigned modeOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  // Each call makes a separate store on the same file, so a second one can play another process.
  // It is not registered: a test that uses withWriteLock or getStore must call setStore itself.
  std::shared_ptr<SqliteStore> open() {
    auto store = openSqliteStore(folder_.path());
    EXPECT_FALSE(store->openError().has_value()) << store->openError().value_or("");
    return store;
  }
  std::filesystem::path file() const { return folder_.path() / "velmora.db"; }
  void TearDown() override { setStore(nullptr); }

  testing::TempFolder folder_;
};

TEST_F(SqliteStoreTest, KeepsRecordsAsJsonTextInAPrivateWalFile) {
  // The store stays open during the checks because SQLite normally deletes the -wal file when the
  // last connection closes.
  auto store = open();
  const Json data = {{"name", "Asha"}, {"total", 1.5}};
  store->put("customers", {"c1", data, kSqliteStamp, "2024-03-02T10:00:00.000Z"});

  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_EQ(modeOf(folder_.path() / "velmora.db-wal"), 0600u);
  RawDatabase raw(file());
  // WAL mode is recorded in the database file, so a connection that never asked for it reports it
  // too.
  EXPECT_THAT(raw.column("PRAGMA journal_mode"), ElementsAre("wal"));
  // The columns are joined into one text because column() reads only the first of each row.
  EXPECT_THAT(raw.column("SELECT table_name || '|' || id || '|' || data || '|' || createdAt || "
                         "'|' || updatedAt FROM records"),
              ElementsAre("customers|c1|" + util::toJson(data) + "|" + kSqliteStamp +
                          "|2024-03-02T10:00:00.000Z"));
  // The index SQLite makes for a primary key has no SQL text and is therefore not matched by LIKE.
  EXPECT_THAT(raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                         "sql LIKE '%ON records (table_name%' ORDER BY name"),
              ElementsAre("records_by_change", "records_by_table"));
}

TEST_F(SqliteStoreTest, AnExistingFileReadableByOthersIsMadePrivate) {
  // SQLite takes an empty file for a new database, so opening succeeds and the mode is the only
  // thing to put right: 0604 must become 0600.
  std::ofstream(file()).close();
  std::filesystem::permissions(file(), std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);
  open()->put("t", stampedRecord("r"));
  EXPECT_EQ(modeOf(file()), 0600u);
}

// Large tables are read in slices on several threads; the order must still be UTF-16 order.
TEST_F(SqliteStoreTest, ListsALargeTableInRecordOrder) {
  auto store = open();
  setStore(store);
  std::vector<StoredRecord> expected;
  // One sequence around the loop makes the 5000 writes a single transaction instead of one for
  // each record.
  withWriteLock([&] {
    for (int i = 0; i < 5000; ++i) {
      // U+FF61 sorts after U+1F600 by UTF-16 code units but before it by UTF-8 bytes.
      auto r = stampedRecord((i % 2 ? "\uFF61-" : "\U0001F600-") + std::to_string(i), {{"n", i}});
      store->put("big", r);
      expected.push_back(std::move(r));
    }
  });
  // With equal stamps the ids decide. U+1F600 starts with the code unit D83D, below FF61, so the
  // even numbers come first. Comparing UTF-8 bytes, EF before F0, would put the odd ones first.
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return compareRecords(a, b) < 0; });
  EXPECT_TRUE(store->all("big") == expected);  // too long to print
}

TEST_F(SqliteStoreTest, RecordsSurviveReopening) {
  // The temporary store is released at the end of this statement, so the next one has to find the
  // record in the file.
  open()->put("staff", stampedRecord("s1", {{"name", "Ravi"}}));
  auto reopened = open();
  ASSERT_TRUE(reopened->get("staff", "s1").has_value());
  EXPECT_EQ(reopened->get("staff", "s1").value().data, Json({{"name", "Ravi"}}));
}

// Writes of another process, also one that knows nothing of the change columns, show in the
// changes: the triggers note them.
TEST_F(SqliteStoreTest, WritesOfAnotherProcessShowInTheChanges) {
  auto store = open();
  store->put("t", stampedRecord("mine"));
  store->put("t", stampedRecord("theirs-gone"));
  // The starting point is taken after both puts, so "mine" appears below only because of its later
  // update, and "theirs-gone" only as a removal.
  const std::string since = store->tableVersion("t");

  open()->put("t", {"theirs", {{"n", 1}}, "2024-03-01T10:00:00.000Z", kSqliteStamp});
  open()->remove("t", "theirs-gone");
  RawDatabase raw(file());
  // Names just the five original columns, as a program unaware of change numbers would; noting the
  // change is left to the triggers.
  raw.exec(
      "INSERT INTO records (table_name, id, data, createdAt, updatedAt) VALUES ('t', 'tool', "
      "'{\"by\":\"hand\"}', '2024-03-01T11:00:00.000Z', '2024-03-01T11:00:00.000Z')");
  raw.exec("UPDATE records SET data = '{\"n\":2}' WHERE table_name = 't' AND id = 'mine'");

  // The changed rows come in record order, by creation time 09:00, 10:00 and 11:00, not in the
  // order of the changes, in which "mine" was last.
  const auto changes = store->changesSince("t", since);
  ASSERT_TRUE(changes.has_value());
  std::vector<std::string> ids;
  for (const auto& row : changes->changed) ids.push_back(row.id + "=" + row.data);
  EXPECT_THAT(ids, ElementsAre(R"(mine={"n":2})", R"(theirs={"n":1})", R"(tool={"by":"hand"})"));
  EXPECT_THAT(changes->removed, ElementsAre("theirs-gone"));
  // The answer carries the version it leads up to, which a reader can pass as the starting point
  // of its next call.
  EXPECT_EQ(changes->version, store->tableVersion("t"));
}

TEST_F(SqliteStoreTest, KeptRemovalsStayBounded) {
  auto store = open();
  setStore(store);
  withWriteLock([&] {
    // Each round raises the table's version twice, once for the put and once for the removal, so
    // the loop makes twice as many versions as are kept.
    for (int i = 0; i < KEPT_REMOVAL_VERSIONS; ++i) {
      store->put("t", stampedRecord("r" + std::to_string(i)));
      store->remove("t", "r" + std::to_string(i));
    }
  });
  RawDatabase raw(file());
  const auto kept = raw.column("SELECT count(*) FROM removed_records");
  ASSERT_EQ(kept.size(), 1u);
  // Only every second version is a removal, so the kept range holds about half as many. Were the
  // constant 100, the 200 versions made here would leave at most 51 rows.
  EXPECT_LE(std::stoll(kept[0]), KEPT_REMOVAL_VERSIONS / 2 + 1);
  // Guards against a cleanup that meets the bound by dropping the removals altogether.
  EXPECT_GT(std::stoll(kept[0]), 0);
  store->clearAll();
  EXPECT_THAT(raw.column("SELECT count(*) FROM removed_records"), ElementsAre("0"));
}

// A file made before records had change numbers: the old schema, its triggers and rows.
TEST_F(SqliteStoreTest, ADatabaseOfTheEarlierSchemaIsUpgradedInPlace) {
  {
    // The block closes this connection before the store opens the file, so the upgrade meets no
    // other user of the database.
    RawDatabase old(file());
    old.exec(R"(
PRAGMA journal_mode = WAL;
CREATE TABLE records (table_name TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL,
  createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL, PRIMARY KEY (table_name, id));
CREATE INDEX records_by_table ON records (table_name, createdAt, id);
CREATE TABLE table_versions (table_name TEXT PRIMARY KEY, version INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE store_identity (id TEXT NOT NULL);
INSERT INTO store_identity (id) VALUES ('00112233aabbccdd');
CREATE TRIGGER records_inserted AFTER INSERT ON records BEGIN
  INSERT INTO table_versions (table_name, version) VALUES (NEW.table_name, 1)
    ON CONFLICT (table_name) DO UPDATE SET version = version + 1;
END;
CREATE TRIGGER records_updated AFTER UPDATE ON records BEGIN
  INSERT INTO table_versions (table_name, version) VALUES (NEW.table_name, 1)
    ON CONFLICT (table_name) DO UPDATE SET version = version + 1;
END;
CREATE TRIGGER records_deleted AFTER DELETE ON records BEGIN
  INSERT INTO table_versions (table_name, version) VALUES (OLD.table_name, 1)
    ON CONFLICT (table_name) DO UPDATE SET version = version + 1;
END;
INSERT INTO records VALUES ('t', 'a', '{"n":1}', '2024-03-01T09:00:00.000Z', 'x');
INSERT INTO records VALUES ('t', 'b', '{"n":2}', '2024-03-01T09:01:00.000Z', 'x');
INSERT INTO records VALUES ('t', 'gone', '{}', '2024-03-01T09:02:00.000Z', 'x');
DELETE FROM records WHERE id = 'gone';
)");
  }
  auto store = open();
  setStore(store);
  // A version is the identity of the store, a dash and the table's counter. Three inserts and one
  // delete under the old triggers brought the counter to 4, and the upgrade must neither reset nor
  // raise it.
  EXPECT_EQ(store->tableVersion("t"), "00112233aabbccdd-4");
  EXPECT_EQ(idsIn(store->all("t")), (std::vector<std::string>{"a", "b"}));
  // Removals of the old program were never noted: its versions read whole.
  EXPECT_FALSE(store->changesSince("t", "00112233aabbccdd-3").has_value());
  // Version 4 is where the upgrade took place, the earliest point from which changes can be
  // listed. It is also the current one, so the answer is present but empty, unlike the missing
  // answer for version 3.
  const auto none = store->changesSince("t", "00112233aabbccdd-4");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->changed.empty() && none->removed.empty());

  // The put raises the counter to 5 and the removal to 6, the version expected below.
  store->put("t", {"c", {{"n", 3}}, "2024-03-01T09:03:00.000Z", kSqliteStamp});
  store->remove("t", "a");
  const auto changes = store->changesSince("t", "00112233aabbccdd-4");
  ASSERT_TRUE(changes.has_value());
  ASSERT_EQ(changes->changed.size(), 1u);
  EXPECT_EQ(changes->changed[0].id, "c");
  EXPECT_THAT(changes->removed, ElementsAre("a"));
  EXPECT_EQ(changes->version, "00112233aabbccdd-6");
  // Opening it again leaves the upgraded file as it is.
  auto again = open();
  // Had the upgrade run again, it could have moved the counter or the point from which changes are
  // known; both must be as before.
  EXPECT_EQ(again->tableVersion("t"), "00112233aabbccdd-6");
  EXPECT_TRUE(again->changesSince("t", "00112233aabbccdd-4").has_value());
}

// prepare spoils the given folder and returns the path to open, which need not be that folder. The
// name becomes part of the test name, where GoogleTest allows only letters, digits and
// underscores.
struct UnopenableCase {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path&)> prepare;  // answers folder
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const UnopenableCase& c, std::ostream* out) { *out << c.name; }

class UnopenableDatabaseTest : public ::testing::TestWithParam<UnopenableCase> {
 protected:
  void TearDown() override { setStore(nullptr); }
  testing::TempFolder folder_;
};

TEST_P(UnopenableDatabaseTest, EveryOperationFailsWithTheSameError) {
  // Opening does not throw. It returns a store that carries the error, and the operations are what
  // fail.
  auto store = openSqliteStore(GetParam().prepare(folder_.path()));
  ASSERT_TRUE(store->openError().has_value());
  const std::string reason = *store->openError();
  EXPECT_EQ(store->kind(), "sqlite");
  // withWriteLock works on the registered store, so the last operation needs this one in place.
  setStore(store);

  const std::vector<std::function<void()>> operations{
      [&] { store->all("t"); },
      [&] { store->all("t"); },  // the first failure is no different from later ones
      [&] { store->get("t", "a"); },
      [&] { store->put("t", stampedRecord("a")); },
      [&] { store->remove("t", "a"); },
      [&] { store->tables(); },
      [&] { store->clearAll(); },
      [&] { withWriteLock([] {}); },
  };
  // The reason must stay word for word the same across repeated calls and different operations. An
  // exception of another type is not caught here and fails the test.
  for (const auto& operation : operations) {
    try {
      operation();
      ADD_FAILURE() << "an operation succeeded";
    } catch (const StoreError& error) {
      EXPECT_EQ(error.what(), reason);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenableDatabaseTest,
                         ::testing::Values(UnopenableCase{"NotADatabase",
                                                          [](const std::filesystem::path& folder) {
                                                            // 4096 letters are enough to be read as a header,
                                                            // and they do not match the one SQLite expects. The
                                                            // stream is a temporary, so the text is on disk
                                                            // before the folder is opened.
                                                            std::ofstream(folder / "velmora.db")
                                                                << std::string(4096, 'x');
                                                            return folder;
                                                          }},
                                           UnopenableCase{"FolderIsAFile",
                                                          [](const std::filesystem::path& folder) {
                                                            // Nothing can be created beneath a regular file, so
                                                            // here the database file cannot even be made.
                                                            std::ofstream(folder / "plain-file")
                                                                << "x";
                                                            return folder / "plain-file";
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, OtherThreadsReadOnlyCommittedRecordsWhileASequenceRuns) {
  auto store = open();
  setStore(store);
  store->put("t", stampedRecord("old"));
  // std::launch::async guarantees a different thread, and get() waits for it. Called inside a
  // sequence, the read therefore takes place while that sequence is still open, and would hang if
  // readers had to wait for the write lock.
  const auto readElsewhere = [&] {
    return std::async(std::launch::async,
                      [&] {
                        return std::make_pair(store->get("t", "new").has_value(),
                                              store->all("t").size());
                      })
        .get();
  };

  withWriteLock([&] {
    store->put("t", stampedRecord("new"));
    // The writing thread sees its own uncommitted record, while the other thread still finds one
    // record, "old".
    EXPECT_TRUE(store->get("t", "new").has_value());
    EXPECT_EQ(readElsewhere(), std::make_pair(false, std::size_t{1}));
  });
  EXPECT_EQ(readElsewhere(), std::make_pair(true, std::size_t{2}));
}

TEST_F(SqliteStoreTest, ReadersOnSeveralThreadsSeeEachSequenceWholeOrNotAtAll) {
  auto store = open();
  setStore(store);
  // Declared before the futures that use it, so it outlives their threads: the destructor of such
  // a future waits for its thread.
  std::atomic<bool> writing = true;
  const auto writePairs = [&] {
    for (int i = 0; i < 200; ++i) {
      withWriteLock([&] {
        store->put("pairs", stampedRecord("p-" + std::to_string(i) + "-a"));
        store->put("pairs", stampedRecord("p-" + std::to_string(i) + "-b"));
      });
    }
  };
  auto writer = std::async(std::launch::async, [&] {
    try {
      writePairs();
    } catch (...) {
      // Without this the readers would loop for ever, and the test would hang on their futures
      // instead of reporting the error.
      writing = false;  // readers stop also when the writer fails
      throw;
    }
    writing = false;
  });
  std::vector<std::future<int>> readers(4);
  for (auto& reader : readers) {
    reader = std::async(std::launch::async, [&] {
      int halfSeen = 0;
      // The condition comes last, so a reader that starts after the writer has finished still
      // checks the table once.
      do {
        // Records are committed in pairs, so an odd count means that half a sequence was visible.
        if (store->all("pairs").size() % 2 != 0) ++halfSeen;
      } while (writing);
      return halfSeen;
    });
  }
  // get() rethrows a failure of the writer, which would otherwise go unnoticed.
  writer.get();
  for (auto& reader : readers) EXPECT_EQ(reader.get(), 0);
  EXPECT_EQ(store->all("pairs").size(), 400u);
}

TEST_F(SqliteStoreTest, ASequenceWaitsForAWriterOfAnotherProcess) {
  auto store = open();
  setStore(store);
  RawDatabase other(file());
  // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first write.
  other.exec("BEGIN IMMEDIATE");

  // Runs on its own thread because this one has to stay free to commit and so end the wait.
  auto sequence = std::async(std::launch::async, [] {
    withWriteLock([] { getStore()->put("t", stampedRecord("mine")); });
  });
  // It cannot finish while the other writer holds the database, and must not fail either.
  EXPECT_EQ(sequence.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  other.exec("COMMIT");
  EXPECT_NO_THROW(sequence.get());
  EXPECT_TRUE(store->get("t", "mine").has_value());
}

// While the program closes, a waiting sequence gives up instead of holding the exit, and keeps
// nothing; a later sequence then gives up at once, until the normal wait is back.
TEST_F(SqliteStoreTest, ASequenceWaitingAtTheCloseGivesUp) {
  auto store = open();
  setStore(store);
  RawDatabase other(file());
  other.exec("BEGIN IMMEDIATE");
  auto sequence = std::async(std::launch::async, [] {
    withWriteLock([] { getStore()->put("t", stampedRecord("late")); });
  });
  EXPECT_EQ(sequence.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The deadline also applies to a sequence that is already waiting, not only to those that start
  // later.
  endWaitsForOtherWritersBy(std::chrono::steady_clock::now());
  // Far below the normal wait for another process; the other writer still holds the database.
  ASSERT_EQ(sequence.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_THROW(sequence.get(), StoreError);
  // Runs on this thread, which nobody could release if it waited: the other writer commits only
  // further down.
  EXPECT_THROW(withWriteLock([] { getStore()->put("t", stampedRecord("later")); }), StoreError);

  // The deadline is process-wide, so leaving it set would also make sequences of later tests give
  // up early.
  endWaitsForOtherWritersBy(std::nullopt);
  auto again = std::async(std::launch::async, [] {
    withWriteLock([] { getStore()->put("t", stampedRecord("again")); });
  });
  // Still waiting after 200 ms shows that the normal wait is back, since with the old deadline
  // this would have failed by now.
  EXPECT_EQ(again.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  other.exec("COMMIT");
  EXPECT_NO_THROW(again.get());
  // The lock became free after "late" had given up, so this shows that its write was dropped and
  // not merely postponed.
  EXPECT_FALSE(store->get("t", "late").has_value());
  EXPECT_TRUE(store->get("t", "again").has_value());
}

// A child writes sequences in a loop and reports each committed id; it is killed at a random
// moment. Every reported record must be there, and each sequence must be whole.
TEST(SqliteCrashTest, CommittedRecordsSurviveSigkill) {
  testing::TempFolder folder;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // Forks before any store is open, because an SQLite connection must not be carried over into a
  // child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // The child must never return into the test runner. It leaves through _exit, which also skips
    // destructors, so the folder object it inherited does not run its cleanup there.
    try {
      auto store = openSqliteStore(folder.path());
      setStore(store);
      for (int i = 0;; ++i) {
        const std::string id = "r-" + std::to_string(i);
        // The record and the count belong to one sequence, so after the kill they must agree; a
        // count without its record would reveal a torn write.
        withWriteLock([&] {
          store->put("visits", stampedRecord(id, {{"n", i}, {"note", std::string(400, 'x')}}));
          store->put("_meta", stampedRecord("visit-count", {{"count", i + 1}}));
        });
        const std::string line = id + "\n";
        // Reports the id only after withWriteLock has returned, so whatever the parent reads was
        // committed before.
        if (::write(pipeFds[1], line.data(), line.size()) < 0) ::_exit(2);
      }
    } catch (...) {
      ::_exit(1);
    }
  }
  ::close(pipeFds[1]);
  // The parent has closed its writing end by now; otherwise the read loop would never see the end
  // of the pipe. waitpid makes sure the child is gone, and its locks with it, before the file is
  // opened again.
  const auto killChild = [&] {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  };

  std::mt19937 random(std::random_device{}());
  const auto killAfter = std::uniform_int_distribution<std::size_t>(1, 300)(random);
  std::set<std::string> reported;
  // A read may stop in the middle of a line: after "r-1\nr-" the id r-1 is taken and "r-" waits
  // here for the next read.
  std::string pending;
  char buffer[4096];
  bool killed = false;
  for (;;) {
    const auto n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      reported.insert(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    // Kills once, after a random number of ids, and then reads on, since ids still in the pipe
    // were committed as well and have to be checked.
    if (!killed && reported.size() >= killAfter) {
      killChild();  // the pipe then ends after the ids written before the kill
      killed = true;
    }
  }
  ::close(pipeFds[0]);
  // Reached when the pipe ended before the kill. The child has then stopped by itself but must
  // still be collected, before the assertion leaves the test.
  if (!killed) killChild();
  ASSERT_TRUE(killed) << "the child stopped writing on its own";

  {
    // A connection of its own checks the file before the store touches it; it is closed at the end
    // of the block. integrity_check answers a single row "ok" when it finds no damage.
    RawDatabase raw(folder.path() / "velmora.db");
    EXPECT_THAT(raw.column("PRAGMA integrity_check"), ElementsAre("ok"));
  }
  auto store = openSqliteStore(folder.path());
  ASSERT_FALSE(store->openError().has_value());
  for (const auto& id : reported) EXPECT_TRUE(store->get("visits", id).has_value()) << id;
  const auto visits = store->all("visits");
  const auto count = store->get("_meta", "visit-count");
  ASSERT_TRUE(count.has_value());
  // The child numbers from 0 and stores i + 1, so with r-0 to r-41 committed the count must be 42.
  EXPECT_EQ(count->data["count"].get<std::size_t>(), visits.size());
  // There may be more records than reports, because the kill can fall between the commit of a
  // sequence and the write to the pipe.
  EXPECT_GE(visits.size(), reported.size());
}

}  // namespace
}  // namespace velmora::store
