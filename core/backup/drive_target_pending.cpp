// Stand-in until the Drive target lands: every call answers "not connected".
#include "core/backup/drive_target.hpp"

namespace velmora::backup {

void uploadDriveBackup(std::string_view /*fileName*/, std::span<const std::uint8_t> /*content*/) {
  throw DriveError("Google Drive is not connected.", 409);
}

Bytes downloadDriveBackup(std::string_view /*fileId*/) {
  throw DriveError("Google Drive is not connected.", 409);
}

bool isValidDriveFileId(std::string_view /*id*/) { return false; }

}  // namespace velmora::backup
