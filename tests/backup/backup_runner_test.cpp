/*
 * Runs backups directly, below the routes, towards a folder, a file or Drive, and checks what
 * lands on disk and what the settings record. Manual runs report failure by throwing, while the
 * automatic run answers Done, Failed or Skipped and stores the error. Most of it rests on three
 * things set up first: a password, a granted folder and an installed write scope. The last test
 * uses a store that blocks a read, so that two automatic runs overlap at a known point.
 */
#include "core/backup/backup_runner.hpp"

#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/backup/backup_crypto.hpp"
#include "core/files/file_write_scope.hpp"
#include "settings_fixture.hpp"

namespace velmora::backup::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRunnerPassword = "Tulip-9921";
constexpr const char* kFileName = "salon-2025-06-10.vlbackup";

// Turns a run's outcome into text that can be compared. Only BackupError is caught; another
// exception escapes and fails the test.
std::string errorOf(BackupTarget target) {
  try {
    runBackup(target);
  } catch (const BackupError& error) {
    return error.what();
  }
  return "no error";
}

// A folder the folder dialog granted, and the scope installed as the desktop window does.
class BackupRunnerTest : public SettingsTest {
 protected:
  // The base fixture is set up first. The folder is granted before the scope is installed, so
  // tests start with folder backups allowed.
  void SetUp() override {
    SettingsTest::SetUp();
    fs::create_directories(granted_);
    scope_ = std::make_shared<files::FileWriteScope>(data_.path() / "granted_folders.json");
    ASSERT_TRUE(scope_->grantFolder(granted_));
    files::installFileWriteScope(scope_);
  }

  // Saves the settings a run depends on, always with a valid password, so a test that fails does
  // so for the reason it is about. Not to be confused with the SetUp that gtest calls.
  void setUp(BackupAutoMode mode, std::optional<std::string> folder,
             std::optional<std::string> lastBackupAt = std::nullopt) {
    BackupSettingsChange change;
    change.password = std::string(kRunnerPassword);
    change.autoMode = mode;
    change.folder = std::move(folder);
    change.lastBackupAt = std::move(lastBackupAt);
    saveBackupSettings(change);
  }

  std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
      found.push_back(entry.path().filename());
    return found;
  }

  // Reads the count from the decrypted backup, so it also proves that the file is complete and
  // opens with the password; a file that does not decrypt makes it throw.
  Json customersIn(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decryptBackup(bytes, kRunnerPassword)["counts"]["customers"];
  }

  TempFolder elsewhere_;  // never inside the data folder, which no grant may cover
  // Built from elsewhere_, which must therefore stay declared above it: members are initialised in
  // declaration order.
  fs::path granted_ = elsewhere_.path() / "Backups";
  std::shared_ptr<files::FileWriteScope> scope_;
};

TEST_F(BackupRunnerTest, NoPasswordFailsWhateverTheTarget) {
  for (const auto target : {BackupTarget::Drive, BackupTarget::Folder, BackupTarget::File}) {
    EXPECT_EQ(errorOf(target), "Set a backup password first.");
  }
  BackupSettingsChange change;
  change.password = std::string("short");  // saved directly, as an older page could have
  saveBackupSettings(change);
  EXPECT_EQ(errorOf(BackupTarget::File), "The backup password must be at least 6 characters.");
}

TEST_F(BackupRunnerTest, TheFolderTargetReplacesTheDaysFileAndRecordsTheFolderAsStored) {
  // The trailing slash is there to show that the label and the recorded target repeat the stored
  // text rather than a tidied path.
  const std::string stored = granted_.string() + "/";
  setUp(BackupAutoMode::Folder, stored);
  store_->put("customers", record("c1", Json{{"name", "Asha"}}));

  EXPECT_EQ(runBackup(BackupTarget::Folder).label, stored);
  EXPECT_EQ(filesIn(granted_), std::vector<fs::path>{kFileName});
  EXPECT_EQ(customersIn(granted_ / kFileName), 1);

  // A second run on the same day has the same file name, so it must replace the first file. The
  // customer count going from 1 to 2 tells the new content from the old.
  store_->put("customers", record("c2", Json{{"name", "Bina"}}));
  runBackup(BackupTarget::Folder);
  EXPECT_EQ(filesIn(granted_), std::vector<fs::path>{kFileName});  // no temporary file left
  EXPECT_EQ(customersIn(granted_ / kFileName), 2);

  const BackupSettings settings = loadBackupSettings();
  EXPECT_EQ(settings.lastBackupTarget, stored);
  EXPECT_TRUE(settings.lastBackupAt && settings.lastBackupAt->starts_with("2025-06-10T10:00"));
  EXPECT_FALSE(settings.lastError);
}

TEST_F(BackupRunnerTest, FolderRefusalsChangeNoSetting) {
  struct Case {
    const char* why;
    std::optional<std::string> folder;
    // False removes the write scope for the case, as when no desktop window is running.
    bool scope;
    std::string error;
  };
  const fs::path elsewhere = data_.path() / "Elsewhere";
  fs::create_directories(elsewhere);
  // The first three share one message, because without a folder or a scope there is nothing to
  // write through. Only a folder that was set but never granted gets the refusal naming the full
  // file path.
  const Case cases[] = {
      {"no folder", std::nullopt, true, "Choose a backup folder first."},
      {"empty folder", "", true, "Choose a backup folder first."},
      {"no desktop window", granted_.string(), false, "Choose a backup folder first."},
      {"never granted", elsewhere.string(), true,
       "The path is not allowed: " + (elsewhere / kFileName).string()},
  };
  for (const auto& c : cases) {
    // Saved anew for each case, so the check below compares against a known time: a refused run
    // must not move the last backup.
    setUp(BackupAutoMode::Folder, c.folder, "2025-06-01T00:00:00.000Z");
    files::installFileWriteScope(c.scope ? scope_ : nullptr);
    EXPECT_EQ(errorOf(BackupTarget::Folder), c.error) << c.why;
    EXPECT_EQ(loadBackupSettings().lastBackupAt, "2025-06-01T00:00:00.000Z") << c.why;
  }
  // The refusal comes before anything is written, including a temporary file.
  EXPECT_TRUE(filesIn(elsewhere).empty());
}

