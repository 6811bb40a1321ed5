/*
 * Runs backups with Google Drive as their place and opens one again through the local route,
 * against the fixture's fake Drive. Settings saved in the set-up give the runner its password and
 * target; each test then connects, and checks the requests Drive saw, the recorded settings or the
 * route's answer.
 */
#include <gtest/gtest.h>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/backup_runner.hpp"
#include "core/backup/backup_settings.hpp"
#include "core/backup/drive_target.hpp"
#include "core/util/json.hpp"
#include "drive_fixture.hpp"

namespace velmora::backup::testing {
namespace {

// The backup runner and the open route with Google Drive as the place.
class DriveBackupTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // The only record in the store, which is why the opened backup counts one; its id also starts
    // the owner's session.
    store_->put("users",
                {"user-owner", Json{{"userId", "owner"}, {"role", "owner"}, {"active", true}},
                 "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
    BackupSettingsChange change;
    change.password = std::string(kPassword);
    change.autoMode = BackupAutoMode::Drive;
    saveBackupSettings(change);
  }
};

TEST_F(DriveBackupTest, TheDriveTargetUploadsAndRecordsGoogleDrive) {
  connect();
  EXPECT_EQ(runAutoBackup(kStartMs), AutoBackupResult::Done);
  EXPECT_EQ(fake_.seenAt("/upload/drive/v3/files").size(), 1U);
  const BackupSettings settings = loadBackupSettings();
  EXPECT_EQ(settings.lastBackupTarget, "Google Drive");
  EXPECT_FALSE(settings.lastError);

  fake_.uploadStatus = 500;
  EXPECT_THROW(runBackup(BackupTarget::Drive), DriveError);
  // A failed upload leaves the time of the last good backup standing.
  EXPECT_EQ(loadBackupSettings().lastBackupAt, settings.lastBackupAt);
}

TEST_F(DriveBackupTest, ABackupOpensFromItsDriveFileId) {
  connect();
  const BackupFile file = buildBackupFile(kPassword);
  // The listed size "1" is not the real length; opening goes by the downloaded bytes.
  fake_.files.push_back({"file-1", file.name, "2025-06-10T10:00:00.000Z", "1",
                         std::string(file.bytes.begin(), file.bytes.end())});
  const std::string token = auth::startSession("user-owner", false).token;
  const auto open = [&](const std::string& id) {
    return backend::handleLocalRequest(
        {"POST", "/api/backup/open",
         util::toJson(Json{{"password", kPassword}, {"driveFileId", id}}), token});
  };
  const auto opened = open("file-1");
  ASSERT_EQ(opened.status, 200) << opened.data.dump();
  EXPECT_EQ(opened.data["summary"]["recordTotal"], 1);
  // The slash would lead to another path on Drive, so the id is refused.
  EXPECT_EQ(open("../file-1").data, (Json{{"error", "That Google Drive file id is not valid."}}));
}

}  // namespace
}  // namespace velmora::backup::testing
