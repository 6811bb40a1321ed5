/*
 * Checks which paths a FileWriteScope lets the program write to, and how it writes them. The
 * fixture lays out a fresh folder tree for each of its tests, which then grant folders or single
 * files and look at the answer of admits() or at whether writeFile() throws ScopeError. Folder
 * grants are kept in a list file, so a second scope built over the same list plays the part of a
 * restarted program. The rule for backup file names is also tested by itself, without touching the
 * disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files/file_write_scope.hpp"
#include "core/util/json.hpp"

namespace velmora::files {
namespace {

namespace fs = std::filesystem;

// Returns a view that owns nothing, so the text must outlive the call that uses it. The string
// literals passed here do.
std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// The name the program gives the day's backup in a granted folder.
constexpr const char* kDayFile = "salon-2026-12-17.vlbackup";

// A file that can't be opened reads as an empty string, so a missing file shows up as a mismatch
// in the comparison.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A data folder with its list file, a folder the dialog returned and one it never did.
class FileWriteScopeTest : public testing::Test {
 protected:
  // Clears what an aborted run with the same process id may have left. The list file is not
  // created, so a scope starts without any grants.
  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(granted_ / "sub");
    fs::create_directories(other_);
    fs::create_directories(data_);
    std::ofstream(other_ / "secret.txt") << "keep";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Must be declared before the paths below, which are built from it in declaration order. The
  // process id keeps test programs running at the same time out of each other's folders.
  fs::path root_ = fs::path(testing::TempDir()) / ("velmora-scope-" + std::to_string(::getpid()));
  fs::path granted_ = root_ / "backups";
  fs::path other_ = root_ / "other";
  fs::path data_ = root_ / "data";
  fs::path list_ = data_ / "granted_folders.json";
};

TEST_F(FileWriteScopeTest, FilesDirectlyInsideAGrantedFolderOnly) {
  FileWriteScope scope(list_);
  // Granted with doubled slashes at the end, yet the plain paths below must still match the
  // folder.
  ASSERT_TRUE(scope.grantFolder(granted_.string() + "//"));
  // A "." in the path is harmless and admitted, while ".." is refused wherever it leads. The
  // folder itself is refused in each spelling, as it is no file.
  const std::pair<fs::path, bool> cases[] = {
      {granted_ / kDayFile, true},
      {granted_ / "." / kDayFile, true},
      {granted_ / "sub" / kDayFile, false},
      {granted_ / ".." / "other" / "secret.txt", false},
      // Only the names the program makes there: never a shell's start-up file, nor any other.
      {granted_ / ".bashrc", false},
      {granted_ / ".profile", false},
      {granted_ / "salon.vlbackup", false},
      {granted_ / "notes.txt", false},
      {granted_ / "sub" / ".." / kDayFile, false},  // lands inside, still refused
      {other_ / "secret.txt", false},
      {granted_, false},
      {fs::path(granted_.string() + "/"), false},
      {granted_ / ".", false},
      {"backups/salon.vlbackup", false},
      {"/", false},
  };
  for (const auto& [path, admitted] : cases) {
    EXPECT_EQ(scope.admits(path), admitted) << path;
  }
}

TEST(DayBackupName, OnlyTheNamesTheProgramMakes) {
  // The date is the last ten characters before the suffix, so "glow-studio-2-2026-01-05" splits
  // into "glow-studio-2" and 2026-01-05. What comes before the date can't be empty, start with a
  // hyphen or hold two in a row.
  const std::pair<std::string_view, bool> cases[] = {
      {"salon-2026-12-17.vlbackup", true},
      {"glow-studio-2-2026-01-05.vlbackup", true},
      {"-2026-12-17.vlbackup", false},
      {"salon--x-2026-12-17.vlbackup", false},
      {"-salon-2026-12-17.vlbackup", false},
      {"Salon-2026-12-17.vlbackup", false},
      {"salon-2026-12-1x.vlbackup", false},
      {"salon-2026-12-17.vlbackup.sh", false},
      {"salon_2026-12-17.vlbackup", false},
      {".bashrc", false},
      {".salon-2026-12-17.vlbackup", false},
      {"salon.vlbackup", false},
      {".vlbackup", false},
  };
  for (const auto& [name, made] : cases) EXPECT_EQ(isDayBackupName(name), made) << name;
}

TEST_F(FileWriteScopeTest, WritesReplaceThroughATemporaryFile) {
  FileWriteScope scope(list_);
  scope.grantFolder(granted_);
  const auto target = granted_ / kDayFile;
  scope.writeFile(target, bytes("first"));
  struct stat before {};
  ::stat(target.c_str(), &before);
  scope.writeFile(target, bytes("second, longer"));
  struct stat after {};
  ::stat(target.c_str(), &after);
  EXPECT_EQ(read(target), "second, longer");
  EXPECT_NE(before.st_ino, after.st_ino);  // renamed into place, not written over
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(granted_)) ++entries;
  EXPECT_EQ(entries, 2u);  // the file and "sub": no temporary file is left
}

TEST_F(FileWriteScopeTest, NoSymbolicLinkIsFollowed) {
  FileWriteScope scope(list_);
  scope.grantFolder(granted_);
  fs::create_symlink(other_ / "secret.txt", granted_ / "link.vlbackup");
  fs::create_directory_symlink(other_, granted_ / "elsewhere");
  EXPECT_THROW(scope.writeFile(granted_ / "link.vlbackup", bytes("x")), ScopeError);
  EXPECT_THROW(scope.writeFile(granted_ / "elsewhere" / "secret.txt", bytes("x")), ScopeError);
  EXPECT_THROW(scope.writeFile(granted_ / "sub", bytes("x")), ScopeError);
  // A throw alone would not show that nothing was written first, so the link's target and the link
  // itself are both checked.
  EXPECT_EQ(read(other_ / "secret.txt"), "keep");
  EXPECT_TRUE(fs::is_symlink(granted_ / "link.vlbackup"));
}

TEST_F(FileWriteScopeTest, SavedFilesHoldForThisRunAndFoldersForEveryRun) {
  const auto chosen = other_ / "bill.pdf";
  {
    FileWriteScope scope(list_);
    EXPECT_THROW(scope.writeFile(chosen, bytes("pdf")), ScopeError);
    // A single file is granted by its exact path, so it needs no backup name. The grant is not
    // used up by the first write, and it does not extend to other files in the same folder.
    scope.grantFile(chosen);
    scope.writeFile(chosen, bytes("pdf"));
    scope.writeFile(chosen, bytes("pdf again"));
    EXPECT_EQ(read(chosen), "pdf again");
    EXPECT_FALSE(scope.admits(other_ / "secret.txt"));
    scope.grantFolder(granted_);
  }
  FileWriteScope restarted(list_);
  EXPECT_FALSE(restarted.admits(chosen));
  EXPECT_TRUE(restarted.admits(granted_ / kDayFile));
  EXPECT_EQ(restarted.grantedFolders(), std::vector<fs::path>{granted_});
}

TEST_F(FileWriteScopeTest, UnreadableListCountsAsEmpty) {
  // The closing bracket is missing, so the whole list is dropped, the valid folder included. The
  // temporary stream closes at the end of the statement, which puts the text on disk before the
  // scope reads it.
  std::ofstream(list_) << "[\"" << granted_.string() << "\", 7, \"relative/x\"";
  EXPECT_TRUE(FileWriteScope(list_).grantedFolders().empty());
  // Now the JSON is whole, and bad entries are skipped one by one: a number, a relative path and a
  // path with "..".
  std::ofstream(list_) << "[\"" << granted_.string() << "\", 7, \"relative/x\", \"/a/../b\"]";
  EXPECT_EQ(FileWriteScope(list_).grantedFolders(), std::vector<fs::path>{granted_});
  EXPECT_TRUE(FileWriteScope(data_ / "missing.json").grantedFolders().empty());
}

// The database and the device key live there: no folder grant may reach them.
TEST_F(FileWriteScopeTest, TheDataFolderIsNeverGranted) {
  fs::create_directories(data_ / "logs");
  fs::create_directory_symlink(data_, root_ / "data-link");
  fs::create_directory_symlink(data_ / "logs", granted_ / "logs-link");
  const std::pair<fs::path, bool> cases[] = {
      {data_, false},
      {fs::path(data_.string() + "/"), false},
      {data_ / "logs", false},
      {data_ / "." / "logs", false},
      {root_ / "data-link", false},
      {granted_ / "logs-link", false},
      {root_ / "database", true},  // a name that only begins like it
      {granted_, true},
  };
  FileWriteScope scope(list_);
  for (const auto& [folder, granted] : cases) {
    // Creates the "database" folder, which the fixture doesn't make, so that a refusal can't come
    // from a missing folder.
    fs::create_directories(folder);
    EXPECT_EQ(scope.grantFolder(folder), granted) << folder;
    // A name the program makes in a granted folder, so only the folder decides.
    EXPECT_EQ(scope.admits(folder / kDayFile), granted) << folder;
  }
  // Folders are listed in the order they were granted, not by name: "database" stands before
  // "backups".
  EXPECT_EQ(scope.grantedFolders(), (std::vector<fs::path>{root_ / "database", granted_}));

  // A list that names the data folder anyway (written by hand, or before) grants nothing there.
  std::ofstream(list_) << util::toJson(Json::array({data_.string(), granted_.string()}));
  const FileWriteScope restarted(list_);
  EXPECT_EQ(restarted.grantedFolders(), std::vector<fs::path>{granted_});
  EXPECT_THROW(restarted.writeFile(data_ / "velmora.db", bytes("x")), ScopeError);
  EXPECT_THROW(restarted.writeFile(data_ / kDayFile, bytes("x")), ScopeError);

  // A granted folder that turns into a link to the data folder admits nothing from then on.
  fs::remove_all(root_ / "database");
  fs::create_directory_symlink(data_, root_ / "database");
  // The first scope still holds its grant for this folder, so the path has to be resolved again at
  // each check, not just when granted.
  EXPECT_FALSE(scope.admits(root_ / "database" / kDayFile));
}

TEST_F(FileWriteScopeTest, AGrantThatCannotBeSavedStillHolds) {
  FileWriteScope scope(data_ / "not-a-folder" / "granted_folders.json");
  std::ofstream(data_ / "not-a-folder") << "a file where the folder should be";
  // The list's parent is a plain file, so saving fails and the result is false, the same answer as
  // for a refused folder. admits() tells the two apart.
  EXPECT_FALSE(scope.grantFolder(granted_));
  EXPECT_TRUE(scope.admits(granted_ / kDayFile));
}

}  // namespace
}  // namespace velmora::files
