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
#include "core/store/write_lock.hpp"
#include "core/store/writer_wait.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

using ::testing::ElementsAre;

constexpr const char* kStamp = "2024-03-01T09:00:00.000Z";

StoredRecord record(std::string id, Json data = Json::object()) {
  return {std::move(id), std::move(data), kStamp, kStamp};
}

// A plain connection, as another process or a person with the sqlite3 tool would open one.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    sqlite3_busy_timeout(db_, 5000);
  }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;
  ~RawDatabase() { sqlite3_close(db_); }

  // The first column of each row, as text.
  std::vector<std::string> column(const char* sql) {
    std::vector<std::string> out;
    sqlite3_exec(
        db_, sql,
        [](void* rows, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(rows)->emplace_back(values[0] ? values[0] : "");
          return 0;
        },
        &out, nullptr);
    return out;
  }
  void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    sqlite3_free(error);
  }

 private:
  sqlite3* db_ = nullptr;
};

unsigned modeOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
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
  auto store = open();
  const Json data = {{"name", "Asha"}, {"total", 1.5}};
  store->put("customers", {"c1", data, kStamp, "2024-03-02T10:00:00.000Z"});

  EXPECT_EQ(modeOf(file()), 0600u);
  EXPECT_EQ(modeOf(folder_.path() / "velmora.db-wal"), 0600u);
  RawDatabase raw(file());
  EXPECT_THAT(raw.column("PRAGMA journal_mode"), ElementsAre("wal"));
  EXPECT_THAT(raw.column("SELECT table_name || '|' || id || '|' || data || '|' || createdAt || "
                         "'|' || updatedAt FROM records"),
              ElementsAre("customers|c1|" + util::toJson(data) + "|" + kStamp +
                          "|2024-03-02T10:00:00.000Z"));
  EXPECT_THAT(raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                         "sql LIKE '%(table_name%'"),
              ElementsAre("records_by_table"));
}

TEST_F(SqliteStoreTest, AnExistingFileReadableByOthersIsMadePrivate) {
  std::ofstream(file()).close();
  std::filesystem::permissions(file(), std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);
  open()->put("t", record("r"));
  EXPECT_EQ(modeOf(file()), 0600u);
}

// Large tables are read in slices on several threads; the order must still be UTF-16 order.
TEST_F(SqliteStoreTest, ListsALargeTableInRecordOrder) {
  auto store = open();
  setStore(store);
  std::vector<StoredRecord> expected;
  withWriteLock([&] {
    for (int i = 0; i < 5000; ++i) {
      // U+FF61 sorts after U+1F600 by UTF-16 code units but before it by UTF-8 bytes.
      auto r = record((i % 2 ? "\uFF61-" : "\U0001F600-") + std::to_string(i), {{"n", i}});
      store->put("big", r);
      expected.push_back(std::move(r));
    }
  });
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return compareRecords(a, b) < 0; });
  EXPECT_TRUE(store->all("big") == expected);  // too long to print
}

TEST_F(SqliteStoreTest, RecordsSurviveReopening) {
  open()->put("staff", record("s1", {{"name", "Ravi"}}));
  auto reopened = open();
  ASSERT_TRUE(reopened->get("staff", "s1").has_value());
  EXPECT_EQ(reopened->get("staff", "s1").value().data, Json({{"name", "Ravi"}}));
}

struct UnopenableCase {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path&)> prepare;  // answers folder
};

void PrintTo(const UnopenableCase& c, std::ostream* out) { *out << c.name; }

class UnopenableDatabaseTest : public ::testing::TestWithParam<UnopenableCase> {
 protected:
  void TearDown() override { setStore(nullptr); }
  testing::TempFolder folder_;
};

