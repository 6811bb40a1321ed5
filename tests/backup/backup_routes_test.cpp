/*
 * Drives the backup routes through the local request handler, as a page would: sign in, change
 * settings, make a backup, collect the file, open it and restore it. A made file is never in the
 * JSON answer; the run answers a ticket, and that ticket leads to the download, to the record that
 * it was saved, or to a save on the desktop. Opening a file likewise answers a handle that the
 * restore then uses up. The tests pin status codes and exact error texts, and who may call what.
 * They share the fixture's store and the installed file write scope, so the order of steps
 * matters.
 */
#include "core/backup/backup_routes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_scheduler.hpp"
#include "core/files/file_write_scope.hpp"
#include "core/util/base64.hpp"
#include "core/util/json.hpp"
#include "settings_fixture.hpp"

namespace velmora::backup::testing {
namespace {

// Long enough for the six-character minimum, and unusual enough that finding it in an answer's
// text means the password itself got out.
constexpr const char* kPassword = "Tulip-9921";

// Adds sign-in, request and download helpers to the settings fixture. Each request goes through
// the same entry point with a session token, so access checks run before the action does.
class BackupRoutesTest : public SettingsTest {
 protected:
  // Writes an active account first and then starts a session on its row. The row id follows from
  // the role, so "owner" gives the row "user-owner" with userId "owner1"; a later test removes the
  // account by that id.
  std::string signIn(const std::string& role) {
    const std::string rowId = "user-" + role;
    store_->put("users",
                record(rowId, Json{{"userId", role + "1"}, {"role", role}, {"active", true}}));
    return auth::startSession(rowId, false).token;
  }

  // The action may carry a query string, as in "download?ticket=made-x", because it is appended to
  // the path unchanged. An empty token stands for a request without a session.
  api::ApiResponse call(const std::string& method, const std::string& action, const Json& body,
                        const std::string& token) {
    return backend::handleLocalRequest(
        backend::LocalRequest{method, "/api/backup/" + action, util::toJson(body), token});
  }

