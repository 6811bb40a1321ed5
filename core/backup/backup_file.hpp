#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/backup/backup_format.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {

struct BackupFile {
  std::string name;
  Bytes bytes;
  BackupDocument doc;
};

// "<salon>-YYYY-MM-DD.vlbackup" with the UTC day of the instant; one name per salon and day.
std::string backupFileName(const std::optional<std::string>& salonName,
                           std::int64_t instantMs = util::nowMs());

// Collects the store, names the file and encrypts it; the store is read before the password is
// looked at.
BackupFile buildBackupFile(std::string_view password);

// Standard base64 with padding, no line breaks.
std::string bytesToBase64(std::span<const std::uint8_t> bytes);

}  // namespace velmora::backup
