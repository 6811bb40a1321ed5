#include "core/backup/backup_staging.hpp"

#include <fstream>
#include <mutex>
#include <system_error>

#include "core/backup/backup_format.hpp"
#include "core/store/data_folder.hpp"
#include "core/util/random.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kCannotStage = "Could not save the backup file on this device.";
constexpr std::string_view kFolderName = "backup-staging";

}  // namespace

std::filesystem::path stagingFolder() {
  static std::mutex mutex;
  static std::filesystem::path made;
  const std::filesystem::path folder = store::dataFolder() / kFolderName;
  std::lock_guard lock(mutex);
  std::error_code ignored;
  if (made == folder && std::filesystem::is_directory(folder, ignored)) return folder;
  // Files of an earlier run hold plain backups that nobody will ask for again.
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
  made = folder;
  return folder;
}

std::shared_ptr<StagedFile> StagedFile::create(std::string_view kind) {
  std::filesystem::path path = stagingFolder() / util::randomId(kind);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw BackupError(kCannotStage);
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
