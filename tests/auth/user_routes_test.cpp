/*
 * Drives the account routes as a signed-in owner and checks the status, the exact error body and
 * what the users table holds afterwards. The fixture stores an owner and a receptionist and signs
 * in the owner, whose token call() passes on; handleUsers is called directly where a test needs
 * another token or none. Tables of refused cases run against one store, so a row count or a
 * snapshot after the loop shows whether a refused request wrote something. Signing in with a new
 * or changed password shows that it took effect.
 */
#include <gtest/gtest.h>

#include "auth_fixture.hpp"

namespace velmora::auth {
namespace {

using testing::handleAuth;
using testing::handleUsers;

using api::QueryParams;

const char* const kRoleMessage = "Role must be manager, staff or receptionist.";
const char* const kNameMessage = "A name (up to 80 characters) is required.";

class UserRoutes : public testing::AuthTest {
 protected:
  void SetUp() override {
    AuthTest::SetUp();
    ownerId_ = addAccount("asha.r", "owner");
    deskId_ = addAccount("front.desk", "receptionist");
    ownerToken_ = signIn("asha.r");
  }

  api::ApiResponse call(const char* method, const Json& body = Json::object(),
                        const QueryParams& query = {}) {
    return handleUsers(method, body, query, ownerToken_);
  }

  static QueryParams idQuery(const std::string& id) { return QueryParams({{"id", id}}); }

  // Accepted as it stands. The create trims the blanks around userId and name, as
  // CreatedAccountSignsIn shows.
  static Json newAccount() {
    return Json{{"userId", " New.Stylist "},
                {"name", " Mira "},
                {"role", "staff"},
                {"password", "Curl99x"}};
  }

