/*
 * Makes a backup, hands it to its target and lets other threads see how far it is. runBackup makes
 * the file, then uploads it, writes it to the folder or returns it, and records success only for
 * the first two. runAutoBackup puts a due check in front of it and turns its refusals into a saved
 * error. The list of running stages and the flag for the automatic check are shared by the whole
 * process; destructors undo both, so a run that throws leaves neither behind.
 */
#include "core/backup/backup_runner.hpp"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/backup/backup_schedule_rule.hpp"
#include "core/backup/backup_settings.hpp"
#include "core/backup/drive_target.hpp"
#include "core/files/file_write_scope.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kNoPasswordSet = "Set a backup password first.";

// Runs still going, oldest first.
struct RunningStage {
  std::uint64_t id;
  BackupProgress progress;
};
// Guards runningStages and nextRunId, which worker threads read and change at the same time.
std::mutex progressMutex;
std::vector<RunningStage> runningStages;
std::uint64_t nextRunId = 0;

// Shows one run's stage while it lives.
class StageReport {
 public:
  explicit StageReport(BackupTarget target) {
    std::lock_guard lock(progressMutex);
    id_ = ++nextRunId;
    // New runs go to the end, which is what lets currentBackupProgress take the last entry as the
    // latest.
    runningStages.push_back({id_, {target, BackupStage::Encrypting}});
  }
  // A copy would share the id, and the first of the two to be destroyed would remove the entry of
  // a run still going.
  StageReport(const StageReport&) = delete;
  StageReport& operator=(const StageReport&) = delete;
  ~StageReport() {
    std::lock_guard lock(progressMutex);
    // Removed by id and not by position, since runs may end in any order: when run 1 ends before
    // run 2, only the entry of run 1 goes.
    std::erase_if(runningStages, [this](const RunningStage& run) { return run.id == id_; });
  }

  void enter(BackupStage stage) {
    std::lock_guard lock(progressMutex);
    for (auto& run : runningStages) {
      if (run.id == id_) run.progress.stage = stage;
    }
  }

 private:
  std::uint64_t id_ = 0;
};

std::atomic<bool> autoBackupInProgress{false};

class AutoRunFlag {
 public:
  // exchange sets the flag and returns its old value in one step. The first check gets false back
  // and so takes it; a second one meanwhile gets true and does not.
  AutoRunFlag() : taken_(!autoBackupInProgress.exchange(true)) {}
  AutoRunFlag(const AutoRunFlag&) = delete;
  AutoRunFlag& operator=(const AutoRunFlag&) = delete;
  ~AutoRunFlag() {
    // Only the holder clears the flag. Otherwise a skipped check would release it while the first
    // is still running, and a third could start.
    if (taken_) autoBackupInProgress.store(false);
  }
  [[nodiscard]] bool taken() const { return taken_; }

 private:
  bool taken_;
};

// Trailing separators of either kind go; the join is the platform's own.
std::filesystem::path folderFilePath(std::string folder, const std::string& name) {
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // "/srv/backups//" and "a.bin" give "/srv/backups/a.bin".
  return std::filesystem::path(folder) / name;
}

// Through a temporary file renamed over the day's file, copied in bounded pieces.
void writeToFolder(const files::FileWriteScope& scope, const std::filesystem::path& file,
                   const std::filesystem::path& made) {
  // Both failures become BackupErrors because that is the only type runAutoBackup catches; as
  // anything else they would pass it by and never reach lastError.
  try {
    scope.copyFile(file, made);
  } catch (const files::ScopeError& error) {
    throw BackupError(error.what());
  } catch (const std::system_error& error) {
    throw BackupError("The file could not be written: " + error.code().message());
  }
}

// The local date and time in the environment's locale, as the person at this computer reads it.
std::string localDateTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  // localtime_r fills the caller's own struct, whereas localtime shares one buffer between
  // threads.
  localtime_r(&seconds, &local);
  std::ostringstream out;
  try {
    // Sets the locale of this stream only, so number and date formats elsewhere in the process
    // stay as they are.
    out.imbue(std::locale(""));
  } catch (const std::runtime_error&) {
    // An environment naming a locale this machine lacks keeps the classic one.
  }
  out << std::put_time(&local, "%c");
  return out.str();
}

}  // namespace

