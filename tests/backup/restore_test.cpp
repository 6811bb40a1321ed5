/*
 * Restores small documents into a seeded store, once in memory and once in SQLite, and checks what
 * is left, what the caller is told and what a failure undoes. The fixture wraps the real store in
 * RefusingStore and installs it process-wide, so writes made by a restore pass through the wrapper
 * too. Tests build a document with restorableWith and ownerRecord, restore it and read the store
 * back; failure tests compare the contents before and after. The log test stands apart, since it
 * looks at SQLite's own file on disk.
 */
#include "core/backup/restore.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "backup_fixture.hpp"
#include "core/auth/session.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_open.hpp"
#include "core/store/legacy_import.hpp"
#include "core/store/row_limits.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

using testing::contentsOf;
using testing::record;
using testing::StoreContents;

// Both constants name one instant: 1738324800000 ms after the epoch is noon UTC on 31 January
// 2025. Change them together, because the clock is set from the number and the records are
// compared with the text.
constexpr std::int64_t kRestoreMs = 1738324800000;
const std::string kRestoreIso = "2025-01-31T12:00:00.000Z";

// Passes everything to the real store, refusing writes into one table on request.
class RefusingStore final : public store::RecordStore {
 public:
  explicit RefusingStore(std::shared_ptr<store::RecordStore> inner) : inner_(std::move(inner)) {}
  // Empty at first, which matches none of the tables used here, so nothing is refused. Only put
  // looks at it; reads and rollback still reach the real store, so a test can inspect the very
  // table it refused.
  std::string refusedTable;

  [[nodiscard]] std::string_view kind() const override { return inner_->kind(); }
  std::vector<store::StoredRecord> all(std::string_view t) override { return inner_->all(t); }
  std::optional<store::StoredRecord> get(std::string_view t, std::string_view id) override {
    return inner_->get(t, id);
  }
  void put(std::string_view t, const store::StoredRecord& r) override {
    if (t == refusedTable) throw store::StoreError("disk full");
    inner_->put(t, r);
  }
  void remove(std::string_view t, std::string_view id) override { inner_->remove(t, id); }
  std::vector<std::string> tables() override { return inner_->tables(); }
  void clearAll() override { inner_->clearAll(); }
  std::string tableVersion(std::string_view t) override { return inner_->tableVersion(t); }
  void beginWriteSequence() override { inner_->beginWriteSequence(); }
  void commitWriteSequence() override { inner_->commitWriteSequence(); }
  void rollbackWriteSequence() noexcept override { inner_->rollbackWriteSequence(); }

 private:
  std::shared_ptr<store::RecordStore> inner_;
};

std::shared_ptr<store::RecordStore> openStore(const std::string& kind,
                                              const std::filesystem::path& folder) {
  if (kind == "sqlite") return store::openSqliteStore(folder);
  return std::make_shared<store::MemoryStore>();
}

class RestoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    store_ = std::make_shared<RefusingStore>(openStore(GetParam(), folder_.path()));
    store::setStore(store_);
    auth::openSessionTable(folder_.path());
    // What this device holds before the restore.
    put("_meta", record("backup-settings", {{"password", "device"}}, "2024-05-01T00:00:00.000Z"));
    put("_meta", record("drive-token", {{"refreshToken", "device"}}));
    // Shares _meta with the two records above but belongs to the data, so a restore has to remove
    // it while they stay.
    put("_meta", record("bill-counter-2024", {{"next", 9}}));
    put("staff", record("st-1", {{"name", "Asha"}}));
    put("bills", record("bill-old", {{"total", 5}}));
    put("users", record("user-old", {{"role", "owner"}}));
  }
  void TearDown() override {
    auth::closeSessionTable();
    store::setStore(nullptr);
  }
  // Takes the write lock for each record, so it must not be called from inside withWriteLock or
  // another write sequence.
  void put(std::string_view table, const store::StoredRecord& r) {
    store::withWriteLock([&] { store_->put(table, r); });
  }

  // Declared before store_ and so destroyed after it, which keeps the folder in place until the
  // fixture has let go of the store.
  testing::TempFolder folder_;
  std::shared_ptr<RefusingStore> store_;
};

Json restorableWith(const Json& tables) {
  return Json{{"format", "velmora-backup"}, {"version", 1}, {"tables", tables}};
}

// A record like this in users is what makes a document restorable, as a file without an owner is
// refused. Its fixed dates differ from the restore's time, so a test can see them carried over.
Json ownerRecord(const char* id) {
  return {{"id", id},
          {"data", {{"role", "owner"}}},
          {"createdAt", "2025-01-01T00:00:00.000Z"},
          {"updatedAt", "2025-01-01T00:00:00.000Z"}};
}

