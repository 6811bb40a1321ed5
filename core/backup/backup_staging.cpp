#include "core/backup/backup_staging.hpp"

#include <sys/statvfs.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <system_error>

#include "core/backup/backup_format.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/record_store.hpp"
#include "core/util/random.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kCannotStage = "Could not save the backup file on this device.";
constexpr std::string_view kFolderName = "backup-staging";

std::mutex folderMutex;
std::filesystem::path madeFolder;  // the folder stagingFolder() last made

// A write that fails with no errno of its own (a close that flushed, say) on a disk with no
// room left for this user.
bool noRoomLeft() {
  try {
    struct statvfs disk {};
    return ::statvfs(store::dataFolder().c_str(), &disk) == 0 && disk.f_bavail == 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string cannotSaveSentence() {
  const int reason = errno;
  if (reason == ENOSPC || reason == EDQUOT || noRoomLeft()) {
    return std::string(store::DISK_FULL_SENTENCE);
  }
  return kCannotStage;
}

void emptyStagingFolder() {
  const std::filesystem::path folder = store::dataFolder() / kFolderName;
  std::lock_guard lock(folderMutex);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  madeFolder.clear();
}

std::filesystem::path stagingFolder() {
  const std::filesystem::path folder = store::dataFolder() / kFolderName;
  std::lock_guard lock(folderMutex);
  std::error_code ignored;
  if (madeFolder == folder && std::filesystem::is_directory(folder, ignored)) return folder;
  // Files of an earlier run hold plain backups that nobody will ask for again.
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
  madeFolder = folder;
  return folder;
}

std::shared_ptr<StagedFile> StagedFile::create(std::string_view kind) {
  std::filesystem::path path = stagingFolder() / util::randomId(kind);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw BackupError(cannotSaveSentence());
  std::error_code ignored;
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ignored);
  return std::shared_ptr<StagedFile>(new StagedFile(std::move(path)));
}

StagedFile::~StagedFile() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace velmora::backup
