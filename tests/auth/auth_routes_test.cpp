/*
 * Drives the setup, login, me, logout and status actions through handleAuth and checks the status
 * code, the exact JSON of the answer and what the store holds afterwards. Accounts are either put
 * into the store by the fixture or created through setup; the token that a successful setup or
 * login answers is then handed to me and logout. The fake clock stands still unless a test moves
 * it, so expiry times, timestamps and the throttle window can be compared as exact numbers.
 */
#include <algorithm>
#include <array>
#include <thread>

#include <gtest/gtest.h>

#include "auth_fixture.hpp"

namespace velmora::auth {
namespace {

using testing::handleAuth;
using testing::handleUsers;
using testing::kHourMs;

// A body that setup accepts. The padding is deliberate: salon name, user ID and phone are stored
// trimmed, while the trailing space of the password stays part of the secret.
Json setupBody() {
  return Json{{"salonName", " Rose Salon "},
              {"ownerName", "Asha Rao"},
              {"userId", " asha.r "},
              {"password", "Garden7 "},
              {"phone", " 98450 12345 "}};
}

class AuthRoutes : public testing::AuthTest {
 protected:
  api::ApiResponse login(const Json& body) { return handleAuth("login", "POST", body, ""); }
  api::ApiResponse me(const std::string& token) { return handleAuth("me", "GET", {}, token); }
};

TEST_F(AuthRoutes, SetupRefusesBadFieldsInOrder) {
  const char* const kBadUserId =
      "User ID must be 3-40 characters: letters, numbers, dot, dash, underscore or @.";
  struct Case {
    Json changes;  // over a valid body
    const char* message;
  };
  // Cases with two bad fields pin the order: salonName 42 with an empty ownerName reports the
  // salon name, a blank ownerName with userId "x" the owner, and userId "as" with password "1" the
  // user ID. Text is trimmed before it is measured, so " R " counts as one character, and 81 is
  // one past the limit. " ASHA.R " matches the body's " asha.r " once both are trimmed and
  // lower-cased.
  const Case cases[] = {
      {{{"salonName", " R "}}, "Enter the salon name (2-80 characters)."},
      {{{"salonName", std::string(81, 'r')}}, "Enter the salon name (2-80 characters)."},
      {{{"salonName", 42}, {"ownerName", ""}}, "Enter the salon name (2-80 characters)."},
      {{{"ownerName", "   "}, {"userId", "x"}}, "Enter the owner name."},
      {{{"ownerName", std::string(81, 'a')}}, "Enter the owner name."},
      {{{"userId", "as"}, {"password", "1"}}, kBadUserId},
      {{{"userId", "asha rao"}}, kBadUserId},
      {{{"password", "salon"}}, "That PIN / password is too easy to guess. Choose another."},
      {{{"password", " ASHA.R "}}, "PIN / password cannot be the same as the user ID."},
      {{{"password", nullptr}}, "PIN / password must be at least 4 characters."},
  };
  for (const auto& c : cases) {
    Json body = setupBody();
    // Only the named keys are replaced, so the body has no fault besides those in the case.
    body.update(c.changes);
    const auto answer = handleAuth("setup", "POST", body, "");
    EXPECT_EQ(answer.status, 400) << c.changes.dump();
    EXPECT_EQ(answer.data, (Json{{"error", c.message}})) << c.changes.dump();
  }
  // A refused setup must leave nothing behind, neither an account nor a settings row.
  EXPECT_TRUE(store_->all(store::USERS_TABLE).empty());
  EXPECT_FALSE(store_->get("settings", "singleton"));
}

TEST_F(AuthRoutes, SetupCreatesTheOwnerAndSignsIn) {
  // Settings may exist before any account does. Setup has to merge into them: the name is
  // replaced, while the currency it knows nothing about survives.
  store_->put("settings",
              {"singleton", Json{{"salonName", "Old"}, {"phone", "111"}, {"currency", "INR"}},
               "2020-01-01T00:00:00.000Z", "2020-01-01T00:00:00.000Z"});
  auto body = setupBody();
  // A blank phone must not overwrite the stored "111".
  body["phone"] = "   ";
  const auto answer = handleAuth("setup", "POST", body, "");
  ASSERT_EQ(answer.status, 200) << answer.data.dump();

  const auto users = store_->all(store::USERS_TABLE);
  ASSERT_EQ(users.size(), 1u);
  const auto& owner = users[0];
  EXPECT_EQ(owner.data["userId"], "asha.r");
  EXPECT_EQ(owner.data["name"], "Asha Rao");
  EXPECT_EQ(owner.data["role"], "owner");
  // Verifies only with the trailing space, since the password is hashed as typed.
  EXPECT_TRUE(verifyPassword("Garden7 ", owner.data["passwordHash"]));
  // The whole object is compared, so an extra key such as the password hash would fail here.
  // createdAt can equal the present time because the clock does not move.
  EXPECT_EQ(answer.data["account"], (Json{{"id", owner.id},
                                          {"userId", "asha.r"},
                                          {"name", "Asha Rao"},
                                          {"role", "owner"},
                                          {"active", true},
                                          {"createdAt", util::nowIso()}}));

  const auto settings = *store_->get("settings", "singleton");
  EXPECT_EQ(settings.data,
            (Json{{"salonName", "Rose Salon"}, {"phone", "111"}, {"currency", "INR"}}));
  // The row keeps its first creation time; only updatedAt moves.
  EXPECT_EQ(settings.createdAt, "2020-01-01T00:00:00.000Z");
  EXPECT_EQ(settings.updatedAt, util::nowIso());

  const auto& session = answer.data["session"];
  // Setup starts a remembered session without being asked: 720 hours, or 2,592,000,000 ms from the
  // start.
  EXPECT_EQ(session["remembered"], true);
  EXPECT_EQ(session["expiresAt"], startMs_ + 720 * kHourMs);
  EXPECT_EQ(me(session["token"]).data["account"]["id"], owner.id);

  // This body lacks an owner name and would earn a 400 by itself; the 409 shows that the check for
  // existing accounts comes before the field checks.
  const auto again = handleAuth("setup", "POST", Json{{"salonName", "Other"}}, "");
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.data["error"], "This device is already set up. Sign in instead.");
  EXPECT_EQ(store_->all(store::USERS_TABLE).size(), 1u);
}

// Looking for accounts and adding the owner must act as one step. If both threads could find the
// table empty before either wrote, there would be two owners.
TEST_F(AuthRoutes, OfTwoSetupsAtOnceOneWins) {
  std::array<int, 2> statuses{};
  {
    // Each thread writes its own element, so the array needs no lock. The jthreads join at the end
    // of the block, so both answers are in before they are read.
    std::jthread first([&] { statuses[0] = handleAuth("setup", "POST", setupBody(), "").status; });
    std::jthread second([&] { statuses[1] = handleAuth("setup", "POST", setupBody(), "").status; });
  }
  // Either thread may win, so only the pair of statuses is fixed, not its order.
  std::ranges::sort(statuses);
  EXPECT_EQ(statuses, (std::array<int, 2>{200, 409}));
  EXPECT_EQ(store_->all(store::USERS_TABLE).size(), 1u);
}

TEST_F(AuthRoutes, SetupWithoutSettingsStoresNameAndPhone) {
  ASSERT_EQ(handleAuth("status", "GET", {}, "").data,
            (Json{{"needsSetup", true}, {"salonName", nullptr}}));
  ASSERT_EQ(handleAuth("setup", "POST", setupBody(), "").status, 200);
  const auto settings = *store_->get("settings", "singleton");
  EXPECT_EQ(settings.data, (Json{{"salonName", "Rose Salon"}, {"phone", "98450 12345"}}));
  EXPECT_EQ(settings.createdAt, util::nowIso());
  EXPECT_EQ(handleAuth("status", "GET", {}, "").data,
            (Json{{"needsSetup", false}, {"salonName", "Rose Salon"}}));
}

TEST_F(AuthRoutes, StatusReadsNoSalonNameFromSettingsThatAreNoObject) {
  // Looking up a key in an array must not make the route fail. A settings row alone does not count
  // as being set up either: needsSetup stays true with no account stored.
  store_->put("settings", {"singleton", Json::array({"Rose Salon"}), "", ""});
  const auto answer = handleAuth("status", "GET", {}, "");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.data, (Json{{"needsSetup", true}, {"salonName", nullptr}}));
}

