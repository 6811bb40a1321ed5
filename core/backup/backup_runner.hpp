#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/backup/backup_file.hpp"
#include "core/util/clock.hpp"

// Making backups: one on demand to a target, and the daily automatic one.
namespace velmora::backup {

enum class BackupTarget { Drive, Folder, File };
// "drive" and "folder"; every other text is the file target.
BackupTarget backupTargetOf(std::string_view id);
std::string_view backupTargetId(BackupTarget target);

inline constexpr std::string_view FILE_TARGET_LABEL = "a file";
inline constexpr std::string_view BACKUP_FILE_TYPE = "application/octet-stream";

enum class BackupStage { Encrypting, Writing, Uploading };
std::string_view backupStageId(BackupStage stage);

struct BackupProgress {
  BackupTarget target;
  BackupStage stage;
};
// The stage of the latest run still going; nothing while none runs.
std::optional<BackupProgress> currentBackupProgress();

struct BackupRun {
  std::string label;
  // The file target's file, for the page's save dialog; its success is not recorded yet.
  std::optional<StagedBackup> file;
};

// One backup file handed to `target`. The Drive and folder targets record their success
// (lastBackupAt, lastBackupTarget, lastError cleared); the file target answers the file and the
// caller records it with recordBackupSuccess once it was saved. Refusals, the target's failures
// included, are BackupErrors carrying the user's sentence; store failures pass on. A failure
// changes no setting.
BackupRun runBackup(BackupTarget target);

// Records a finished backup to the place `label` names, at the current instant.
void recordBackupSuccess(std::string_view label);

enum class AutoBackupResult { Skipped, Done, Failed };
std::string_view autoBackupResultId(AutoBackupResult result);

// The daily check: "skipped" at once while another check runs in this process, or when no
// backup is due at `nowMs`; otherwise a backup to the automatic target, whose refusal is recorded
// in lastError (the local date and time, ": " and the sentence) with lastBackupAt kept. Failures
// to read or save the settings, and store failures, pass on.
AutoBackupResult runAutoBackup(std::int64_t nowMs = util::nowMs());

}  // namespace velmora::backup
