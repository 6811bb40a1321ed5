/*
 * Exercises sendHttpRequest() against a loopback server: what a good answer contains, and which
 * requests and answers are refused with HttpError. Since the server speaks plain HTTP, send() by
 * default uses options that permit it on loopback, and tests that need other options pass their
 * own. Some refusals are also checked from the server's side, to show what did or did not get out.
 */
#include "core/net/http_client.hpp"

#include <gtest/gtest.h>

#include "loopback_server.hpp"

namespace velmora::net {
namespace {

// "booked", gzip-coded.
const std::string kGzipBooked(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x4b\xca\xcf\xcf\x4e\x4d\x01\x00\x59\x16\x0e\x9a"
    "\x06\x00\x00\x00",
    26);

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Answer", "42");
      res.set_content("hi", "text/plain");
    });
    server_.routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/hello");
    });
    server_.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'x'), "text/plain");
    });
    server_.routes().Get("/coded", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(kGzipBooked, "application/octet-stream");
    });
    server_.start();
  }
  static HttpResponse send(const HttpRequest& request, const HttpOptions& options = loopback()) {
    return sendHttpRequest(request, options);
  }
  static HttpOptions loopback() {
    HttpOptions options;
    options.allowLoopbackHttp = true;
    return options;
  }
  testing::LoopbackServer server_;
};

TEST_F(HttpClientTest, AnswersStatusBodyAndHeaders) {
  HttpRequest request;
  request.url = server_.url() + "/hello";
  const HttpResponse response = send(request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "hi");
  EXPECT_EQ(response.header("x-answer"), "42");
  EXPECT_EQ(response.header("X-Missing"), std::nullopt);
}

TEST_F(HttpClientTest, RefusesAnythingButHttpsBeforeConnecting) {
  const auto port = server_.url().substr(std::string("http://127.0.0.1").size());
  struct Case {
    std::string url;
    bool allowLoopbackHttp;
  };
  const std::vector<Case> cases = {
      {server_.url() + "/hello", false},
      {"http://localhost" + port + "/hello", true},
      {"http://127.0.0.2" + port + "/hello", true},
      {"ftp://127.0.0.1" + port + "/hello", true},
      {"file:///etc/hostname", true},
      {"not a url", true},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.url = c.url;
    HttpOptions options;
    options.allowLoopbackHttp = c.allowLoopbackHttp;
    EXPECT_THROW(send(request, options), HttpError) << c.url;
  }
  EXPECT_EQ(server_.seen().count, 0);
}

TEST_F(HttpClientTest, NeverFollowsARedirectToPlainHttp) {
  HttpRequest request;
  request.url = server_.url() + "/moved";
  EXPECT_THROW(send(request), HttpError);
  // The server records a request before its answer goes out, so /moved as the last path shows that
  // /hello was never asked for.
  EXPECT_EQ(server_.seen().path, "/moved");
}

TEST_F(HttpClientTest, RefusesHeaderInjectionAndOversizedAnswers) {
  HttpRequest injected;
  injected.url = server_.url() + "/hello";
  // Sent as written, the value would end its line and add x-evil as a header of its own.
  injected.headers = {{"x-note", "a\r\nx-evil: 1"}};
  EXPECT_THROW(send(injected), HttpError);

  HttpRequest big;
  big.url = server_.url() + "/big";
  HttpOptions small = loopback();
  small.maxResponseBytes = 1024;
  EXPECT_THROW(send(big, small), HttpError);
}

TEST_F(HttpClientTest, DecodesCodedAnswersUnlessToldNotTo) {
  HttpRequest request;
  request.url = server_.url() + "/coded";
  EXPECT_EQ(send(request).body, "booked");
  // header() gives an empty string for an absent header, so this shows that the client offered
  // codings, and the check below that it offered none.
  EXPECT_NE(server_.seen().header("Accept-Encoding"), "");

  HttpOptions asSent = loopback();
  asSent.decodeContent = false;
  EXPECT_EQ(send(request, asSent).body, kGzipBooked);
  EXPECT_EQ(server_.seen().header("Accept-Encoding"), "");
}

}  // namespace
}  // namespace velmora::net