// A wrong PIN, an unknown ID and a deactivated account share this text and status, so the answer
// does not tell which IDs exist.
constexpr const char* kInvalid = "Invalid ID or PIN / password.";

TEST_F(AuthRoutes, LoginRefusals) {
  addAccount("front.desk", "receptionist");
  addAccount("old.hand", "staff", "Garden7", false);
  struct Case {
    Json body;
    int status;
    const char* message;
  };
  // Missing, blank or non-text fields get 400; anything that could be a sign-in gets 401. The
  // leading space in " Garden7" makes it a different PIN. The throttle sets in after five counted
  // attempts, and front.desk appears in six cases: two answer 400 and are not counted, which
  // leaves four and keeps the last ones at 401.
  const Case cases[] = {
      {Json::object(), 400, "User ID and PIN / password are required."},
      {Json::array({"front.desk", "Garden7"}), 400, "User ID and PIN / password are required."},
      {{{"userId", "   "}, {"password", "Garden7"}},
       400,
       "User ID and PIN / password are required."},
      {{{"userId", "front.desk"}, {"password", ""}},
       400,
       "User ID and PIN / password are required."},
      {{{"userId", "front.desk"}, {"password", 1234}},
       400,
       "User ID and PIN / password are required."},
      {{{"userId", "front.desk"}, {"password", "Garden8"}}, 401, "Invalid ID or PIN / password."},
      {{{"userId", "front.desk"}, {"password", " Garden7"}}, 401, "Invalid ID or PIN / password."},
      {{{"userId", "nobody"}, {"password", "Garden7"}}, 401, "Invalid ID or PIN / password."},
      {{{"userId", "old.hand"}, {"password", "Garden7"}}, 401, "Invalid ID or PIN / password."},
      // Every length of PIN answers alike for a known and an unknown ID.
      {{{"userId", "front.desk"}, {"password", std::string(73, '7')}}, 401, kInvalid},
      {{{"userId", "nobody"}, {"password", std::string(73, '7')}}, 401, kInvalid},
      {{{"userId", "front.desk"}, {"password", std::string(600, '7')}}, 401, kInvalid},
      {{{"userId", "nobody"}, {"password", std::string(600, '7')}}, 401, kInvalid},
      {{{"userId", std::string(41, 'a')}, {"password", "Garden7"}}, 401, kInvalid},
      {{{"userId", std::string(8 << 20, 'a')}, {"password", "Garden7"}}, 401, kInvalid},
  };
  for (const auto& c : cases) {
    const auto answer = login(c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.dump();
    EXPECT_EQ(answer.data, (Json{{"error", c.message}})) << c.body.dump();
  }
}

TEST_F(AuthRoutes, UserIdsFoldAsThePageFoldsThem) {
  addAccount("kate.m", "staff");
  // U+212A, the Kelvin sign, lower-cases to a plain k, so this ID folds to "kate.m". Folding ASCII
  // letters alone would miss the account.
  EXPECT_EQ(login({{"userId", "\u212Aate.M"}, {"password", "Garden7"}}).status, 200);
}

TEST_F(AuthRoutes, AnIdLongerThanAnyAccountsIsNotCounted) {
  addAccount("front.desk", "receptionist");
  // Ten characters plus 31 make 41, one more than a user ID may have. Six tries would lock
  // front.desk if they were charged to it.
  const std::string tooLong = "front.desk" + std::string(31, 'x');
  for (int i = 0; i < 6; ++i) login({{"userId", tooLong}, {"password", "x1y2"}});
  EXPECT_EQ(login({{"userId", "front.desk"}, {"password", "Garden7"}}).status, 200);
}

// A new session revokes the older ones, so a refused sign-in must be turned away before one is
// started.
TEST_F(AuthRoutes, RefusedSignInKeepsTheCurrentSession) {
  addAccount("front.desk", "receptionist");
  addAccount("weak.one", "staff", "1234");
  const std::string token = signIn("front.desk");
  login({{"userId", "front.desk"}, {"password", "wrong-pin"}});
  // The PIN matches the stored hash, yet the answer is 403 with a code of its own, not the 401 of
  // a wrong PIN.
  const auto weak = login({{"userId", "weak.one"}, {"password", "1234"}});
  EXPECT_EQ(weak.status, 403);
  EXPECT_EQ(weak.data,
            (Json{{"error",
                   "This account uses a very common PIN / password, so sign-in is blocked. Ask "
                   "the owner to set a new one."},
                  {"code", "password_reset_required"}}));
  EXPECT_EQ(me(token).status, 200);
}

TEST_F(AuthRoutes, ThrottleCountsEveryAttemptPerCaseFoldedId) {
  addAccount("front.desk", "receptionist");
  addAccount("weak.one", "staff", "1234");
  // Four wrong tries in alternating case share one count and leave room for one more attempt.
  for (int i = 0; i < 4; ++i)
    login({{"userId", i % 2 ? "FRONT.DESK" : "front.desk"}, {"password", "x1y2"}});
  // The fifth attempt succeeds and starts the count afresh.
  EXPECT_EQ(login({{"userId", " Front.Desk "}, {"password", "Garden7"}}).status, 200);
  // Five wrong tries use up the fresh count, so the sixth is refused even though its PIN is right.
  for (int i = 0; i < 5; ++i) login({{"userId", "front.desk"}, {"password", "x1y2"}});
  const auto sixth = login({{"userId", "front.desk"}, {"password", "Garden7"}});
  EXPECT_EQ(sixth.status, 429);
  EXPECT_EQ(sixth.data["error"],
            "Too many sign-in attempts for this account. Try again in 15 minutes.");

  // Unknown IDs and weak-PIN refusals count too.
  for (const char* id : {"ghost", "weak.one"}) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_NE(login({{"userId", id}, {"password", "1234"}}).status, 429) << id;
    }
    EXPECT_EQ(login({{"userId", id}, {"password", "1234"}}).status, 429) << id;
  }

  // The window is 15 minutes, or 900,000 ms. All attempts above happened at startMs_, so one
  // millisecond past the window frees the ID.
  clock_->set(startMs_ + 900'001);
  EXPECT_EQ(login({{"userId", "front.desk"}, {"password", "Garden7"}}).status, 200);
}

