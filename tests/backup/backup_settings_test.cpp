/*
 * Saves backup settings, loads them back and looks at the raw record in the `_meta` table, so that
 * both the readable result and the stored form are checked. Some cases go through
 * saveBackupSettings alone, while others first put a crafted record straight into the store. The
 * record's password is a string when plain and an object when sealed, and whether a sealed one
 * opens depends on the device key in the current data folder.
 */
#include "core/backup/backup_settings.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/data_folder.hpp"
#include "core/store/device_secret.hpp"
#include "core/util/json.hpp"
#include "settings_fixture.hpp"

namespace velmora::backup::testing {
namespace {

using BackupSettingsTest = SettingsTest;

TEST_F(BackupSettingsTest, DefaultsWithoutARecord) {
  const BackupSettings settings = loadBackupSettings();
  EXPECT_FALSE(settings.password);
  EXPECT_EQ(settings.autoMode, BackupAutoMode::Off);
  EXPECT_FALSE(settings.folder || settings.lastBackupAt || settings.lastBackupTarget ||
               settings.lastError);
  // Unset fields reach the page as null members rather than being left out, and the password shows
  // only as two flags.
  EXPECT_EQ(settingsForPage(settings), (Json{{"passwordSet", false},
                                             {"passwordLost", false},
                                             {"auto", "off"},
                                             {"folder", nullptr},
                                             {"lastBackupAt", nullptr},
                                             {"lastBackupTarget", nullptr},
                                             {"lastError", nullptr}}));
}

TEST_F(BackupSettingsTest, ThePasswordIsStoredSealedAndReadPlain) {
  const auto saved = saveBackupSettings(passwordChange("Tulip-9921"));
  EXPECT_EQ(saved.password, "Tulip-9921");
  const Json first = rawSettings();
  EXPECT_EQ(util::toJson(first).find("Tulip-9921"), std::string::npos);
  EXPECT_TRUE(first["password"].is_object());
  EXPECT_EQ(loadBackupSettings().password, "Tulip-9921");
  EXPECT_EQ(settingsForPage(loadBackupSettings()).dump().find("Tulip-9921"), std::string::npos);

  // Another write seals it afresh.
  BackupSettingsChange folder;
  folder.folder = std::string("/srv/backups");
  saveBackupSettings(folder);
  EXPECT_NE(rawSettings()["password"], first["password"]);
  // That change set only the folder, so a field left unset in a change must keep its stored value.
  EXPECT_EQ(loadBackupSettings().password, "Tulip-9921");
}

TEST_F(BackupSettingsTest, APlainPasswordIsReadAndSealedAtTheNextWrite) {
  // Goes straight into the store because saveBackupSettings would seal the password.
  store_->put("_meta", record("backup-settings",
                              Json{{"password", "OldPlain77"}, {"auto", "drive"}, {"theme", 3}},
                              "2024-01-01T00:00:00.000Z"));
  EXPECT_EQ(loadBackupSettings().password, "OldPlain77");
  EXPECT_EQ(loadBackupSettings().autoMode, BackupAutoMode::Drive);

  BackupSettingsChange change;
  change.lastError = std::string("10/06/2025: Something failed.");
  // The change holds no password, which shows that a write need not touch the password to seal a
  // plain one.
  saveBackupSettings(change);
  const auto stored = store_->get("_meta", "backup-settings").value();
  EXPECT_TRUE(stored.data["password"].is_object());
  EXPECT_EQ(stored.data["theme"], 3);  // members it does not know are carried along
  EXPECT_EQ(stored.createdAt, "2024-01-01T00:00:00.000Z");
  EXPECT_NE(stored.updatedAt, stored.createdAt);
  EXPECT_EQ(loadBackupSettings().password, "OldPlain77");
}

TEST_F(BackupSettingsTest, APasswordThisDeviceCannotOpenCountsAsNotSet) {
  saveBackupSettings(passwordChange("Tulip-9921"));
  Json data = rawSettings();
  // The sealed object keeps its shape and the data folder stays the same, so it is the opening of
  // the data that fails.
  data["password"]["data"] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAA";
  store_->put("_meta", record("backup-settings", data));
  EXPECT_FALSE(loadBackupSettings().hasPassword());
}

TEST_F(BackupSettingsTest, APasswordSealedWithAKeyThisDeviceNoLongerHasIsMarkedLost) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // Runs after the data folder has moved to a new, empty one, so the case that does nothing
    // leaves no key there. The "changed" case drops the sealed result: it seals only for the key
    // this makes in that folder.
    std::function<void(const fs::path& folder)> key;  // what device.key is now
  };
  const Case cases[] = {
      {"lost", [](const fs::path&) {}},
      {"changed", [](const fs::path&) { (void)store::sealForDevice("another key"); }},
      {"empty", [](const fs::path& f) { std::ofstream(f / "device.key").flush(); }},
      {"a folder", [](const fs::path& f) { fs::create_directory(f / "device.key"); }},
  };
  saveBackupSettings(passwordChange("Tulip-9921"));
  // Sealed under the data folder in use before the loop, whose key none of the folders below
  // holds.
  const Json sealed = rawSettings()["password"];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder other;
    store::setDataFolder(other.path());
    c.key(other.path());
    // Each round ends by storing a newly sealed password, so the old one has to be put back before
    // the next case.
    store_->put("_meta", record("backup-settings", Json{{"password", sealed}}));