  std::string ownerId_;
  std::string deskId_;
  std::string ownerToken_;
};

TEST_F(UserRoutes, OnlyTheSignedInOwnerGetsIn) {
  const std::string managerToken = [&] {
    addAccount("the.manager", "manager");
    return signIn("the.manager");
  }();
  // PATCH is in the list although no route takes it: the owner gets 405 for it in DeleteRules, but
  // here it answers 401 and 403, so session and role are checked before the method.
  for (const char* method : {"GET", "POST", "PUT", "DELETE", "PATCH"}) {
    const auto anonymous = handleUsers(method, newAccount(), idQuery(deskId_), "");
    EXPECT_EQ(anonymous.status, 401) << method;
    EXPECT_EQ(anonymous.data, (Json{{"error", "Not logged in."}}));
    const auto manager = handleUsers(method, newAccount(), idQuery(deskId_), managerToken);
    EXPECT_EQ(manager.status, 403) << method;
    EXPECT_EQ(manager.data, (Json{{"error", "You do not have permission to do that."}}));
  }
  // The fixture's two accounts and the manager: no POST added a row and no DELETE removed the
  // receptionist's.
  EXPECT_EQ(store_->all(store::USERS_TABLE).size(), 3u);
}

TEST_F(UserRoutes, AnAccountWithoutARoleIsRefused) {
  // The row's data is a JSON list, so "owner" is an element of it and not a role field. The
  // session is started directly because the row has no password to sign in with.
  store_->put(store::USERS_TABLE, {"user-restored", Json::array({"owner"}), "", ""});
  const std::string token = startSession("user-restored", false).token;
  for (const char* method : {"GET", "POST"}) {
    const auto answer = handleUsers(method, newAccount(), {}, token);
    EXPECT_EQ(answer.status, 403) << method;
    EXPECT_EQ(answer.data, (Json{{"error", "You do not have permission to do that."}}));
  }
}

TEST_F(UserRoutes, ListsAccountsWithoutHashes) {
  const auto answer = call("GET");
  ASSERT_EQ(answer.status, 200);
  ASSERT_EQ(answer.data["rows"].size(), 2u);
  for (const auto& row : answer.data["rows"]) {
    EXPECT_FALSE(row.contains("passwordHash"));
    EXPECT_EQ(row["active"], true);
  }
}

TEST_F(UserRoutes, CreateChecksInOrder) {
  struct Case {
    Json changes;
    int status;
    const char* message;
  };
  // Where a body breaks two rules, the message tells which check comes first: user ID before name,
  // name before role, and password before the taken ID, since Front.Desk with 0000 answers 400 and
  // not 409. The last case also shows that a taken ID is found whatever its case, as the stored
  // one is front.desk.
  const Case cases[] = {
      {{{"userId", "ab"}, {"name", ""}},
       400,
       "User ID must be 3-40 characters: letters, numbers, dot, dash, underscore or @."},
      {{{"name", "    "}, {"role", "owner"}}, 400, kNameMessage},
      {{{"name", std::string(81, 'm')}}, 400, kNameMessage},
      {{{"role", "owner"}}, 400, kRoleMessage},
      {{{"role", nullptr}}, 400, kRoleMessage},
      {{{"role", "Staff"}}, 400, kRoleMessage},
      {{{"userId", "Front.Desk"}, {"password", "0000"}},
       400,
       "That PIN / password is too easy to guess. Choose another."},
      {{{"password", "new.stylist"}}, 400, "PIN / password cannot be the same as the user ID."},
      {{{"userId", "Front.Desk"}}, 409, "That user ID is already taken."},
  };
  for (const auto& c : cases) {
    Json body = newAccount();
    // Only the keys named in the case are replaced; the rest of the body stays valid, so the
    // answer can be put down to the change.
    body.update(c.changes);
    const auto answer = call("POST", body);
    EXPECT_EQ(answer.status, c.status) << c.changes.dump();
    EXPECT_EQ(answer.data, (Json{{"error", c.message}})) << c.changes.dump();
  }
  EXPECT_EQ(store_->all(store::USERS_TABLE).size(), 2u);
}

TEST_F(UserRoutes, CreatedAccountSignsIn) {
  const auto answer = call("POST", newAccount());
  ASSERT_EQ(answer.status, 200) << answer.data.dump();
  const auto& account = answer.data["account"];
  EXPECT_TRUE(account["id"].get<std::string>().starts_with("user-"));
  // The whole object is compared, so an extra field such as a password hash would fail here. The
  // id is taken from the answer because it is made by the create. The time matches only while the
  // fixture's clock stands still between the create and this line.
  EXPECT_EQ(account, (Json{{"id", account["id"]},
                           {"userId", "New.Stylist"},
                           {"name", "Mira"},
                           {"role", "staff"},
                           {"active", true},
                           {"createdAt", util::nowIso()}}));
  const auto stored = *store_->get(store::USERS_TABLE, account["id"].get<std::string>());
  EXPECT_EQ(stored.createdAt, util::nowIso());
  EXPECT_EQ(stored.updatedAt, stored.createdAt);
  // The answer keeps the capitals of New.Stylist, yet the lower-case spelling signs in.
  EXPECT_FALSE(signIn("new.stylist", "Curl99x").empty());
}

TEST_F(UserRoutes, ChangeRules) {
  const std::string otherOwner = addAccount("second.owner", "owner");
  struct Case {
    Json body;
    int status;
    const char* message;
  };
  // An id that is empty or not a string counts as missing, and "active" must be a real boolean, so
  // the text "false" is refused. FRONT.DESK equals the stored front.desk once case is ignored.
  const Case cases[] = {
      {Json::object(), 400, "\"id\" is required."},
      {{{"id", ""}}, 400, "\"id\" is required."},
      {{{"id", 7}}, 400, "\"id\" is required."},
      {{{"id", "user-missing"}}, 404, "User not found."},
      {{{"id", otherOwner}, {"name", "X"}},
       403,
       "An owner account can only be changed by that owner."},
      {{{"id", deskId_}, {"name", 5}}, 400, kNameMessage},
      {{{"id", deskId_}, {"name", std::string(81, 'n')}}, 400, kNameMessage},
      {{{"id", ownerId_}, {"role", "manager"}}, 403, "You cannot change that account\u2019s role."},
      {{{"id", deskId_}, {"role", "owner"}}, 400, kRoleMessage},
      {{{"id", deskId_}, {"active", "false"}}, 400, "\"active\" must be true or false."},
      {{{"id", ownerId_}, {"active", false}}, 403, "You cannot deactivate that account."},
      {{{"id", deskId_}, {"newPassword", "FRONT.DESK"}},
       400,
       "PIN / password cannot be the same as the user ID."},
      {{{"id", deskId_}, {"name", "Desk"}, {"newPassword", "abc"}},
       400,
       "PIN / password must be at least 4 characters."},
  };
  // Whole records are compared, so a half-applied change would show: the last case sends a valid
  // name beside a password that is too short, and the name must not be stored either.
  const auto before = store_->all(store::USERS_TABLE);
  for (const auto& c : cases) {
    const auto answer = call("PUT", c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.dump();
    EXPECT_EQ(answer.data, (Json{{"error", c.message}})) << c.body.dump();
  }
  EXPECT_EQ(store_->all(store::USERS_TABLE), before);
}

TEST_F(UserRoutes, AnAccountStoredAsAListChangesAsAnEmptyObject) {
  store_->put(store::USERS_TABLE, {"user-listed", Json::array({"owner"}), "", ""});
  const auto answer = call("PUT", {{"id", "user-listed"}, {"role", "staff"}, {"name", "Rae"}});
  EXPECT_EQ(answer.status, 200) << answer.data.dump();
  // The exact match leaves no room for the old list element or for a default such as "active".
  EXPECT_EQ(store_->get(store::USERS_TABLE, "user-listed")->data,
            (Json{{"name", "Rae"}, {"role", "staff"}}));
}

TEST_F(UserRoutes, ChangesApplyTogether) {
  // An owner may send their own role and active state back unchanged; ChangeRules shows the 403
  // when either value differs.
  const auto unchangedOwner =
      call("PUT", {{"id", ownerId_}, {"role", "owner"}, {"active", true}, {"name", " Asha "}});
  EXPECT_EQ(unchangedOwner.status, 200) << unchangedOwner.data.dump();
  EXPECT_EQ(unchangedOwner.data["account"]["name"], "Asha");

  const auto oldHash = store_->get(store::USERS_TABLE, deskId_)->data["passwordHash"];
  // Moves the clock on so that the stamp of the update differs from that of the creation.
  clock_->set(startMs_ + 5'000);
  // An empty newPassword means no new password, and userId is not a field that a change can set:
  // the request succeeds and both stored values stay as they were.
  const auto renamed =
      call("PUT", {{"id", deskId_}, {"name", "Desk"}, {"newPassword", ""}, {"userId", "hijack"}});
  ASSERT_EQ(renamed.status, 200);
  auto stored = *store_->get(store::USERS_TABLE, deskId_);
  EXPECT_EQ(stored.data["passwordHash"], oldHash);
  EXPECT_EQ(stored.data["userId"], "front.desk");
  EXPECT_EQ(stored.updatedAt, util::nowIso());
  EXPECT_NE(stored.createdAt, stored.updatedAt);

  const auto changed = call(
      "PUT", {{"id", deskId_}, {"role", "manager"}, {"active", false}, {"newPassword", "Tide42"}});
  ASSERT_EQ(changed.status, 200);
  EXPECT_EQ(changed.data["account"]["role"], "manager");
  EXPECT_EQ(changed.data["account"]["active"], false);
  // The password is the right one by now, so the 401 comes from the account being inactive. Once
  // it is active again the same password signs in, which shows that one PUT stored both.
  EXPECT_EQ(
      handleAuth("login", "POST", {{"userId", "front.desk"}, {"password", "Tide42"}}, "").status,
      401);
  ASSERT_EQ(call("PUT", {{"id", deskId_}, {"active", true}}).status, 200);
  EXPECT_FALSE(signIn("front.desk", "Tide42").empty());
}

TEST_F(UserRoutes, DeleteRules) {
  const std::string otherOwner = addAccount("second.owner", "owner");
  struct Case {
    QueryParams query;
    int status;
    Json data;
  };
  // Deleting an id that does not exist answers ok. The signed-in account is an owner too, but gets
  // the message about itself, so that check comes before the one for owner accounts.
  const Case cases[] = {
      {QueryParams(), 400, {{"error", "\"id\" query param is required."}}},
      {idQuery(""), 400, {{"error", "\"id\" query param is required."}}},
      {idQuery("user-missing"), 200, {{"ok", true}}},
      {idQuery(ownerId_),
       403,
       {{"error", "You cannot delete the account you are signed in with."}}},
      {idQuery(otherOwner), 403, {{"error", "An owner account cannot be deleted."}}},
  };
  for (const auto& c : cases) {
    const auto answer = call("DELETE", Json::object(), c.query);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.data, c.data);
  }
  // The fixture's two accounts and the second owner are all still there.
  EXPECT_EQ(store_->all(store::USERS_TABLE).size(), 3u);
  EXPECT_EQ(call("DELETE", Json::object(), idQuery(deskId_)).data, (Json{{"ok", true}}));
  EXPECT_FALSE(store_->get(store::USERS_TABLE, deskId_));
  EXPECT_EQ(call("PATCH").data, (Json{{"error", "Method not allowed."}}));
  EXPECT_EQ(call("PATCH").status, 405);
}

}  // namespace
}  // namespace velmora::auth