TEST_F(BackupRunnerTest, TheFileTargetAnswersTheFileAndRecordsOnlyWhenToldItWasSaved) {
  setUp(BackupAutoMode::Off, std::nullopt);
  const BackupRun run = runBackup(BackupTarget::File);
  EXPECT_EQ(run.label, "a file");
  ASSERT_TRUE(run.file);
  EXPECT_EQ(run.file->name, kFileName);
  // The run holds the made file, so it must stay in scope while the file is read.
  EXPECT_NO_THROW(customersIn(run.file->file->path()));
  EXPECT_FALSE(loadBackupSettings().lastBackupAt);

  // The caller reports the save separately; until then the run has left lastBackupAt empty.
  recordBackupSuccess(FILE_TARGET_LABEL);
  EXPECT_EQ(loadBackupSettings().lastBackupTarget, "a file");
  EXPECT_TRUE(loadBackupSettings().lastBackupAt);
}

TEST_F(BackupRunnerTest, AFailedAutomaticBackupIsRecordedAndTriedAgain) {
  setUp(BackupAutoMode::Drive, std::nullopt, "2025-06-08T09:00:00.000Z");
  // The second pass uses the same instant and must fail again instead of being skipped: a failure
  // leaves lastBackupAt alone, so the backup stays due.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(runAutoBackup(kStartMs), AutoBackupResult::Failed);
    const BackupSettings settings = loadBackupSettings();
    ASSERT_TRUE(settings.lastError);
    EXPECT_TRUE(settings.lastError->ends_with(": Google Drive is not connected."))
        << *settings.lastError;
    // Something must stand before the colon; the test asks only that this prefix is not empty.
    EXPECT_GT(settings.lastError->size(), std::string(": Google Drive is not connected.").size());
    EXPECT_EQ(settings.lastBackupAt, "2025-06-08T09:00:00.000Z");
    EXPECT_FALSE(settings.lastBackupTarget);
  }
}

TEST_F(BackupRunnerTest, ADoneAutomaticBackupClearsTheErrorAndPostponesTheNext) {
  setUp(BackupAutoMode::Folder, granted_.string());
  // Plants an old error, so that its absence later shows the successful run cleared it.
  BackupSettingsChange error;
  error.lastError = std::string("earlier: Choose a backup folder first.");
  saveBackupSettings(error);

  EXPECT_EQ(runAutoBackup(kStartMs), AutoBackupResult::Done);
  EXPECT_FALSE(loadBackupSettings().lastError);
  // One hour (3,600,000 ms) after a done backup is too soon, while two days (172,800,000 ms) is
  // past the one-day wait.
  EXPECT_EQ(runAutoBackup(kStartMs + 3'600'000), AutoBackupResult::Skipped);
  EXPECT_EQ(runAutoBackup(kStartMs + 2 * 86'400'000), AutoBackupResult::Done);
}

// Holds the first read of the settings until released.
class HeldStore final : public store::MemoryStore {
 public:
  std::optional<store::StoredRecord> get(std::string_view table, std::string_view id) override {
    // The exchange reads and clears the flag in one step, so only one caller is held and later
    // reads pass. The promises can be set only once, which this also guarantees.
    if (table == "_meta" && holding_.exchange(false)) {
      entered_.set_value();
      release_.get_future().wait();
    }
    return MemoryStore::get(table, id);
  }
  // Off at first, so filling the store is not held up; the test arms it just before the run.
  std::atomic<bool> holding_{false};
  std::promise<void> entered_;
  std::promise<void> release_;
};

TEST_F(BackupRunnerTest, AnAutomaticRunWhileAnotherGoesIsSkippedWithoutReading) {
  setUp(BackupAutoMode::Folder, granted_.string());
  auto held = std::make_shared<HeldStore>();
  // Copies the existing rows, because the run needs the settings saved above from the store that
  // replaces the old one.
  for (const auto& table : store_->tables()) {
    for (const auto& row : store_->all(table)) held->put(table, row);
  }
  store::setStore(held);

  held->holding_ = true;
  auto first = std::async(std::launch::async, [] { return runAutoBackup(kStartMs); });
  // Waits until the first run is inside its read of the settings, so the overlap does not depend
  // on thread timing.
  held->entered_.get_future().wait();
  EXPECT_EQ(runAutoBackup(kStartMs), AutoBackupResult::Skipped);
  // Without this the first run would wait forever, and so would the get below.
  held->release_.set_value();
  EXPECT_EQ(first.get(), AutoBackupResult::Done);
  // The flag is clear again afterwards, also after a run that throws.
  store::setStore(nullptr);
  // With no store the run throws, which also shows it got past the busy flag: a flag left set by
  // the first run would have given Skipped.
  EXPECT_THROW(runAutoBackup(kStartMs), store::StoreError);
  store::setStore(held);
  EXPECT_EQ(runAutoBackup(kStartMs), AutoBackupResult::Skipped);  // done a moment ago
}

}  // namespace
}  // namespace velmora::backup::testing
