/*
 * Sends requests for the booking actions straight into the backend's local router and checks the
 * status codes and JSON answers. The fixture's scripted cloud logs what reached it, which tells a
 * skipped action from one that was sent. Calls within a test build on each other: a publication
 * sets the switch that a later run obeys.
 */
#include <gtest/gtest.h>

#include "core/backend/router.hpp"

#include "booking_fixture.hpp"

namespace velmora::bookings {
namespace {

using testing::CloudScript;
using testing::kPageUrl;
using testing::kToken;

class BookingRoutesTest : public testing::BookingTest {
 protected:
  // An empty token stands for a caller who is not signed in.
  api::ApiResponse call(const std::string& method, const std::string& action,
                        const std::string& token, std::optional<std::string> body = std::nullopt) {
    return backend::handleLocalRequest({method, "/api/booking/" + action, std::move(body), token});
  }
};

TEST_F(BookingRoutesTest, TheOwnerPublishesAndPullsAnyAccountRunsTheBackgroundSync) {
  const std::string staff = signIn("staff");
  EXPECT_EQ(call("POST", "run", staff).data, Json({{"added", 0}}));  // no salon name yet
  // The first entry spells out std::pair and so fixes the type that the bare braces after it take.
  for (const auto& [method, action] :
       {std::pair{"GET", "status"}, {"POST", "publish"}, {"POST", "pull"}}) {
    const auto refused = call(method, action, staff);
    EXPECT_EQ(refused.status, 403) << action;
    EXPECT_EQ(refused.data, Json({{"error", "You do not have permission to do that."}}));
    EXPECT_EQ(call(method, action, "").status, 401) << action;
  }
  EXPECT_EQ(call("POST", "run", "").status, 401);

  const std::string owner = signIn("owner");
  nameSalon("Glow Studio");
  listRequests({{"requests", Json::array({Json{{"id", "r1"}}})}});
  const auto published = call("POST", "publish", owner, R"({"enabled":false})");
  EXPECT_EQ(published.status, 200);
  EXPECT_EQ(published.data, Json({{"url", kPageUrl}}));
  EXPECT_EQ(cloud_.log().pages.back()["enabled"], false);
  // The run obeys the switch recorded by the last publication. lists staying at 0 shows that the
  // cloud was not asked, though r1 is waiting there.
  EXPECT_EQ(call("POST", "run", owner).data, Json({{"added", 0}}));  // turned off: nothing sent
  EXPECT_EQ(cloud_.log().lists, 0);

  EXPECT_EQ(call("POST", "publish", owner, "{}").status, 200);  // enabled when not given
  EXPECT_EQ(cloud_.log().pages.back()["enabled"], true);
  EXPECT_EQ(call("POST", "pull", owner).data, Json({{"added", 1}}));

  const auto status = call("GET", "status", owner);
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.data["enabled"], true);
  EXPECT_EQ(status.data["url"], kPageUrl);
  EXPECT_TRUE(status.data["lastPulledAt"].is_string());
  EXPECT_EQ(util::toJson(status.data).find(kToken), std::string::npos);
}

TEST_F(BookingRoutesTest, CloudFailuresAnswer502WithTheirSentence) {
  const std::string owner = signIn("owner");
  struct Case {
    const char* why;
    std::string action;
    std::string body;
    int status;
    std::string sentence;
  };
  const Case cases[] = {
      {"not a switch", "publish", R"({"enabled":"yes"})", 400,
       "The online booking switch must be true or false."},
      {"the cloud's sign-in ran out", "publish", "{}", 502, "Session expired."},
      {"the cloud's refusal", "pull", "{}", 502, "Session expired."},
  };
  // The cloud's 403 and 401 both come back as 502, so they are not mistaken for this caller's own
  // rights or session. The bad switch gets 400 and its own sentence, although the cloud is set to
  // refuse.
  cloud_.script([](CloudScript& s) {
    s.pageStatus = 403;
    s.pageBody = R"({"error":"Session expired."})";
    s.requestsStatus = 401;
    s.requestsBody = R"({"error":"Session expired."})";
  });
  for (const auto& c : cases) {
    const auto answer = call("POST", c.action, owner, c.body);
    EXPECT_EQ(answer.status, c.status) << c.why;
    EXPECT_EQ(answer.data, Json({{"error", c.sentence}})) << c.why;
  }

  endpoint_.reset();
  net::ScopedCloudEndpoint nobody("http://127.0.0.1:1");
  // With the stored registration gone, the pull has to register first and gets no answer at the
  // new endpoint. The status request below still answers 200.
  store_->remove("_meta", "booking-credentials");
  const auto offline = call("POST", "pull", owner);
  EXPECT_EQ(offline.status, 502);
  EXPECT_EQ(offline.data["error"],
            "This device is not registered for online booking yet. Connect to the internet and "
            "try again.");
  EXPECT_EQ(call("GET", "status", owner).status, 200);
  // A known action with the wrong method gives 405, an unknown action 404.
  EXPECT_EQ(call("GET", "publish", owner).status, 405);
  EXPECT_EQ(call("POST", "sync", owner).status, 404);
}

}  // namespace
}  // namespace velmora::bookings