    const BackupSettings settings = loadBackupSettings();
    EXPECT_FALSE(settings.hasPassword());
    EXPECT_TRUE(settings.passwordLost);
    EXPECT_EQ(settingsForPage(settings)["passwordLost"], true);

    // Other writes keep it as it was: the old key may come back.
    BackupSettingsChange change;
    change.lastError = std::string("10/06/2025: Something failed.");
    EXPECT_TRUE(saveBackupSettings(change).passwordLost);
    // Compares the whole sealed object: a password that cannot be opened must be neither dropped
    // nor sealed again.
    EXPECT_EQ(rawSettings()["password"], sealed);

    // Entering it again seals it with a key this device can read.
    const auto saved = saveBackupSettings(passwordChange("Tulip-9921"));
    // This must hold even where device.key is empty or a folder, so sealing has to get past an
    // unusable key instead of failing on it.
    EXPECT_FALSE(saved.passwordLost);
    EXPECT_EQ(loadBackupSettings().password, "Tulip-9921");
    EXPECT_FALSE(loadBackupSettings().passwordLost);
  }
}

// The three threads change different fields of one record. A save that read the record before
// another thread's write and stored it afterwards would undo that write, so reading and storing
// must happen as one step.
TEST_F(BackupSettingsTest, ConcurrentSavesOfDifferentFieldsAreAllKept) {
  constexpr int kRounds = 25;
  std::vector<std::jthread> writers;
  writers.emplace_back([] {
    for (int i = 0; i < kRounds; ++i)
      saveBackupSettings(passwordChange("Tulip-" + std::to_string(i) + "xx"));
  });
  writers.emplace_back([] {
    for (int i = 0; i < kRounds; ++i) {
      BackupSettingsChange change;
      change.folder = "/srv/backups/" + std::to_string(i);
      saveBackupSettings(change);
    }
  });
  writers.emplace_back([] {
    for (int i = 0; i < kRounds; ++i) {
      BackupSettingsChange change;
      change.autoMode = i % 2 == 0 ? BackupAutoMode::Folder : BackupAutoMode::Drive;
      change.lastError = "error " + std::to_string(i);
      saveBackupSettings(change);
    }
  });
  // Destroying the jthreads joins them, so every save is finished before the settings are loaded.
  writers.clear();
  const BackupSettings settings = loadBackupSettings();
  // Each loop ends with i = 24, whose save must win for its own fields; 24 is even, which makes
  // the last mode Folder.
  EXPECT_EQ(settings.password, "Tulip-24xx");
  EXPECT_EQ(settings.folder, "/srv/backups/24");
  EXPECT_EQ(settings.autoMode, BackupAutoMode::Folder);
  EXPECT_EQ(settings.lastError, "error 24");
}

}  // namespace
}  // namespace velmora::backup::testing