TEST_P(RestoreTest, ReplacesEverythingButTheDeviceRecords) {
  const auto deviceSettings = store_->get("_meta", "backup-settings");
  const auto deviceToken = store_->get("_meta", "drive-token");
  // Here bill-1 has no dates, and bill-2 has a null createdAt with an empty updatedAt. An absent
  // or null date becomes the time of the restore, while empty text is a value and stays as it is.
  // The field "extra" is dropped.
  const Json doc = restorableWith({
      {"users", Json::array({ownerRecord("user-1")})},
      {"bills",
       Json::array({
           {{"id", "bill-1"}, {"data", {{"total", 10}}}, {"extra", 1}},
           {{"id", "bill-2"}, {"data", Json::object()}, {"createdAt", nullptr}, {"updatedAt", ""}},
       })},
      {"gallery_images", Json::array({{{"id", "img-1"},
                                       {"data", {{"url", "data:,"}}},
                                       {"createdAt", "2025-01-03T00:00:00.000Z"},
                                       {"updatedAt", "2025-01-04T00:00:00.000Z"}}})},
      {"_meta", Json::array({
                    {{"id", "bill-counter-2025"}, {"data", {{"next", 2}}}},
                    {{"id", "backup-settings"}, {"data", {{"password", "from file"}}}},
                    {{"id", "drive-token"}, {"data", {{"refreshToken", "from file"}}}},
                })},
  });

  util::ScopedFakeClock clock(kRestoreMs);
  const auto result = restoreBackupIf(doc, [](store::RecordStore&) { return true; });

  // The 3 for _meta is bill-counter-2025 plus the device's own two records, not the three the file
  // lists. The import marker is stored in that table as well but is not counted.
  EXPECT_EQ(result->counts, (std::vector<TableCount>{
                                {"users", 1}, {"bills", 2}, {"gallery_images", 1}, {"_meta", 3}}));
  EXPECT_TRUE(result->skipped.empty());
  // The file has no staff table, and a table it does not name is emptied, not left alone.
  EXPECT_TRUE(store_->all("staff").empty());
  EXPECT_EQ(store_->all("bills"), (std::vector<store::StoredRecord>{
                                      record("bill-1", {{"total", 10}}, kRestoreIso, kRestoreIso),
                                      record("bill-2", Json::object(), kRestoreIso, ""),
                                  }));
  EXPECT_EQ(store_->all("gallery_images").at(0).updatedAt, "2025-01-04T00:00:00.000Z");
  // The device keeps its own records exactly; the file's copies are never written.
  EXPECT_EQ(store_->get("_meta", "backup-settings"), deviceSettings);
  EXPECT_EQ(store_->get("_meta", "drive-token"), deviceToken);
  EXPECT_FALSE(store_->get("_meta", "bill-counter-2024"));
  EXPECT_TRUE(store_->get("_meta", "bill-counter-2025"));
}

TEST_P(RestoreTest, EmptyMetaListLeavesOnlyTheDeviceRecords) {
  const auto counts = restoreBackup(
      restorableWith({{"users", Json::array({ownerRecord("u")})}, {"_meta", Json::array()}}));
  // The list is empty, yet the count is 2, because the device's records are counted with their
  // table.
  EXPECT_EQ(counts.back(), (TableCount{"_meta", 2}));
  // The device's two records, and the marker that keeps the one-time import closed.
  EXPECT_EQ(store_->all("_meta").size(), 3u);
}

// The import takes writes without a session, so a file without its marker never reopens it.
TEST_P(RestoreTest, ARestoreClosesTheOneTimeImportForGood) {
  // The document has no _meta at all, so the marker checked below can only come from the restore
  // itself.
  restoreBackup(restorableWith({{"users", Json::array({ownerRecord("u")})}}));
  EXPECT_TRUE(store_->get("_meta", store::LEGACY_IMPORT_MARKER));
  EXPECT_EQ(store::importLegacyStorage({.feedback = R"([{"id":"fb-1"}])"}), 0u);
  EXPECT_FALSE(store_->get("feedback", "fb-1"));
}

