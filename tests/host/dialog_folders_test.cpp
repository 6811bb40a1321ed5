/*
 * Checks in which folder a file dialog opens and how a page's file field becomes a chooser. The
 * folder tests work in a temporary tree with two standard folders and a pretend USB drive. A
 * folder remembered under the dialog's title is used while it still exists, and otherwise a first
 * folder that depends on what is being saved. Opening the folder list again on the same JSON file
 * plays a restart of the program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/webview/dialog_folders.hpp"
#include "host/webview/page_file_chooser.hpp"

namespace velmora::host::webview {
namespace {

namespace fs = std::filesystem;

class DialogFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() /
        ("velmora-dialogs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left: an old dialog_folders.json would count as
    // remembered answers and change the first folders.
    fs::remove_all(root_);
    for (const char* folder : {"Documents", "Downloads", "usb", "usb/backups"}) {
      fs::create_directories(root_ / folder);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  // Each call builds a new object on the same list file, so what it knows beyond the two first
  // folders can come from that file alone.
  DialogFolders open() const {
    return {root_ / "dialog_folders.json", {root_ / "Documents", root_ / "Downloads"}};
  }

  fs::path root_;
};

TEST_F(DialogFoldersTest, FirstDialogsOpenInDownloadsForBillsAndSpreadsheetsElseDocuments) {
  const auto folders = open();
  EXPECT_EQ(folders.startFor("Save bill PDF", "VL-2026-00001.pdf"), root_ / "Downloads");
  EXPECT_EQ(folders.startFor("Save revenue CSV", "revenue-report-2026-12-01-to-2026-12-16.csv"),
            root_ / "Downloads");
  EXPECT_EQ(folders.startFor("Save backup file", "velmora-backup-2026-12-16.vlbackup"),
            root_ / "Documents");
  EXPECT_EQ(folders.startFor("Save QR poster", "lunessa-booking-qr.png"), root_ / "Documents");
  EXPECT_EQ(folders.startFor("Choose a backup folder", ""), root_ / "Documents");
}

TEST_F(DialogFoldersTest, EachDialogReopensWhereItWasLastAnsweredAlsoAfterARestart) {
  {
    auto folders = open();
    // The last argument tells whether the path is itself the folder. With false the parent is
    // remembered, so usb/VL-1.pdf gives usb; with true usb/backups is kept whole.
    folders.remember("Save bill PDF", root_ / "usb" / "VL-1.pdf", false);
    folders.remember("Choose a backup folder", root_ / "usb" / "backups", true);
    EXPECT_EQ(folders.startFor("Save bill PDF", "VL-2.pdf"), root_ / "usb");
    // Another dialog keeps its own first folder.
    EXPECT_EQ(folders.startFor("Save backup file", "b.vlbackup"), root_ / "Documents");
  }
  const auto again = open();
  EXPECT_EQ(again.startFor("Save bill PDF", "VL-3.pdf"), root_ / "usb");
  EXPECT_EQ(again.startFor("Choose a backup folder", ""), root_ / "usb" / "backups");
}

TEST_F(DialogFoldersTest, AGoneFolderOrABrokenListFallsBackToTheFirstFolder) {
  {
    auto folders = open();
    folders.remember("Save bill PDF", root_ / "usb" / "backups" / "VL-1.pdf", false);
  }
  // The remembered usb/backups goes with its parent, so the dialog falls back to the first folder
  // for bills.
  fs::remove_all(root_ / "usb");
  EXPECT_EQ(open().startFor("Save bill PDF", "VL-2.pdf"), root_ / "Downloads");
  // The temporary stream is closed at the end of this statement, so the broken text is in the file
  // before open() reads it.
  std::ofstream(root_ / "dialog_folders.json") << "{not json";
  EXPECT_EQ(open().startFor("Save bill PDF", "VL-2.pdf"), root_ / "Downloads");
}

// The backup field offers its own pattern first and all files second. An empty accept list gives
// no filters, and the second argument allows several files and changes the title.
TEST(PageFileChooser, TitlesAndFiltersFollowTheFieldsAcceptList) {
  const auto backup = pageFileChooser({"application/octet-stream"}, false);
  EXPECT_EQ(backup.title, "Open backup file");
  EXPECT_EQ(backup.mode, FileChooser::Mode::OpenFile);
  ASSERT_EQ(backup.filters.size(), 2U);
  EXPECT_EQ(backup.filters[0].patterns, std::vector<std::string>{"*.vlbackup"});
  EXPECT_EQ(backup.filters[1].name, "All files");

  const auto picture = pageFileChooser({"image/*"}, false);
  EXPECT_EQ(picture.title, "Choose a picture");
  EXPECT_EQ(picture.filters.front().name, "Pictures");

  const auto other = pageFileChooser({}, true);
  EXPECT_EQ(other.title, "Open files");
  EXPECT_TRUE(other.multiple);
  EXPECT_TRUE(other.filters.empty());
}

}  // namespace
}  // namespace velmora::host::webview