TEST_F(AuthRoutes, RememberOnlyWhenExactlyTrue) {
  addAccount("front.desk", "receptionist");
  // The null entry stands for a body without the key. The text "true" and the number 1 must not
  // pass for a boolean.
  const std::pair<Json, bool> cases[] = {
      {true, true}, {"true", false}, {1, false}, {false, false}, {Json(), false}};
  for (const auto& [remember, remembered] : cases) {
    Json body{{"userId", "front.desk"}, {"password", "Garden7"}};
    if (!remember.is_null()) body["remember"] = remember;
    const auto answer = login(body);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.data["session"]["remembered"], remembered) << remember.dump();
    // 720 hours when remembered, 12 hours otherwise.
    EXPECT_EQ(answer.data["session"]["expiresAt"], startMs_ + (remembered ? 720 : 12) * kHourMs)
        << remember.dump();
  }
}

TEST_F(AuthRoutes, MeAndLogout) {
  addAccount("front.desk", "receptionist");
  EXPECT_EQ(me("").data, (Json{{"error", "Not logged in."}}));
  const std::string token = signIn("front.desk");
  const auto answer = me(token);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.data["account"]["userId"], "front.desk");
  // The stored row holds the hash, so the answer has to be a reduced copy of it.
  EXPECT_FALSE(answer.data["account"].contains("passwordHash"));

  EXPECT_EQ(handleAuth("logout", "POST", {}, token).data, (Json{{"ok", true}}));
  EXPECT_EQ(me(token).status, 401);
  // Logging out without a token succeeds as well, so a caller need not know whether it still has a
  // session.
  EXPECT_EQ(handleAuth("logout", "POST", {}, "").data, (Json{{"ok", true}}));
}

TEST_F(AuthRoutes, UnknownActionsAndMethods) {
  // A known action with the wrong method answers 404 just like an unknown or empty action.
  const std::pair<const char*, const char*> cases[] = {
      {"login", "GET"},  {"status", "POST"}, {"me", "POST"}, {"setup", "GET"},
      {"logout", "GET"}, {"reset", "POST"},  {"", "GET"}};
  for (const auto& [action, method] : cases) {
    const auto answer = handleAuth(action, method, {}, "");
    EXPECT_EQ(answer.status, 404) << action << " " << method;
    EXPECT_EQ(answer.data, (Json{{"error", "Not found."}}));
  }
}

}  // namespace
}  // namespace velmora::auth
