// One program per data folder: the lock a second start finds taken, and gets once the first
// program lets it go or ends.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/store/folder_lock.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing::TempFolder folder;
  const auto salon = folder.path() / "salon";
  auto first = FolderLock::acquire(salon);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::filesystem::exists(salon / FOLDER_LOCK_FILE));
  // Refused in this process too: each start opens the file afresh.
  EXPECT_FALSE(FolderLock::acquire(salon));
  // Another folder is another salon.
  EXPECT_TRUE(FolderLock::acquire(folder.path() / "other"));

  const FolderLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(FolderLock::acquire(salon)) << "a moved lock is still held";
}

// A later start reads who holds the folder: the desktop raises its window, the server has none.
TEST(FolderLock, TheHolderNamesItselfUntilTheNextOneDoes) {
  testing::TempFolder folder;
  {
    const auto server = FolderLock::acquire(folder.path(), SERVER_HOLDER);
    ASSERT_TRUE(server);
    EXPECT_EQ(FolderLock::holderOf(folder.path()), SERVER_HOLDER);
    EXPECT_FALSE(FolderLock::acquire(folder.path(), DESKTOP_HOLDER));
    EXPECT_EQ(FolderLock::holderOf(folder.path()), SERVER_HOLDER) << "a refused start wrote";
  }
  {
    const auto desktop = FolderLock::acquire(folder.path(), DESKTOP_HOLDER);
    EXPECT_EQ(FolderLock::holderOf(folder.path()), DESKTOP_HOLDER);
  }
  const auto unnamed = FolderLock::acquire(folder.path());
  EXPECT_EQ(FolderLock::holderOf(folder.path()), "");
  EXPECT_EQ(FolderLock::holderOf(folder.path() / "missing"), "");
}

TEST(FolderLock, ReleasedAndEndedHoldersLetTheFolderGo) {
  testing::TempFolder folder;
  auto held = FolderLock::acquire(folder.path());
  ASSERT_TRUE(held);
  held->release();
  auto again = FolderLock::acquire(folder.path());
  ASSERT_TRUE(again);
  again.reset();

  // A holder killed without a word: the kernel drops the lock with the process.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const auto lock = FolderLock::acquire(folder.path());
    const char said = lock ? 'y' : 'n';
    (void)::write(ready[1], &said, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(said, 'y');
  EXPECT_FALSE(FolderLock::acquire(folder.path()));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(FolderLock::acquire(folder.path()));
}

}  // namespace
}  // namespace velmora::store
