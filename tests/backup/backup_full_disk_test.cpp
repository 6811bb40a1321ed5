// Making and opening a backup when the disk of the data folder is full: the user reads that the
// disk is full, as for any other write, and nothing half-written is kept.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/backup_open.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/write_lock.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kDiskPassword = "Lunessa-2026";

// About a megabyte of salon data: more than the small disk below holds.
void fillSalon(store::RecordStore& records) {
  store::withWriteLock([&] {
    records.put("users", testing::record("user-1", {{"role", "owner"}, {"active", true}}));
    for (int i = 0; i < 400; ++i) {
      records.put("customers", testing::record("c" + std::to_string(i),
                                               {{"note", std::string(2'500, 'a' + (i % 26))}}));
    }
  });
}

TEST(BackupFullDisk, MakingAndOpeningABackupSayTheDiskIsFull) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk";
  testing::TempFolder outside;
  auto records = std::make_shared<store::MemoryStore>();
  store::setStore(records);
  fillSalon(*records);
  // The file to open is made while there is room, and kept off the small disk.
  store::setDataFolder(outside.path());
  const BackupFile made = buildBackupFile(kDiskPassword);
  const auto file = outside.path() / made.name;
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(made.bytes.data()),
             static_cast<std::streamsize>(made.bytes.size()));

  testing::TempFolder small;
  if (::mount("velmora-test", small.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    store::setStore(nullptr);
    GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
  }
  store::setDataFolder(small.path());
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"making", [] { (void)makeBackupFile(kDiskPassword); }},
      {"opening", [&] { (void)openBackupFile(file, kDiskPassword); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      ADD_FAILURE() << "the small disk held it";
    } catch (const BackupError& error) {
      EXPECT_EQ(error.what(), std::string(store::DISK_FULL_SENTENCE));
    }
    EXPECT_TRUE(std::filesystem::is_empty(stagingFolder()));
  }
  ::umount2(small.path().c_str(), MNT_DETACH);
  store::setStore(nullptr);
}

}  // namespace
}  // namespace velmora::backup
