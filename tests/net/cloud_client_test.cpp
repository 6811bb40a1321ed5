/*
 * Checks cloudRequest() against a real HTTP server on the loopback interface: how the base address
 * is chosen, how options become method, headers and body, and how failures turn into
 * CloudApiError. The fixture registers canned routes and starts a new server for each test, and a
 * ScopedCloudEndpoint points the client at it for the length of a scope. Assertions look at both
 * ends: what the caller gets, and the last request the server recorded.
 */
#include "core/net/cloud_client.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/net/cloud_addresses.hpp"

#include "loopback_server.hpp"

namespace velmora::net {
namespace {

class CloudClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& routes = server_.routes();
    // The inner lambda captures by copy because the server calls it after this one has returned.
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
    // Two bytes over the limit, brackets included, yet valid JSON: only its size can make the
    // client refuse it.
    routes.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("[" + std::string(CLOUD_MAX_ANSWER_BYTES, ' ') + "]", "application/json");
    });
    // Two bytes every 200 ms: never slow enough for a low-speed limit, never done.
    routes.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
        static thread_local int sent = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Ends the stream after 150 pieces, about 30 s, so that a client without a time limit
        // still finishes and fails the test's 15 s bound instead of hanging.
        if (++sent > 150) return false;
        return sink.write("  ", 2);
      });
    });
    server_.start();
  }
  testing::LoopbackServer server_;
};

TEST_F(CloudClientTest, BaseAddressLosesTrailingSlashesAndFallsBackWhenEmpty) {
  const std::string compiled = getCloudBaseUrl();
  EXPECT_EQ(compiled, CLOUD_BASE_URL.empty() ? CLOUD_FALLBACK_URL : CLOUD_BASE_URL);
  EXPECT_TRUE(compiled.starts_with("https://"));
  EXPECT_FALSE(compiled.ends_with("/"));
  {
    ScopedCloudEndpoint endpoint(server_.url() + "///");
    EXPECT_EQ(getCloudBaseUrl(), server_.url());
    EXPECT_TRUE(cloudRequest("/bookings"));
    EXPECT_EQ(server_.seen().path, "/bookings");
  }
  {
    // A base of slashes alone trims to nothing, so the second argument is used, and it loses its
    // trailing slash as well.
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
  // The method is left unset: a body alone has to turn the request into a POST.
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
  // Only the first body is JSON with an error member, which supplies message and code; the others
  // get a message built from the status. No route matches /missing, so the server itself answers
  // 404.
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

// Each with its own sentence; none of them is a missing connection.
TEST_F(CloudClientTest, AnOversizedAnswerOrAnUnsendableRequestSaysSo) {
  ScopedCloudEndpoint endpoint(server_.url());
  // Gives back the error text, or "succeeded" when nothing was thrown, so that one comparison
  // covers both outcomes. Status 0 is expected even for /huge, where the server did answer.
  const auto failure = [](const std::string& path, const CloudRequestOptions& options) {
    try {
      cloudRequest(path, options);
    } catch (const CloudApiError& error) {
      EXPECT_EQ(error.status(), 0) << path;
      return std::string(error.what());
    }
    return std::string("succeeded");
  };
  EXPECT_EQ(failure("/huge", {}), "The cloud service sent more data than expected.");
  CloudRequestOptions badToken;
  // The line break would end the Authorization header and start another one.
  badToken.token = "tok\r\nX-Other: 1";
  EXPECT_EQ(failure("/bookings", badToken), "This request to the cloud service could not be sent.");
  CloudRequestOptions badMethod;
  // The space would let the method carry a target of its own into the request line.
  badMethod.method = "GET /x";
  EXPECT_EQ(failure("/bookings", badMethod),
            "This request to the cloud service could not be sent.");
}

TEST_F(CloudClientTest, ATricklingAnswerEndsAtTheTimeLimit) {
  ScopedCloudEndpoint endpoint(server_.url(), {}, std::chrono::milliseconds(1500));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(cloudRequest("/trickle"), CloudApiError);
  // Far above the 1.5 s limit to allow for a slow machine, but half of what the route would take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(CloudClientTest, EmptySuccessAnswersNothing) {
  ScopedCloudEndpoint endpoint(server_.url());
  EXPECT_EQ(cloudRequest("/empty"), std::nullopt);
}

TEST_F(CloudClientTest, NothingListeningIsNoInternetConnection) {
  const std::string url = server_.url();
  // Frees the port while url keeps its number, so the connection attempt is refused.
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
