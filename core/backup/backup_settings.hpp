#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

// This device's backup settings: the device-local `_meta` record "backup-settings".
namespace velmora::backup {

inline constexpr std::string_view BACKUP_SETTINGS_ID = "backup-settings";

enum class BackupAutoMode { Off, Drive, Folder };
std::string_view autoModeId(BackupAutoMode mode);
// "off", "drive" or "folder"; nothing for any other text.
std::optional<BackupAutoMode> autoModeFromId(std::string_view id);

// The six fields with their defaults. `password` is plain here, in memory only; the record holds
// it sealed with the device key.
struct BackupSettings {
  std::optional<std::string> password;
  BackupAutoMode autoMode = BackupAutoMode::Off;
  std::optional<std::string> folder;
  std::optional<std::string> lastBackupAt;
  std::optional<std::string> lastBackupTarget;
  std::optional<std::string> lastError;
  // A password was saved, but this device's key no longer opens it (device.key was lost,
  // replaced or damaged): it must be entered again. `password` is then nothing.
  bool passwordLost = false;

  [[nodiscard]] bool hasPassword() const { return password && !password->empty(); }
};

// Some of the fields; an outer nothing leaves the field as stored, an inner nothing stores null.
struct BackupSettingsChange {
  std::optional<std::optional<std::string>> password;
  std::optional<BackupAutoMode> autoMode;
  std::optional<std::optional<std::string>> folder;
  std::optional<std::optional<std::string>> lastBackupAt;
  std::optional<std::optional<std::string>> lastBackupTarget;
  std::optional<std::optional<std::string>> lastError;
};

inline constexpr std::string_view NO_BACKUP_FOLDER = "Choose a backup folder first.";

// Whether `folder` is one the desktop's folder dialog granted. The loopback server has no folder
// dialog, so nothing is granted there.
bool isGrantedBackupFolder(std::string_view folder);

// Reads without the write lock. A password this device cannot open (the device key was lost or
// changed) counts as not set and is marked lost; one stored as plain text (before protection) is
// read as it stands.
BackupSettings loadBackupSettings();

// Merges defaults, the record as it is now and the change inside one write sequence, so two saves
// of different fields never undo each other; every other stored member is carried along. The
// password is sealed afresh at every write; a lost one stays as it was stored until a new one is
// given. Answers the merged settings.
BackupSettings saveBackupSettings(const BackupSettingsChange& change);

// The settings as the page sees them: `passwordSet` and `passwordLost` in place of the password.
Json settingsForPage(const BackupSettings& settings);

}  // namespace velmora::backup