TEST_P(RestoreTest, FailureLeavesTheStoreAsItWas) {
  const Json twoBills =
      Json::array({{{"id", "b"}, {"data", {{"n", 1}}}}, {{"id", "b"}, {"data", {{"n", 2}}}}});
  struct Case {
    const char* name;
    Json doc;
    std::string refusedTable;
    std::string expected;
  };
  // The cases fail at different stages: the count check after the writes, a write refused part
  // way, and the check of the document itself. In the first, both bills have the id "b", so the
  // second replaces the first and 1 row is found where 2 were listed. In the last, the device
  // still has an owner, user-old, but a restore would remove that account, so only the file's
  // users count.
  const std::vector<Case> cases = {
      {"duplicate ids",
       restorableWith({{"users", Json::array({ownerRecord("u")})}, {"bills", twoBills}}), "",
       "Restore check failed for bills: expected 2, found 1."},
      {"refused write",
       restorableWith({{"users", Json::array({ownerRecord("u")})},
                       {"bills", Json::array()},
                       {"staff", Json::array({{{"id", "s"}, {"data", Json::object()}}})}}),
       "staff", "disk full"},
      {"no owner", restorableWith({{"bills", twoBills}}), "",
       "The backup has no owner account, so nobody could sign in after restoring it."},
  };
  // Taken once before the loop, so a case that left something behind would also fail the cases
  // after it.
  const StoreContents before = contentsOf(*store_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_->refusedTable = c.refusedTable;
    try {
      restoreBackup(c.doc);
      ADD_FAILURE() << "restored";
    } catch (const std::exception& error) {
      EXPECT_EQ(error.what(), c.expected);
    }
    store_->refusedTable.clear();
    EXPECT_EQ(contentsOf(*store_), before);
  }
}

// With no tables there is no owner, so the document alone is enough to refuse it. A BackupError
// here shows that this check comes before the lock is asked for.
TEST_P(RestoreTest, RefusedDocumentTakesNoLock) {
  // Inside a write sequence, taking the lock again would fail loudly instead.
  store::withWriteLock(
      [] { EXPECT_THROW(restoreBackup(restorableWith(Json::object())), BackupError); });
}

TEST_P(RestoreTest, SessionsOfAccountsGoneAfterTheRestoreEnd) {
  const auto token = auth::startSession("user-old", false).token;
  restoreBackup(restorableWith({{"users", Json::array({ownerRecord("user-1")})}}));
  // The account coming back later does not revive its session.
  put("users", record("user-old", {{"role", "owner"}}));
  EXPECT_FALSE(auth::getCurrentSession(token));

  // This time the account is in the restored file, so its session carries on although the users
  // table was rewritten.
  const auto kept = auth::startSession("user-1", false).token;
  restoreBackup(restorableWith({{"users", Json::array({ownerRecord("user-1")})}}));
  EXPECT_TRUE(auth::getCurrentSession(kept));
}

TEST_P(RestoreTest, StoresOnlyRowsTheLocalApiWouldAccept) {
  // The text alone fills the limit, so the field name and quotes around it push the row over.
  const std::string tooLong(store::MAX_ROW_CHARS, 'x');
  const auto row = [](const std::string& id, Json data) {
    return Json{{"id", id}, {"data", std::move(data)}};
  };
  // Of the five customers only cust-1 passes: the others have a path as id, an empty id, an array
  // as data, and too much text. In settings, the id singleton passes and other does not.
  const Json doc = restorableWith({
      {"users", Json::array({ownerRecord("user-1")})},
      {"customers",
       Json::array({row("cust-1", {{"name", "Mira"}}), row("../../etc/passwd", Json::object()),
                    row("", Json::object()), row("cust-2", Json::array()),
                    row("cust-3", {{"note", tooLong}})})},
      {"settings",
       Json::array({row("singleton", {{"salonName", "Lunessa"}}), row("other", Json::object())})},
      {"sqlite_master", Json::array({row("x", Json::object())})},
      {"zz_unknown", Json::array({row("a", Json::object()), row("b", Json::object())})},
  });
  const auto result = restoreBackupIf(doc, [](store::RecordStore&) { return true; });
  EXPECT_EQ(result->counts,
            (std::vector<TableCount>{{"users", 1}, {"customers", 1}, {"settings", 1}}));
  // Rows left out are counted per table and do not fail the restore. An unknown table is skipped
  // whole, so zz_unknown counts 2 here and has no entry in counts.
  EXPECT_EQ(result->skipped,
            (std::vector<TableCount>{
                {"customers", 4}, {"settings", 1}, {"sqlite_master", 1}, {"zz_unknown", 2}}));
  EXPECT_EQ(store_->tables().size(), 4u);  // users, customers, settings and the device's _meta
  EXPECT_TRUE(store_->get("customers", "cust-1"));
}