  // A backup of the current store as a browser downloads it, in base64.
  std::string savedFileContent(const std::string& owner) {
    // A run is refused while no backup password is set, so the password comes first. This helper
    // returns a value, which rules out ASSERT macros; EXPECT notes a failure and carries on.
    EXPECT_EQ(call("PUT", "settings", Json{{"password", kPassword}}, owner).status, 200);
    const auto run = call("POST", "run", Json{{"target", "file"}}, owner);
    EXPECT_EQ(run.status, 200) << run.data.dump();
    // Kept in a local until the function ends, since the made file is deleted when the last answer
    // holding it goes away, and it is still to be read below.
    const auto download =
        call("GET", "download?ticket=" + run.data["ticket"].get<std::string>(), {}, owner);
    EXPECT_TRUE(download.file) << download.data.dump();
    // EXPECT does not stop the function, so this return keeps a failed download from dereferencing
    // an empty file.
    if (!download.file) return {};
    std::ifstream in(download.file->path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return util::base64Encode(bytes);
  }
};

TEST_F(BackupRoutesTest, AccessOfEveryRoute) {
  struct Route {
    const char* method;
    const char* action;
    Json body;
    // True where a session of whatever role is enough; otherwise staff must get 403.
    bool anySignedIn;
  };
  // Tickets, handles and file contents are made up here. Access is decided before they are looked
  // at, so 401 and 403 must come back even for requests that could not succeed.
  const Route routes[] = {
      {"GET", "settings", Json::object(), false},
      {"PUT", "settings", Json{{"auto", "off"}}, false},
      {"POST", "run", Json{{"target", "file"}}, false},
      {"POST", "file-saved", Json{{"ticket", "saved-x"}}, false},
      {"GET", "download?ticket=made-x", Json::object(), false},
      {"POST", "auto", Json::object(), false},
      {"GET", "progress", Json::object(), false},
      {"POST", "scheduler", Json::object(), true},
      {"POST", "open", Json{{"password", "x"}, {"file", "AAAA"}}, false},
      {"POST", "restore", Json{{"handle", "backup-x"}}, false},
  };
  const std::string staff = signIn("staff");
  for (const auto& route : routes) {
    const std::string what = std::string(route.method) + " " + route.action;
    // No token and an unknown token are both 401, meaning not signed in. The staff token is a real
    // session, so its refusal is 403 instead.
    EXPECT_EQ(call(route.method, route.action, route.body, "").status, 401) << what;
    EXPECT_EQ(call(route.method, route.action, route.body, "not-a-token").status, 401) << what;
    EXPECT_EQ(call(route.method, route.action, route.body, staff).status,
              route.anySignedIn ? 200 : 403)
        << what;
  }
  const std::string owner = signIn("owner");
  // For the owner only 401 and 403 are ruled out: a made-up ticket may still fail, but for a
  // reason other than access.
  for (const auto& route : routes) {
    const auto answer = call(route.method, route.action, route.body, owner);
    EXPECT_NE(answer.status, 401) << route.action;
    EXPECT_NE(answer.status, 403) << route.action;
  }
  // The loops above posted to the scheduler route, so the scheduler is reset before the test ends.
  resetBackupScheduler();
  // A known action with the wrong method is 405, while an unknown action is 404.
  EXPECT_EQ(call("DELETE", "settings", Json::object(), owner).status, 405);
  EXPECT_EQ(call("GET", "nothing", Json::object(), owner).status, 404);
}

TEST_F(BackupRoutesTest, SettingsChangesAreCheckedAndThePasswordNeverAnswered) {
  const std::string owner = signIn("owner");
  struct Case {
    Json body;
    const char* error;
  };
  // Each body breaks one rule. The number 123456 has six digits but is not text, so it gets the
  // same answer as a password that is too short. An array is refused like an unknown key.
  const Case refused[] = {
      {Json{{"password", "12345"}}, "The backup password must be at least 6 characters."},
      {Json{{"password", 123456}}, "The backup password must be at least 6 characters."},
      {Json{{"auto", "daily"}}, "Automatic backup must be off, drive or folder."},
      {Json{{"folder", 7}}, "The backup folder must be a text."},
      // The loopback server has no folder dialog: no folder is granted there.
      {Json{{"folder", "/srv/b"}}, "Choose a backup folder first."},
      {Json{{"folder", "../../../../etc"}}, "Choose a backup folder first."},
      {Json{{"lastBackupAt", "2025-06-10T10:00:00.000Z"}},
       "Only null can be saved as the last backup time."},
      {Json{{"lastError", nullptr}}, "These backup settings cannot be changed."},
      {Json::array(), "These backup settings cannot be changed."},
  };
  for (const auto& c : refused) {
    const auto answer = call("PUT", "settings", c.body, owner);
    EXPECT_EQ(answer.status, 400) << c.body.dump();
    EXPECT_EQ(answer.data, (Json{{"error", c.error}})) << c.body.dump();
  }
  // A refused change must leave nothing behind, not even an empty settings row.
  EXPECT_FALSE(store_->get("_meta", BACKUP_SETTINGS_ID));

  // In the desktop window only a folder its dialog returned is taken.
  const auto scope = std::make_shared<files::FileWriteScope>(data_.path() / "granted.json");
  scope->grantFolder("/srv/b");
  files::installFileWriteScope(scope);
  // The match is on the granted folder itself: with "/srv/b" granted, its child, its parent and
  // the relative spelling "srv/b" are refused along with an unrelated folder.
  for (const char* folder : {"/etc", "/srv/b/inner", "/srv", "srv/b"}) {
    EXPECT_EQ(call("PUT", "settings", Json{{"folder", folder}}, owner).data,
              (Json{{"error", "Choose a backup folder first."}}))
        << folder;
  }

  // The checks below pick answers by position: 1 is the first read of the settings, 3 the
  // automatic run, 4 the manual run and 5 the progress. Keep the order when adding a call.
  std::vector<api::ApiResponse> answers;
  answers.push_back(
      call("PUT", "settings", Json{{"password", kPassword}, {"folder", "/srv/b"}}, owner));
  answers.push_back(call("GET", "settings", Json::object(), owner));
  answers.push_back(
      call("PUT", "settings", Json{{"auto", "drive"}, {"lastBackupAt", nullptr}}, owner));
  answers.push_back(call("POST", "auto", Json::object(), owner));
  answers.push_back(call("POST", "run", Json{{"target", "drive"}}, owner));
  answers.push_back(call("GET", "progress", Json::object(), owner));
  for (const auto& answer : answers) {
    EXPECT_EQ(api::answerBody(answer).find(kPassword), std::string::npos)
        << api::answerBody(answer);
  }
  // The stored row must not hold the password as readable text either.
  EXPECT_EQ(util::toJson(rawSettings()).find(kPassword), std::string::npos);
  // Read before automatic backup was switched to drive, hence "off". The password appears only as
  // the flag passwordSet.
  EXPECT_EQ(answers[1].data["settings"], (Json{{"passwordSet", true},
                                               {"passwordLost", false},
                                               {"auto", "off"},
                                               {"folder", "/srv/b"},
                                               {"lastBackupAt", nullptr},
                                               {"lastBackupTarget", nullptr},
                                               {"lastError", nullptr}}));
  // The same missing connection shows in two ways: the automatic route reports a result of
  // "failed", while the manual run answers 409 with the reason.
  EXPECT_EQ(answers[3].data["result"], "failed");
  EXPECT_EQ(answers[4].status, 409);
  EXPECT_EQ(answers[4].data, (Json{{"error", "Google Drive is not connected."}}));
  // Failed runs must clear the progress, or a page would go on showing a stage that has ended.
  EXPECT_EQ(answers[5].data, (Json{{"stage", nullptr}, {"target", nullptr}}));
}

// A plain browser fetches the made file once by its ticket, then says it saved it.
TEST_F(BackupRoutesTest, ABrowserDownloadsTheMadeFileOnceAndItsSaveIsRecordedOnce) {
  const std::string owner = signIn("owner");
  EXPECT_EQ(call("POST", "run", Json{{"target", "file"}}, owner).data,
            (Json{{"error", "Set a backup password first."}}));
  call("PUT", "settings", Json{{"password", kPassword}}, owner);
  // A target the route does not know is treated as a file, which the label "a file" confirms.
  const auto run = call("POST", "run", Json{{"target", "anything"}}, owner);
  ASSERT_EQ(run.status, 200);
  EXPECT_EQ(run.data["label"], "a file");
  EXPECT_EQ(run.data["file"],
            (Json{{"name", "salon-2025-06-10.vlbackup"}, {"type", "application/octet-stream"}}))
      << "the bytes never travel in the JSON answer";
  // Making the file does not count as a backup yet; the time is recorded only once the page says
  // the file was saved.
  EXPECT_TRUE(
      call("GET", "settings", Json::object(), owner).data["settings"]["lastBackupAt"].is_null());

  const std::string ticket = run.data["ticket"];
  const Json unknown{{"error", "This backup file is no longer known. Save a backup again."}};
  const Json saved{{"ticket", ticket}};
  EXPECT_EQ(call("POST", "file-saved", saved, owner).data, unknown) << "nothing downloaded yet";
  // A missing, an empty and an unknown ticket get the same 400 and text, and no file.
  for (const char* refused : {"download", "download?ticket=", "download?ticket=made-x"}) {
    const auto answer = call("GET", refused, {}, owner);
    EXPECT_EQ(answer.status, 400) << refused;
    EXPECT_EQ(answer.data, unknown) << refused;
    EXPECT_FALSE(answer.file) << refused;
  }

  // Not const, because the answer is emptied further down to let go of the file.
  auto download = call("GET", "download?ticket=" + ticket, {}, owner);
  ASSERT_EQ(download.status, 200);
  ASSERT_TRUE(download.file);
  EXPECT_EQ(download.file->contentType, "application/octet-stream");
  EXPECT_EQ(download.file->fileName, "salon-2025-06-10.vlbackup");
  const auto path = download.file->path;
  EXPECT_EQ(download.file->size, std::filesystem::file_size(path));
  std::ifstream in(path, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Decrypting proves the download is a whole backup; the one user counted is the owner who signed
  // in above.
  EXPECT_EQ(decryptBackup(bytes, kPassword)["counts"]["users"], 1);
  EXPECT_EQ(call("GET", "download?ticket=" + ticket, {}, owner).data, unknown) << "used once";
  // Assigning an empty answer drops its hold on the file, which removes it from disk. The bytes
  // were read before this.
  download = {};
  EXPECT_FALSE(std::filesystem::exists(path)) << "the answer held the last hold on the file";

  // The ticket still serves to record the save after its file is gone, but once only: the repeat
  // below gets the unknown-file answer.
  const auto recorded = call("POST", "file-saved", saved, owner);
  EXPECT_EQ(recorded.status, 200);
  EXPECT_EQ(recorded.data["settings"]["lastBackupTarget"], "a file");
  EXPECT_EQ(call("POST", "file-saved", saved, owner).data, unknown);
}

// The desktop's save: the core writes the made file where the save dialog chose, and the page's
// upload of it opens again.
TEST_F(BackupRoutesTest, TheDesktopSavesAMadeFileThroughTheCore) {
  const std::string owner = signIn("owner");
  call("PUT", "settings", Json{{"password", kPassword}}, owner);
  // With delivery "path" the run still answers a ticket, and the core later writes the file
  // itself, so no content is in the answer.
  const auto run = call("POST", "run", Json{{"target", "file"}, {"delivery", "path"}}, owner);
  ASSERT_EQ(run.status, 200) << run.data.dump();
  EXPECT_FALSE(run.data["file"].contains("content"));
  const auto target = data_.path() / "chosen" / "salon.vlbackup";
  std::filesystem::create_directories(target.parent_path());
  const Json save{{"ticket", run.data["ticket"]}, {"path", target.string()}};

  // No save dialog granted the path (and the loopback server has no scope at all).
  EXPECT_EQ(call("POST", "save-file", save, owner).status, 400);
  // A scope now exists but grants nothing, so the answer moves from 400 (nowhere to save through)
  // to 403 (path not allowed).
  auto scope = std::make_shared<files::FileWriteScope>(data_.path() / "granted_folders.json");
  files::installFileWriteScope(scope);
  EXPECT_EQ(call("POST", "save-file", save, owner).status, 403);
  {
    // A granted folder (here, as often, a home folder) takes no file but the day's backup.
    auto home = std::make_shared<files::FileWriteScope>(data_.path() / "device" / "granted.json");
    ASSERT_TRUE(home->grantFolder(target.parent_path()));
    files::installFileWriteScope(home);
    // The second name has the right ending but lacks the day, as in "salon-2025-06-10.vlbackup",
    // so a folder grant does not cover it. It is the very path that a file grant opens below.
    for (const char* name : {".bash_logout", "salon.vlbackup"}) {
      const auto other = target.parent_path() / name;
      Json elsewhere = save;
      elsewhere["path"] = other.string();
      // These refusals must not use up the ticket, since the same ticket saves the file further
      // down.
      EXPECT_EQ(call("POST", "save-file", elsewhere, owner).status, 403) << name;
      EXPECT_FALSE(std::filesystem::exists(other)) << name;
    }
    files::installFileWriteScope(scope);
  }
  scope->grantFile(target);
  const auto saved = call("POST", "save-file", save, owner);
  // Removed before the ASSERT below, which would leave the test early and keep this scope
  // installed for later tests.
  files::installFileWriteScope(nullptr);
  ASSERT_EQ(saved.status, 200) << saved.data.dump();
  EXPECT_EQ(saved.data["settings"]["lastBackupTarget"], "a file");

  std::ifstream in(target, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The upload's body is the raw bytes of the file, so it bypasses the helper, which would turn
  // the body into JSON.
  const auto upload = backend::handleLocalRequest(
      backend::LocalRequest{"POST", "/api/backup/upload", bytes, owner});
  ASSERT_EQ(upload.status, 200) << upload.data.dump();
  // The id answered by the upload takes the place of the base64 "file" field.
  const auto opened =
      call("POST", "open", Json{{"password", kPassword}, {"upload", upload.data["upload"]}}, owner);
  EXPECT_EQ(opened.status, 200) << opened.data.dump();
}

TEST_F(BackupRoutesTest, OpenSummarisesAndRestoreReplacesTheData) {
  const std::string owner = signIn("owner");
  store_->put("customers", record("c1", Json{{"name", "Asha"}}));
  store_->put("bills", record("b1", Json{{"total", 500}}));
  const std::string content = savedFileContent(owner);
  // Added after the backup was made, so the restore has to take it away again: one customer left
  // shows the data was replaced, not merged.
  store_->put("customers", record("c2", Json{{"name", "Bina"}}));

  // Three separate refusals: a wrong password shares its text with a damaged file, "%%" is not
  // base64 and counts as no file chosen, and an empty password is asked for.
  EXPECT_EQ(call("POST", "open", Json{{"password", "wrong-one"}, {"file", content}}, owner).data,
            (Json{{"error", "Wrong backup password, or the file is damaged."}}));
  EXPECT_EQ(call("POST", "open", Json{{"password", kPassword}, {"file", "%%"}}, owner).data,
            (Json{{"error", "Choose a backup file first."}}));
  EXPECT_EQ(call("POST", "open", Json{{"password", ""}, {"file", content}}, owner).data,
            (Json{{"error", "Type the backup password."}}));

  const auto opened = call("POST", "open", Json{{"password", kPassword}, {"file", content}}, owner);
  ASSERT_EQ(opened.status, 200) << opened.data.dump();
  const Json& summary = opened.data["summary"];
  EXPECT_TRUE(summary["salonName"].is_null());
  EXPECT_TRUE(summary["createdAt"].get<std::string>().starts_with("2025-06-10T10:00"));
  // users (the owner), customers and bills; `_meta` is not counted.
  EXPECT_EQ(summary["recordTotal"], 3);
  EXPECT_EQ(summary["customers"], 1);
  EXPECT_EQ(summary["bills"], 1);
  EXPECT_EQ(summary["appointments"], 0);

  // The restore takes only the handle, not the file or password again. A handle works once, as the
  // repeated call at the end shows.
  const Json handle{{"handle", opened.data["handle"]}};
  const auto restored = call("POST", "restore", handle, owner);
  ASSERT_EQ(restored.status, 200) << restored.data.dump();
  EXPECT_EQ(restored.data["restored"], true);
  EXPECT_EQ(store_->all("customers").size(), 1U);
  EXPECT_TRUE(loadBackupSettings().hasPassword());  // this device's own settings stay
  EXPECT_EQ(call("POST", "restore", handle, owner).data,
            (Json{{"error", "Open the backup again before restoring."}}));
}

TEST_F(BackupRoutesTest, OpenAndRestoreWithoutASessionOnlyWhileNoAccountExists) {
  const std::string content = savedFileContent(signIn("owner"));
  const Json open{{"password", kPassword}, {"file", content}};
  // While an account exists, even the right password does not open a backup without a session.
  EXPECT_EQ(call("POST", "open", open, "").status, 401);

  // The session was started on this account, so sessions without an active account are ended too,
  // leaving the state of a device with no account.
  store_->remove("users", "user-owner");
  auth::endSessionsWithoutActiveAccount();
  const auto first = call("POST", "open", open, "");
  ASSERT_EQ(first.status, 200) << first.data.dump();
  // Two handles are opened so that the refused restore and the successful one each have their own;
  // the second does not depend on what a refusal does to the first.
  const auto second = call("POST", "open", open, "");
  ASSERT_EQ(second.status, 200);

  // An account made between open and restore closes the door.
  store_->put("users", record("user-new", owner()));
  const auto late = call("POST", "restore", Json{{"handle", first.data["handle"]}}, "");
  EXPECT_EQ(late.status, 401);
  // The refused restore must not have touched the data: the new account is still there.
  EXPECT_EQ(store_->get("users", "user-new").has_value(), true);

  store_->remove("users", "user-new");
  const auto restored = call("POST", "restore", Json{{"handle", second.data["handle"]}}, "");
  EXPECT_EQ(restored.status, 200) << restored.data.dump();
  // The owner's row was removed above, so it can only have come back from the backup.
  EXPECT_TRUE(store_->get("users", "user-owner"));
}

}  // namespace
}  // namespace velmora::backup::testing
