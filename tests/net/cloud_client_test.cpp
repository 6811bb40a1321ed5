#include "core/net/cloud_client.hpp"

#include <gtest/gtest.h>

#include "loopback_server.hpp"

namespace velmora::net {
namespace {

class CloudClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& routes = server_.routes();
    const auto json = [](const char* body, int status = 200) {
      return [=](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "application/json");
      };
    };
    routes.Get("/bookings", json(R"({"requests":[{"id":"r1"}]})"));
    routes.Post("/oauth/google/refresh", json(R"({"accessToken":"a","expiresIn":3600})"));
    routes.Delete("/bookings/r1", json("{}"));
    routes.Get("/expired", json(R"({"error":"Session expired.","code":"token_expired"})", 401));
    routes.Get("/gateway", [](const httplib::Request&, httplib::Response& res) {
      res.status = 502;
      res.set_content("<html><body>Bad gateway</body></html>", "text/html");
    });
    routes.Get("/plain-error", json(R"({"message":"no error member"})", 500));
    routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server_.start();
  }
  testing::LoopbackServer server_;
};

TEST_F(CloudClientTest, BaseAddressLosesTrailingSlashesAndFallsBackWhenEmpty) {
  const std::string compiled = getCloudBaseUrl();
  EXPECT_TRUE(compiled.starts_with("https://"));
  EXPECT_FALSE(compiled.ends_with("/"));
  {
    ScopedCloudEndpoint endpoint(server_.url() + "///");
    EXPECT_EQ(getCloudBaseUrl(), server_.url());
    EXPECT_TRUE(cloudRequest("/bookings"));
    EXPECT_EQ(server_.seen().path, "/bookings");
  }
  {
    ScopedCloudEndpoint endpoint("//", server_.url() + "/");
    EXPECT_EQ(getCloudBaseUrl(), server_.url());
  }
  EXPECT_EQ(getCloudBaseUrl(), compiled);
}

TEST_F(CloudClientTest, MethodHeadersAndBodyFollowTheOptions) {
  ScopedCloudEndpoint endpoint(server_.url());

  EXPECT_EQ(cloudRequest("/bookings"), Json::parse(R"({"requests":[{"id":"r1"}]})"));
  auto seen = server_.seen();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_FALSE(seen.headers.contains("Content-Type"));
  EXPECT_FALSE(seen.headers.contains("Authorization"));

  const Json body = {{"refreshToken", "r\u00e9"}, {"n", 1.5}};
  CloudRequestOptions post;
  post.body = body;
  post.token = "tok";
  EXPECT_EQ(cloudRequest("/oauth/google/refresh", post)->at("accessToken"), "a");
  seen = server_.seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, util::toJson(body));
  EXPECT_EQ(seen.header("content-type"), "application/json");
  EXPECT_EQ(seen.header("authorization"), "Bearer tok");

  CloudRequestOptions remove;
  remove.method = "DELETE";
  cloudRequest("/bookings/r1", remove);
  EXPECT_EQ(server_.seen().method, "DELETE");
  EXPECT_TRUE(server_.seen().body.empty());
}

TEST_F(CloudClientTest, EveryFailureIsACloudApiError) {
  struct Case {
    std::string path;
    std::string message;
    int status;
    std::optional<std::string> code;
  };
  const std::vector<Case> cases = {
      {"/expired", "Session expired.", 401, "token_expired"},
      {"/gateway", "Request failed (502)", 502, std::nullopt},
      {"/plain-error", "Request failed (500)", 500, std::nullopt},
      {"/missing", "Request failed (404)", 404, std::nullopt},
  };
  ScopedCloudEndpoint endpoint(server_.url());
  for (const Case& c : cases) {
    try {
      cloudRequest(c.path);
      ADD_FAILURE() << c.path << " succeeded";
    } catch (const CloudApiError& error) {
      EXPECT_EQ(error.what(), c.message) << c.path;
      EXPECT_EQ(error.status(), c.status) << c.path;
      EXPECT_EQ(error.code(), c.code) << c.path;
    }
  }
}

TEST_F(CloudClientTest, EmptySuccessAnswersNothing) {
  ScopedCloudEndpoint endpoint(server_.url());
  EXPECT_EQ(cloudRequest("/empty"), std::nullopt);
}

TEST_F(CloudClientTest, NothingListeningIsNoInternetConnection) {
  const std::string url = server_.url();
  server_.stop();
  ScopedCloudEndpoint endpoint(url);
  try {
    cloudRequest("/bookings");
    ADD_FAILURE() << "succeeded";
  } catch (const CloudApiError& error) {
    EXPECT_STREQ(error.what(), "No internet connection.");
    EXPECT_EQ(error.status(), 0);
    EXPECT_EQ(error.code(), std::nullopt);
  }
}

}  // namespace
}  // namespace velmora::net
