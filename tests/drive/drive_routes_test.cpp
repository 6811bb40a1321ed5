/*
 * Sends requests through the local router and checks who may reach the Drive routes, who may
 * replace a sign-in that is still waiting, and that answers carry no token. signIn stores a user
 * row and opens a session, whose token the tests hand to call. The connect route leaves a worker
 * running in the background, so tests stop it where a fresh start matters, and the fixture stops
 * it before the store goes away.
 */
#include "core/backup/drive_routes.hpp"

#include <chrono>
#include <thread>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/backup/drive_sign_in.hpp"

#include "drive_fixture.hpp"

namespace velmora::backup {
namespace {

using testing::DriveTest;

class DriveRoutesTest : public DriveTest {
 protected:
  void TearDown() override {
    // The worker may still use the store and the fake server, so it has to end before the base
    // class detaches the store.
    stopDriveSignIns();
    DriveTest::TearDown();
  }

  std::string signIn(const std::string& role) {
    // The row id depends on the role alone, so signing in twice as owner gives two sessions of the
    // same account, user-owner.
    const std::string rowId = "user-" + role;
    store_->put("users",
                {rowId,
                 {{"userId", role + "1"}, {"name", "A " + role}, {"role", role}, {"active", true}},
                 "t",
                 "t"});
    return auth::startSession(rowId, false).token;
  }

  api::ApiResponse call(const std::string& method, const std::string& path,
                        const std::string& token = "",
                        std::optional<std::string> body = std::nullopt) {
    return backend::handleLocalRequest({method, path, std::move(body), token});
  }