TEST_P(UnopenableDatabaseTest, EveryOperationFailsWithTheSameError) {
  auto store = openSqliteStore(GetParam().prepare(folder_.path()));
  ASSERT_TRUE(store->openError().has_value());
  const std::string reason = *store->openError();
  EXPECT_EQ(store->kind(), "sqlite");
  setStore(store);

  const std::vector<std::function<void()>> operations{
      [&] { store->all("t"); },
      [&] { store->all("t"); },  // the first failure is no different from later ones
      [&] { store->get("t", "a"); },
      [&] { store->put("t", record("a")); },
      [&] { store->remove("t", "a"); },
      [&] { store->tables(); },
      [&] { store->clearAll(); },
      [&] { withWriteLock([] {}); },
  };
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
                                                            std::ofstream(folder / "velmora.db")
                                                                << std::string(4096, 'x');
                                                            return folder;
                                                          }},
                                           UnopenableCase{"FolderIsAFile",
                                                          [](const std::filesystem::path& folder) {
                                                            std::ofstream(folder / "plain-file")
                                                                << "x";
                                                            return folder / "plain-file";
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, OtherThreadsReadOnlyCommittedRecordsWhileASequenceRuns) {
  auto store = open();
  setStore(store);
  store->put("t", record("old"));
  const auto readElsewhere = [&] {
    return std::async(std::launch::async,
                      [&] {
                        return std::make_pair(store->get("t", "new").has_value(),
                                              store->all("t").size());
                      })
        .get();
  };

  withWriteLock([&] {
    store->put("t", record("new"));
    EXPECT_TRUE(store->get("t", "new").has_value());
    EXPECT_EQ(readElsewhere(), std::make_pair(false, std::size_t{1}));
  });
  EXPECT_EQ(readElsewhere(), std::make_pair(true, std::size_t{2}));
}

TEST_F(SqliteStoreTest, ReadersOnSeveralThreadsSeeEachSequenceWholeOrNotAtAll) {
  auto store = open();
  setStore(store);
  std::atomic<bool> writing = true;
  const auto writePairs = [&] {
    for (int i = 0; i < 200; ++i) {
      withWriteLock([&] {
        store->put("pairs", record("p-" + std::to_string(i) + "-a"));
        store->put("pairs", record("p-" + std::to_string(i) + "-b"));
      });
    }
  };
  auto writer = std::async(std::launch::async, [&] {
    try {
      writePairs();
    } catch (...) {
      writing = false;  // readers stop also when the writer fails
      throw;
    }
    writing = false;
  });
  std::vector<std::future<int>> readers(4);
  for (auto& reader : readers) {
    reader = std::async(std::launch::async, [&] {
      int halfSeen = 0;
      do {
        if (store->all("pairs").size() % 2 != 0) ++halfSeen;
      } while (writing);
      return halfSeen;
    });
  }
  writer.get();
  for (auto& reader : readers) EXPECT_EQ(reader.get(), 0);
  EXPECT_EQ(store->all("pairs").size(), 400u);
}

TEST_F(SqliteStoreTest, ASequenceWaitsForAWriterOfAnotherProcess) {
  auto store = open();
  setStore(store);
  RawDatabase other(file());
  other.exec("BEGIN IMMEDIATE");

  auto sequence = std::async(std::launch::async,
                             [] { withWriteLock([] { getStore()->put("t", record("mine")); }); });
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
  auto sequence = std::async(std::launch::async,
                             [] { withWriteLock([] { getStore()->put("t", record("late")); }); });
  EXPECT_EQ(sequence.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  endWaitsForOtherWritersBy(std::chrono::steady_clock::now());
  // Far below the normal wait for another process; the other writer still holds the database.
  ASSERT_EQ(sequence.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_THROW(sequence.get(), StoreError);
  EXPECT_THROW(withWriteLock([] { getStore()->put("t", record("later")); }), StoreError);

  endWaitsForOtherWritersBy(std::nullopt);
  auto again = std::async(std::launch::async,
                          [] { withWriteLock([] { getStore()->put("t", record("again")); }); });
  EXPECT_EQ(again.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  other.exec("COMMIT");
  EXPECT_NO_THROW(again.get());
  EXPECT_FALSE(store->get("t", "late").has_value());
  EXPECT_TRUE(store->get("t", "again").has_value());
}

// A child writes sequences in a loop and reports each committed id; it is killed at a random
// moment. Every reported record must be there, and each sequence must be whole.
TEST(SqliteCrashTest, CommittedRecordsSurviveSigkill) {
  testing::TempFolder folder;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    try {
      auto store = openSqliteStore(folder.path());
      setStore(store);
      for (int i = 0;; ++i) {
        const std::string id = "r-" + std::to_string(i);
        withWriteLock([&] {
          store->put("visits", record(id, {{"n", i}, {"note", std::string(400, 'x')}}));
          store->put("_meta", record("visit-count", {{"count", i + 1}}));
        });
        const std::string line = id + "\n";
        if (::write(pipeFds[1], line.data(), line.size()) < 0) ::_exit(2);
      }
    } catch (...) {
      ::_exit(1);
    }
  }
  ::close(pipeFds[1]);
  const auto killChild = [&] {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  };

  std::mt19937 random(std::random_device{}());
  const auto killAfter = std::uniform_int_distribution<std::size_t>(1, 300)(random);
  std::set<std::string> reported;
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
    if (!killed && reported.size() >= killAfter) {
      killChild();  // the pipe then ends after the ids written before the kill
      killed = true;
    }
  }
  ::close(pipeFds[0]);
  if (!killed) killChild();
  ASSERT_TRUE(killed) << "the child stopped writing on its own";

  {
    RawDatabase raw(folder.path() / "velmora.db");
    EXPECT_THAT(raw.column("PRAGMA integrity_check"), ElementsAre("ok"));
  }
  auto store = openSqliteStore(folder.path());
  ASSERT_FALSE(store->openError().has_value());
  for (const auto& id : reported) EXPECT_TRUE(store->get("visits", id).has_value()) << id;
  const auto visits = store->all("visits");
  const auto count = store->get("_meta", "visit-count");
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count->data["count"].get<std::size_t>(), visits.size());
  EXPECT_GE(visits.size(), reported.size());
}

}  // namespace
}  // namespace velmora::store
