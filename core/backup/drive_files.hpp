#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The files of the application data folder, as the Drive target lists them.
namespace velmora::backup {

inline constexpr int DRIVE_LIST_PAGE_SIZE = 50;

struct DriveBackupFile {
  std::string id;
  std::string name;
  std::string createdTime;  // RFC 3339, as Drive gives it
  std::int64_t size = 0;    // 0 when Drive gives none

  bool operator==(const DriveBackupFile&) const = default;
};

// The first page of the folder, newest first: every file in it, whoever uploaded it. An entry
// without a valid file id is left out, since nothing could be done with it. Throws DriveError.
std::vector<DriveBackupFile> listDriveBackups();

// What a multipart upload of a file under `fileName` into the folder sends before and after the
// file's bytes, parts separated by `boundary`.
struct DriveUploadFrame {
  std::string head;
  std::string tail;
};
DriveUploadFrame driveUploadFrame(std::string_view boundary, std::string_view fileName);

}  // namespace velmora::backup