TEST_P(RestoreTest, ACommittedRestoreSucceedsWhenTidyingFails) {
  const auto token = auth::startSession("user-old", true).token;
  // The session table goes bad after the commit: ending sessions then fails.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.path() / "sessions.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE sessions", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // Returning normally is the point: the records are committed by then, and an exception would
  // tell the caller that a finished restore had failed.
  const auto counts = restoreBackup(
      restorableWith({{"users", Json::array({ownerRecord("user-1")})},
                      {"bills", Json::array({{{"id", "bill-new"}, {"data", {{"total", 1}}}}})}}));
  EXPECT_EQ(counts.at(1), (TableCount{"bills", 1}));
  EXPECT_TRUE(store_->get("bills", "bill-new"));
  EXPECT_FALSE(store_->get("bills", "bill-old"));
  (void)token;
}

TEST_P(RestoreTest, RestoresAnOpenedFileAsTheDocument) {
  store::setDataFolder(folder_.path());
  const Json doc =
      restorableWith({{"users", Json::array({ownerRecord("user-1")})},
                      {"bills", Json::array({{{"id", "b-1"}, {"data", {{"n", 1}}}},
                                             {{"id", "b-2"}, {"data", {{"n", 2}}}}})},
                      {"zz_unknown", Json::array({{{"id", "z"}, {"data", Json::object()}}})}});
  const auto file = folder_.path() / "a.vlbackup";
  const Bytes bytes = encryptBackup(doc, "password-1");
  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before openBackupFile reads them.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const KeptFile opened = openBackupFile(file, "password-1");
  const auto admit = [](store::RecordStore&) { return true; };

  // A write refused part way, or a rows file that is no longer whole, leaves the store as it was.
  const StoreContents before = contentsOf(*store_);
  store_->refusedTable = "bills";
  EXPECT_THROW(restoreBackupFileIf(opened.file->path(), admit), store::StoreError);
  EXPECT_EQ(contentsOf(*store_), before);
  store_->refusedTable.clear();
  const auto whole = std::filesystem::file_size(opened.file->path());
  const auto cut = folder_.path() / "cut";
  std::filesystem::copy_file(opened.file->path(), cut);
  std::filesystem::resize_file(cut, whole - 3);
  EXPECT_THROW(restoreBackupFileIf(cut, admit), BackupError);
  EXPECT_EQ(contentsOf(*store_), before);

  // The same file restores fully after the refused attempt, so a failure does not use it up and a
  // caller may try again.
  const auto result = restoreBackupFileIf(opened.file->path(), admit);
  EXPECT_EQ(result->counts, (std::vector<TableCount>{{"users", 1}, {"bills", 2}}));
  EXPECT_EQ(result->skipped, (std::vector<TableCount>{{"zz_unknown", 1}}));
  EXPECT_EQ(store_->get("bills", "b-2")->data, (Json{{"n", 2}}));
  EXPECT_EQ(store_->get("users", "user-1")->createdAt, "2025-01-01T00:00:00.000Z");
}

// Either way the restore wrote thousands of rows into the log; none of them may stay on disk.
TEST(RestoreLog, TheWriteAheadLogIsEmptyAfterARestoreCommittedOrRolledBack) {
  struct Case {
    const char* name;
    bool duplicateLastBill;  // fails the restore's check after every row was written
  };
  for (const Case c : {Case{"committed", false}, Case{"rolled back", true}}) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    auto sqlite = store::openSqliteStore(folder.path());
    store::setStore(sqlite);
    Json bills = Json::array();
    for (int i = 0; i < 2000; ++i) {
      bills.push_back(
          {{"id", "bill-" + std::to_string(i)}, {"data", {{"note", std::string(500, 'n')}}}});
    }
    // With the copy there are 2001 rows to write but only 2000 to find, so the restore fails after
    // the rows went in. An earlier failure would put little into the log and prove nothing.
    if (c.duplicateLastBill) bills.push_back(bills.back());
    const Json doc = restorableWith({{"users", Json::array({ownerRecord("u")})}, {"bills", bills}});
    if (c.duplicateLastBill) {
      EXPECT_THROW(restoreBackup(doc), BackupError);
      EXPECT_TRUE(sqlite->tables().empty());
    } else {
      restoreBackup(doc);
    }
    // Measured while sqlite is still open, as SQLite normally deletes this file when the last
    // connection closes. file_size throws on a missing file, so the log must exist and be cut to 0
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "velmora.db-wal"), 0u);
    store::setStore(nullptr);
  }
}

// Each string is both the kind passed to openStore and the suffix of the test's name, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, RestoreTest, ::testing::Values("memory", "sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora::backup
