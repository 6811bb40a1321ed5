#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"

// What every backup file and its plain content have in common.
namespace velmora::backup {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view BACKUP_MAGIC = "VLBK1";
inline constexpr std::string_view BACKUP_FORMAT = "velmora-backup";
inline constexpr std::string_view BACKUP_EXTENSION = ".vlbackup";
inline constexpr int BACKUP_PBKDF2_ITERATIONS = 210'000;
inline constexpr int BACKUP_VERSION = 1;

inline constexpr const char* NOT_A_BACKUP = "This is not a Velmora backup file.";
inline constexpr const char* SHORT_BACKUP_PASSWORD =
    "The backup password must be at least 6 characters.";
inline constexpr std::size_t MIN_BACKUP_PASSWORD_UNITS = 6;

// `_meta` records that describe this device and never travel in a file.
inline constexpr std::array<std::string_view, 3> DEVICE_LOCAL_META_IDS{
    "backup-settings", "drive-token", "booking-credentials"};
bool isDeviceLocalMetaId(std::string_view id);

inline constexpr std::size_t BACKUP_SALT_BYTES = 16;
inline constexpr std::size_t BACKUP_IV_BYTES = 12;
inline constexpr std::size_t BACKUP_TAG_BYTES = 16;
// Magic, salt, IV and tag around an empty ciphertext.
inline constexpr std::size_t BACKUP_MIN_FILE_BYTES =
    BACKUP_MAGIC.size() + BACKUP_SALT_BYTES + BACKUP_IV_BYTES + BACKUP_TAG_BYTES;

// The plain content of a backup, a JSON object with the members format, version, createdAt,
// salonName, counts and tables in that order. Kept as JSON so that a file made elsewhere is
// checked and restored exactly as it reads.
using BackupDocument = Json;

// Every refusal of backup and restore; the message is a sentence for the user.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velmora::backup
