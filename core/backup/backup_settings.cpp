/*
 * Loads and saves the backup settings as one JSON record, and converts between that record and the
 * struct the rest of the program uses. Loading lays the stored members over defaults, then opens
 * the password with the device key. Saving does the same under the write lock, applies the change,
 * builds the answer from the plain password and only then seals it for the store. A password that
 * cannot be opened goes back exactly as it was found, unless the change brings its own.
 */
#include "core/backup/backup_settings.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "core/files/file_write_scope.hpp"
#include "core/store/device_secret.hpp"
#include "core/store/record_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

// Both directions of the id conversion search this one table, so a mode added here is known to
// reading and writing alike.
constexpr std::array<std::pair<BackupAutoMode, std::string_view>, 3> kAutoModes{{
    {BackupAutoMode::Off, "off"},
    {BackupAutoMode::Drive, "drive"},
    {BackupAutoMode::Folder, "folder"},
}};

// Every member settingsOf() looks up must be present here: it indexes a const Json, where a
// missing key is undefined behaviour, and an older or partial record may lack some.
Json defaultData() {
  return Json{{"password", nullptr},         {"auto", "off"},
              {"folder", nullptr},           {"lastBackupAt", nullptr},
              {"lastBackupTarget", nullptr}, {"lastError", nullptr}};
}

// Defaults with every stored member laid over them, unknown members included.
Json mergedOverDefaults(const std::optional<store::StoredRecord>& record) {
  Json merged = defaultData();
  // A record whose data is not an object is passed over, leaving the plain defaults.
  if (record && record->data.is_object()) util::assignMembers(merged, record->data);
  return merged;
}

std::optional<std::string> textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

struct StoredPassword {
  std::optional<std::string> plain;
  bool lost = false;  // sealed, but not with a key this device can read now
};

// Tells three cases apart: a text is taken as it stands, an object is opened with the device key,
// and anything else, such as null, means no password was set. Only an object that fails to open
// counts as lost.
StoredPassword plainPassword(const Json& stored) {
  if (stored.is_string()) return {stored.get<std::string>()};
  if (!stored.is_object()) return {};
  try {
    if (auto plain = store::openOnDevice(stored)) return {std::move(plain)};
  } catch (const store::StoreError&) {
    // The key file is there but unreadable: the password is just as lost.
  }
  return {std::nullopt, true};
}

BackupSettings settingsOf(const Json& merged) {
  BackupSettings settings;
  const StoredPassword password = plainPassword(merged["password"]);
  settings.password = password.plain;
  settings.passwordLost = password.lost;
  const Json& mode = merged["auto"];
  if (mode.is_string()) {
    settings.autoMode =
        autoModeFromId(mode.get_ref<const std::string&>()).value_or(BackupAutoMode::Off);
  }
  settings.folder = textOf(merged["folder"]);
  settings.lastBackupAt = textOf(merged["lastBackupAt"]);
  settings.lastBackupTarget = textOf(merged["lastBackupTarget"]);
  settings.lastError = textOf(merged["lastError"]);
  return settings;
}

Json textOrNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

void apply(Json& merged, const char* member,
           const std::optional<std::optional<std::string>>& change) {
  if (change) merged[member] = textOrNull(*change);
}

}  // namespace

std::string_view autoModeId(BackupAutoMode mode) {
  for (const auto& [value, id] : kAutoModes) {
    if (value == mode) return id;
  }
  return "off";
}

std::optional<BackupAutoMode> autoModeFromId(std::string_view id) {
  for (const auto& [value, name] : kAutoModes) {
    if (name == id) return value;
  }
  return std::nullopt;
}

bool isGrantedBackupFolder(std::string_view folder) {
  const auto scope = files::installedFileWriteScope();
  const auto normal = files::normalisedFolder(std::filesystem::path(folder));
  if (!scope || !normal) return false;
  const auto granted = scope->grantedFolders();
  // Compares whole normalised paths, so a folder inside a granted one does not pass unless it is
  // in the list itself.
  return std::ranges::find(granted, *normal) != granted.end();
}

BackupSettings loadBackupSettings() {
  return settingsOf(mergedOverDefaults(store::getStore()->get("_meta", BACKUP_SETTINGS_ID)));
}

BackupSettings saveBackupSettings(const BackupSettingsChange& change) {
  return store::withWriteLock([&] {
    const auto records = store::getStore();
    const auto stored = records->get("_meta", BACKUP_SETTINGS_ID);
    Json merged = mergedOverDefaults(stored);
    // Copied now, because the member is overwritten with plain text below and a lost password has
    // to be put back in its sealed form.
    const Json storedPassword = merged["password"];
    const StoredPassword kept = plainPassword(storedPassword);
    // A change holding an inner nothing clears the password, even a lost one, since the branch
    // that keeps the sealed form requires no password change.
    const auto password = change.password ? *change.password : kept.plain;
    if (change.autoMode) merged["auto"] = autoModeId(*change.autoMode);
    apply(merged, "folder", change.folder);
    apply(merged, "lastBackupAt", change.lastBackupAt);
    apply(merged, "lastBackupTarget", change.lastBackupTarget);
    apply(merged, "lastError", change.lastError);
    // Plain only for the moment, so that settingsOf() takes it through the text case without
    // opening a seal. Both branches below replace it before the record is stored; leaving it would
    // write the password unprotected.
    merged["password"] = textOrNull(password);
    BackupSettings settings = settingsOf(merged);
    if (!change.password && kept.lost) {
      // Kept sealed as it was: the old key file may yet come back.
      merged["password"] = storedPassword;
      // settingsOf() saw null in place of the lost password and so reported it as merely not set.
      settings.passwordLost = true;
    } else {
      // Sealed afresh (a new IV) at every write, a password stored plain before included.
      merged["password"] = password ? store::sealForDevice(*password) : Json(nullptr);
    }

    const std::string now = util::nowIso();
    // The first save sets both times to now; later ones carry the creation time over and move only
    // the update time.
    records->put("_meta", store::StoredRecord{std::string(BACKUP_SETTINGS_ID), std::move(merged),
                                              stored ? stored->createdAt : now, now});
    return settings;
  });
}

Json settingsForPage(const BackupSettings& settings) {
  return Json{{"passwordSet", settings.hasPassword()},
              {"passwordLost", settings.passwordLost},
              {"auto", autoModeId(settings.autoMode)},
              {"folder", textOrNull(settings.folder)},
              {"lastBackupAt", textOrNull(settings.lastBackupAt)},
              {"lastBackupTarget", textOrNull(settings.lastBackupTarget)},
              {"lastError", textOrNull(settings.lastError)}};
}

}  // namespace velmora::backup
