#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/backup/backup_format.hpp"

// Google Drive as a place for backup files: the owner's application data folder, which only
// this program can see.
namespace velmora::backup {

// Backups left in Drive after each upload, newest first.
inline constexpr std::size_t DRIVE_KEEP_COUNT = 10;
// The label a Drive backup is recorded under.
inline constexpr std::string_view DRIVE_TARGET_LABEL = "Google Drive";

// Every refusal of a Drive operation; the message is the sentence the screens show, among them
// "Google Drive is not connected.", "Google Drive error (<status>)", "No internet connection."
// and the cloud service's own refusal of a token refresh. Store failures are not DriveErrors:
// they pass on as store::StoreError.
class DriveError : public BackupError {
 public:
  // answerStatus: what a local API route answers this refusal with (409 not connected, 400 an
  // id that is not valid, 502 a refusal or silence of Google or the cloud service).
  explicit DriveError(const std::string& message, int answerStatus = 502)
      : BackupError(message), answerStatus_(answerStatus) {}

  [[nodiscard]] int answerStatus() const noexcept { return answerStatus_; }

 private:
  int answerStatus_;
};

// Uploads one backup file into the application data folder, then deletes every file there but
// the newest DRIVE_KEEP_COUNT. A delete that fails is skipped (the next upload tries it again);
// a failed listing fails the call although the file is already in Drive. Makes network calls:
// never call it inside a write sequence. The file is read while it is sent, never whole in
// memory. Throws DriveError, or BackupError when the file cannot be read.
void uploadDriveBackup(std::string_view fileName, const std::filesystem::path& file);

// Writes the whole content of one file of the folder to `file` as it arrives, up to
// MAX_RECEIVED_BACKUP_BYTES. Throws DriveError, also "That Google Drive file id is not valid."
// for an id isValidDriveFileId refuses (checked before anything is sent), or BackupError when
// the file cannot be written; `file` then holds no complete file.
void downloadDriveBackup(std::string_view fileId, const std::filesystem::path& file);

// A Drive file id as Drive hands them out: 1 to 200 letters, digits, "-" and "_".
bool isValidDriveFileId(std::string_view id);

}  // namespace velmora::backup
