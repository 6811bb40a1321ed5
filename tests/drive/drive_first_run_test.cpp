// A Google Drive connection that anybody could make before the salon had its first account: it
// stays only with the backup the owner restored from it.
#include <gtest/gtest.h>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/drive_sign_in.hpp"
#include "core/backup/drive_target.hpp"
#include "core/util/base64.hpp"
#include "core/util/json.hpp"
#include "drive_fixture.hpp"

namespace velmora::backup::testing {
namespace {

// Adds a session table to the Drive fixture, and requests that go through the real routes, with or
// without a session. The store starts without an account, which is the state these rules are
// about.
class DriveFirstRunTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // Opened in the fixture's folder, so it follows the base set-up and is closed before the base
    // tear-down.
    auth::openSessionTable(folder_);
  }
  void TearDown() override {
    auth::closeSessionTable();
    DriveTest::TearDown();
  }

  // One account is enough to end the first run.
  void addOwner() {
    store_->put("users",
                {"user-owner", Json{{"userId", "owner"}, {"role", "owner"}, {"active", true}},
                 "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
  }

  api::ApiResponse call(const std::string& path, const Json& body, const std::string& token = "") {
    return backend::handleLocalRequest({"POST", path, util::toJson(body), token});
  }

  // Opens the backup from the source the body names, then restores it.
  api::ApiResponse restore(Json source, const std::string& token = "") {
    // The source is taken by value, so adding the password does not change the caller's object.
    source["password"] = kPassword;
    const auto opened = call("/api/backup/open", source, token);
    // A backup that does not open has no handle to restore, so its answer is passed on and the
    // test shows that reason.
    if (opened.status != 200) return opened;
    return call("/api/backup/restore", Json{{"handle", opened.data["handle"]}}, token);
  }
};

TEST_F(DriveFirstRunTest, ASignInBegunBeforeTheFirstAccountIsKeptOnlyWhileThereIsNone) {
  const std::string ready = R"({"ready":true,"refreshToken":"refresh-9"})";
  // The wait returns at once, so no test sleeps between claims; true lets the sign-in carry on.
  const SignInTiming timing{[] { return util::nowMs(); },
                            [](std::chrono::milliseconds) { return true; }};
  fake_.scriptClaims({{200, ready}});
  // The last argument marks a sign-in begun before there was an account. None exists yet, so the
  // token is kept.
  EXPECT_EQ(awaitDriveSignIn("abc123", timing, true), "Google Drive");
  EXPECT_TRUE(readDriveToken());

  // Removes the token just kept, or the check after the refusal would find the old one.
  writeDriveToken(std::nullopt);
  addOwner();  // the salon was set up while the sign-in waited
  fake_.scriptClaims({{200, ready}});
  try {
    awaitDriveSignIn("abc123", timing, true);
    ADD_FAILURE() << "kept";
  } catch (const DriveError& error) {
    EXPECT_STREQ(error.what(),
                 "The salon was set up before the Google sign-in ended. Connect Google Drive "
                 "again in Settings.");
  }
  EXPECT_FALSE(readDriveToken());
  // The owner's own sign-in is kept as always.
  fake_.scriptClaims({{200, ready}});
  // Without the last argument the existing account is no obstacle.
  EXPECT_EQ(awaitDriveSignIn("abc123", timing), "Google Drive");
  EXPECT_TRUE(readDriveToken());
}

TEST_F(DriveFirstRunTest, AConnectionMadeBeforeTheFirstAccountStaysOnlyWithItsBackup) {
  addOwner();
  // Made once, while the owner is in the store, so both restores bring that account back after the
  // store was cleared.
  const BackupFile file = buildBackupFile(kPassword);
  const std::string bytes(file.bytes.begin(), file.bytes.end());
  const std::string base64 = util::base64Encode(file.bytes);

  struct Case {
    const char* way;
    std::function<api::ApiResponse()> leave;  // the way out of the first run
    bool kept;
  };
  // All three ways end with an account. Only the restore from Drive shows that the connection
  // belongs to the salon's own backup, so only there does the token stay.
  const Case cases[] = {
      {"set up as a new salon",
       [&] {
         return call("/api/auth/setup", Json{{"salonName", "Rose Salon"},
                                             {"ownerName", "Asha Rao"},
                                             {"userId", "asha.r"},
                                             {"password", "Garden7 "}});
       },
       false},
      {"restored from a file",
       [&] {
         return restore(Json{{"file", base64}});
       },
       false},
      {"restored from Drive",
       [&] {
         return restore(Json{{"driveFileId", "file-1"}});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    // Back to a salon without accounts, since the case before left one behind; the connection is
    // then made anew.
    store_->clearAll();
    fake_.files = {{"file-1", file.name, "2025-06-10T10:00:00.000Z", "1", bytes}};
    connect();
    const auto answer = c.leave();
    ASSERT_EQ(answer.status, 200) << answer.data.dump();
    EXPECT_EQ(readDriveToken().has_value(), c.kept);
  }

  // The owner's own connection survives the owner's restore from a file.
  connect();
  // The last case restored user-owner from the backup, so a session can start for it.
  const std::string owner = auth::startSession("user-owner", false).token;
  // The same file restore dropped the connection above; sent with the owner's token, it leaves it
  // in place.
  const auto answer = restore(Json{{"file", base64}}, owner);
  ASSERT_EQ(answer.status, 200) << answer.data.dump();
  EXPECT_TRUE(readDriveToken());
}

}  // namespace
}  // namespace velmora::backup::testing