  // Keeps the worker from waiting for real while a route starts a sign-in.
  ScopedSignInPause pause_{
      [this](std::chrono::milliseconds length) { clock_.set(util::nowMs() + length.count()); }};
};

TEST_F(DriveRoutesTest, OnlyTheOwnerOrAFirstRunDeviceReachesDrive) {
  struct Route {
    const char* method;
    const char* path;
    bool firstRun;  // open while no account exists
  };
  const Route routes[] = {{"GET", "/api/drive/status", true},
                          {"POST", "/api/drive/connect", true},
                          {"GET", "/api/drive/files", true},
                          {"POST", "/api/drive/disconnect", false}};
  // Rebuilds the starting state for each call, because the routes change it: disconnect removes
  // the connection, and a sign-in left by connect would turn the next connect into a 409.
  const auto statusOf = [&](const Route& route, const std::string& token) {
    // A listing needs a connection, or it answers 409 whoever calls; no sign-in is waiting.
    connect();
    stopDriveSignIns();
    return call(route.method, route.path, token).status;
  };
  // This loop has to come before signIn, which stores the first account and so closes the
  // first-run routes.
  for (const auto& route : routes) {
    SCOPED_TRACE(route.path);
    EXPECT_EQ(statusOf(route, ""), route.firstRun ? 200 : 401) << "no account yet";
  }
  const std::string owner = signIn("owner");
  for (const auto& route : routes) {
    SCOPED_TRACE(route.path);
    EXPECT_EQ(statusOf(route, ""), 401);
    EXPECT_EQ(statusOf(route, "not-a-token"), 401);
    EXPECT_EQ(statusOf(route, owner), 200);
  }
  // The owner's disconnect above has removed the connection, yet a listing answers 403 and not
  // 409: the role is checked before the connection.
  for (const std::string role : {"manager", "staff", "receptionist"}) {
    const std::string token = signIn(role);
    for (const auto& route : routes) {
      SCOPED_TRACE(role + " " + route.path);
      const auto answer = call(route.method, route.path, token);
      EXPECT_EQ(answer.status, 403);
      EXPECT_EQ(answer.data, (Json{{"error", "You do not have permission to do that."}}));
    }
  }
  const std::string token = signIn("owner");
  EXPECT_EQ(call("POST", "/api/drive/status", token).status, 405);
  EXPECT_EQ(call("GET", "/api/drive/download", token).status, 404);
}

// Before any account exists anybody may connect: a sign-in in progress is replaced only by the
// caller that started it, named by the key its connect answered, or by the same account.
TEST_F(DriveRoutesTest, ASignInInProgressIsReplacedOnlyByItsOwnCaller) {
  // Every claim answers "not yet", so the sign-in keeps waiting until the test ends it.
  const ScopedSignInPause waiting(
      [](std::chrono::milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  const auto keyed = [](const std::string& key) { return util::toJson(Json{{"signInKey", key}}); };
  // Started without a session, so only the key in this answer can name its caller.
  const auto first = call("POST", "/api/drive/connect");
  ASSERT_EQ(first.status, 200);
  const std::string key = first.data["signInKey"];
  EXPECT_EQ(key.size(), 48U);

  const std::string busy =
      "Another Google sign-in is in progress. Finish it in the browser, or try again in a few "
      "minutes.";
  // No body, a wrong key, an empty key and a body that is no object are all treated as somebody
  // else.
  for (const std::string& other : {std::string(), keyed("guess"), keyed(""), std::string("[]")}) {
    const auto answer = call("POST", "/api/drive/connect", "", other);
    EXPECT_EQ(answer.status, 409) << other;
    EXPECT_EQ(answer.data, (Json{{"error", busy}})) << other;
  }
  const auto again = call("POST", "/api/drive/connect", "", keyed(key));
  ASSERT_EQ(again.status, 200);
  EXPECT_NE(again.data["url"], first.data["url"]);

  // The owner's own session names the caller too, key or not.
  const std::string owner = signIn("owner");
  // The waiting sign-in was started without an account, so the owner's session alone does not
  // match it. Replacing it by key ties the new one to user-owner, and from then on the session is
  // enough without a key.
  EXPECT_EQ(call("POST", "/api/drive/connect", owner).status, 409);
  ASSERT_EQ(call("POST", "/api/drive/connect", owner, keyed(again.data["signInKey"])).status, 200);
  EXPECT_EQ(call("POST", "/api/drive/connect", owner).status, 200);

  // Once the wait has ended, a new sign-in may start.
  stopDriveSignIns();
  EXPECT_EQ(call("POST", "/api/drive/connect", signIn("owner")).status, 200);
}

TEST_F(DriveRoutesTest, AnswersTellTheAccountButNeverAToken) {
  const std::string owner = signIn("owner");
  EXPECT_EQ(
      call("GET", "/api/drive/status", owner).data,
      Json::parse(R"({"connected":false,"account":null,"signIn":{"state":"idle","error":null}})"));
  EXPECT_EQ(call("GET", "/api/drive/files", owner).data,
            (Json{{"error", "Google Drive is not connected."}}));
  EXPECT_EQ(call("GET", "/api/drive/files", owner).status, 409);

  connect(std::nullopt, 0);  // the listing refreshes first
  // The size comes from Drive as the text 2048 and is answered as a number.
  fake_.files = {{"f1", "a.vlbackup", "2025-06-02T10:00:00.000Z", "2048", ""}};
  std::string answers;
  for (const auto& [method, path] : {std::pair{"GET", "/api/drive/status"},
                                     {"GET", "/api/drive/files"},
                                     {"POST", "/api/drive/connect"},
                                     {"GET", "/api/drive/status"}}) {
    const auto answer = call(method, path, owner);
    EXPECT_EQ(answer.status, 200) << path;
    answers += api::answerBody(answer);
  }
  EXPECT_NE(answers.find(R"("connected":true,"account":"owner@example.com")"), std::string::npos);
  EXPECT_NE(
      answers.find(
          R"({"files":[{"id":"f1","name":"a.vlbackup","createdTime":"2025-06-02T10:00:00.000Z","size":2048}]})"),
      std::string::npos);
  // access-2 is the token the fake's refresh hands out during the listing. Both tokens are
  // searched for in the stored row too, where they may appear only sealed.
  for (const char* secret : {"refresh-1", "access-2"}) {
    EXPECT_EQ(answers.find(secret), std::string::npos) << secret;
    EXPECT_EQ(rawTokenRow().find(secret), std::string::npos) << secret;
  }

  EXPECT_EQ(call("POST", "/api/drive/disconnect", owner).data, (Json{{"connected", false}}));
  // Disconnecting removes the row itself and does not leave an empty one behind.
  EXPECT_EQ(store_->get(store::META_TABLE, DRIVE_TOKEN_ID), std::nullopt);
}

}  // namespace
}  // namespace velmora::backup
