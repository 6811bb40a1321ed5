/*
 * Sends whole requests through backend::handleLocalRequest, so the router has to split the path,
 * parse the body text and pass on the token before a sign-in route runs. One login token is
 * followed until logout ends it.
 */
#include <gtest/gtest.h>

#include "auth_fixture.hpp"
#include "core/backend/router.hpp"
#include "core/util/json.hpp"

namespace velmora::auth {
namespace {

class RequestPath : public testing::AuthTest {};

// The body is raw JSON text, as a client would send it, and is left out for requests that have
// none.
api::ApiResponse request(const std::string& method, const std::string& path,
                         const std::string& token, std::optional<std::string> body = {}) {
  return backend::handleLocalRequest({method, path, std::move(body), token});
}

TEST_F(RequestPath, LoginTokenOpensMeUntilLogout) {
  addAccount("front.desk", "receptionist");
  const auto signedIn =
      request("POST", "/api/auth/login", "",
              util::toJson(Json{{"userId", "front.desk"}, {"password", "Garden7"}}));
  ASSERT_EQ(signedIn.status, 200) << signedIn.data.dump();
  const std::string token = signedIn.data["session"]["token"];

  const auto me = request("GET", "/api/auth/me", token);
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(me.data["account"]["userId"], "front.desk");
  EXPECT_EQ(request("GET", "/api/auth/me", "").status, 401);

  EXPECT_EQ(request("POST", "/api/auth/logout", token).data, (Json{{"ok", true}}));
  // The same token that worked before must now be refused.
  const auto after = request("GET", "/api/auth/me", token);
  EXPECT_EQ(after.status, 401);
  EXPECT_EQ(after.data, (Json{{"error", "Not logged in."}}));
}

}  // namespace
}  // namespace velmora::auth
