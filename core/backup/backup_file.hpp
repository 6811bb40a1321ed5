#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/backup/backup_format.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {

// A backup file made in the staging folder; it goes when its last owner does.
struct StagedBackup {
  std::string name;
  std::shared_ptr<StagedFile> file;
};

// The same file whole in memory, with the document it holds: for small stores and tests.
struct BackupFile {
  std::string name;
  Bytes bytes;
  BackupDocument doc;
};

// "<salon>-YYYY-MM-DD.vlbackup" with the UTC day of the instant; one name per salon and day.
std::string backupFileName(const std::optional<std::string>& salonName,
                           std::int64_t instantMs = util::nowMs());

// Collects the store, names the file and encrypts it into the staging folder, one record and one
// bounded piece at a time, whatever the store's size; the store is read before the password is
// looked at. Refusals are BackupErrors; store failures pass on.
StagedBackup makeBackupFile(std::string_view password);

// makeBackupFile, read back whole and checked as an opened file is.
BackupFile buildBackupFile(std::string_view password);

// Standard base64 with padding, no line breaks.
std::string bytesToBase64(std::span<const std::uint8_t> bytes);

}  // namespace velmora::backup