BackupTarget backupTargetOf(std::string_view id) {
  if (id == "drive") return BackupTarget::Drive;
  if (id == "folder") return BackupTarget::Folder;
  return BackupTarget::File;
}

std::string_view backupTargetId(BackupTarget target) {
  // With no default branch, compilers can warn when a new target is missing here. The file case
  // falls out to the final return, which also covers a value outside the enum.
  switch (target) {
    case BackupTarget::Drive:
      return "drive";
    case BackupTarget::Folder:
      return "folder";
    case BackupTarget::File:
      break;
  }
  return "file";
}

std::string_view backupStageId(BackupStage stage) {
  switch (stage) {
    case BackupStage::Writing:
      return "writing";
    case BackupStage::Uploading:
      return "uploading";
    case BackupStage::Encrypting:
      break;
  }
  return "encrypting";
}

std::string_view autoBackupResultId(AutoBackupResult result) {
  switch (result) {
    case AutoBackupResult::Done:
      return "done";
    case AutoBackupResult::Failed:
      return "failed";
    case AutoBackupResult::Skipped:
      break;
  }
  return "skipped";
}

std::optional<BackupProgress> currentBackupProgress() {
  std::lock_guard lock(progressMutex);
  if (runningStages.empty()) return std::nullopt;
  // A copy made under the lock. When the latest run ends before an older one, the older one's
  // stage shows again.
  return runningStages.back().progress;
}

BackupRun runBackup(BackupTarget target) {
  const BackupSettings settings = loadBackupSettings();
  // Checked before the StageReport exists, so a run refused for lack of a password never shows as
  // progress.
  if (!settings.hasPassword()) throw BackupError(kNoPasswordSet);

  StageReport report(target);
  StagedBackup file = makeBackupFile(*settings.password);
  std::string label;
  switch (target) {
    case BackupTarget::Drive:
      report.enter(BackupStage::Uploading);
      uploadDriveBackup(file.name, file.file->path());
      label = DRIVE_TARGET_LABEL;
      break;
    case BackupTarget::Folder: {
      // Only the desktop window grants folders; without its scope no folder can be written.
      const auto scope = files::installedFileWriteScope();
      if (!scope || !settings.folder || settings.folder->empty()) {
        throw BackupError(std::string(NO_BACKUP_FOLDER));
      }
      report.enter(BackupStage::Writing);
      writeToFolder(*scope, folderFilePath(*settings.folder, file.name), file.file->path());
      label = *settings.folder;
      break;
    }
    case BackupTarget::File:
      // Leaves before recordBackupSuccess, since the file has not been saved anywhere yet.
      return BackupRun{std::string(FILE_TARGET_LABEL), std::move(file)};
  }
  // Reached only when the upload or the folder write did not throw, so a failed run keeps the
  // earlier backup time.
  recordBackupSuccess(label);
  return BackupRun{std::move(label), std::nullopt};
}

void recordBackupSuccess(std::string_view label) {
  BackupSettingsChange change;
  change.lastBackupAt = util::nowIso();
  change.lastBackupTarget = std::string(label);
  // Assigning an empty optional clears the old error, while leaving the member out would keep it
  // beside the new backup time.
  change.lastError = std::optional<std::string>();
  saveBackupSettings(change);
}

AutoBackupResult runAutoBackup(std::int64_t nowMs) {
  // Held until the function returns, so it covers the due check and the backup itself.
  const AutoRunFlag flag;
  if (!flag.taken()) return AutoBackupResult::Skipped;
  const BackupSettings settings = loadBackupSettings();
  if (!automaticBackupDue(settings, nowMs)) return AutoBackupResult::Skipped;
  const BackupTarget target =
      settings.autoMode == BackupAutoMode::Drive ? BackupTarget::Drive : BackupTarget::Folder;
  try {
    // The result can be dropped: both automatic targets record their own success and return no
    // file.
    runBackup(target);
    return AutoBackupResult::Done;
  } catch (const BackupError& error) {
    BackupSettingsChange change;
    // Reads the clock again instead of using nowMs, so the text gives the time of the failure and
    // not of the check's start, which a slow upload can set well apart.
    change.lastError = localDateTime(util::nowMs()) + ": " + error.what();
    saveBackupSettings(change);
    return AutoBackupResult::Failed;
  }
}

}  // namespace velmora::backup
