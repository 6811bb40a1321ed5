#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/backend/constants.hpp"
#include "core/util/json.hpp"
#include "embed/serving/content_policy.hpp"
#include "server/request_head.hpp"
#include "tests/embed/answer_checks.hpp"
#include "tests/embed/policy_parser.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/suite_server.hpp"

namespace velmora::server::testing {
namespace {

class ServerGuards : public SuiteServer<ServerGuards> {
 protected:
  static std::string hostHeader() { return "127.0.0.1:" + std::to_string(server_->port()); }
  static std::string origin() { return "http://" + hostHeader(); }

  // A request with our Host header unless `headers` names one, and Content-Length for a body.
  static RawResponse send(const std::string& method, const std::string& target,
                          std::string headers = "", const std::string& body = "") {
    std::string text = method + " " + target + " HTTP/1.1\r\n";
    if (headers.find("Host:") == std::string::npos) text += "Host: " + hostHeader() + "\r\n";
    if (!body.empty() || method == "POST") {
      headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return exchange(server_->port(), text + headers + "\r\n" + body);
  }
};

constexpr const char* kMarked = "X-Velmora-Api: 1\r\n";

void expectStartPage(const RawResponse& r, const std::string& origin) {
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type"), "text/html");
  EXPECT_EQ(r.header("access-control-allow-origin"), origin);
  EXPECT_TRUE(embed::parsePolicy(r.header("content-security-policy")).contains("script-src"));
  EXPECT_TRUE(r.body.starts_with("<!doctype html>")) << r.body.substr(0, 40);
}

TEST_F(ServerGuards, ServesTheStartPageForEveryPathThatIsNoFile) {
  expectStartPage(send("GET", "/"), origin());
  expectStartPage(send("GET", "/settings/backup"), origin());
  expectStartPage(send("GET", "/api/health"), origin());  // not marked
  expectStartPage(send("POST", "/api/payments/create-order", "", R"({"amount":1})"), origin());
  expectStartPage(send("GET", "/", "Origin: " + origin() + "\r\n"), origin());
  // Header values are read as sent: "%31" is no marker.
  expectStartPage(send("GET", "/api/health", "X-Velmora-Api: %31\r\n"), origin());
}

// No part of an answer is ever served: a range asks for nothing but the whole.
TEST_F(ServerGuards, RangesAreIgnored) {
  const auto whole = send("GET", "/");
  std::string ranges = "Range: bytes=0-";
  for (int i = 0; i < 2000; ++i) ranges += ",0-";
  for (const std::string& range : {std::string("Range: bytes=0-5"), ranges}) {
    const auto page = send("GET", "/", range + "\r\nIf-Range: x\r\n");
    EXPECT_EQ(page.status, 200);
    EXPECT_FALSE(page.has("content-range"));
    EXPECT_EQ(page.body, whole.body);
    const auto api = send("GET", "/api/health", kMarked + range + "\r\n");
    EXPECT_EQ(api.status, 200);
    EXPECT_EQ(api.body, R"({"ok":true,"mode":"device"})");
  }
}

// Compressing a large table's answer costs seconds and saves nothing over loopback.
TEST_F(ServerGuards, AnswersAreNeverCompressed) {
  const std::string offer = "Accept-Encoding: br, gzip\r\n";
  const auto page = send("GET", "/", offer);
  EXPECT_FALSE(page.has("content-encoding"));
  EXPECT_EQ(page.body, send("GET", "/").body);
  const auto api = send("GET", "/api/health", kMarked + offer);
  EXPECT_EQ(api.status, 200);
  EXPECT_FALSE(api.has("content-encoding"));
  EXPECT_EQ(api.body, R"({"ok":true,"mode":"device"})");
  const auto refused = send("GET", "/api/data/bills", kMarked + offer);
  EXPECT_EQ(refused.status, 401);
  EXPECT_FALSE(refused.has("content-encoding"));
  EXPECT_EQ(refused.body, R"({"error":"Not logged in."})");
}

TEST_F(ServerGuards, MarkedApiRequestsReachTheCore) {
  const auto health = send("GET", "/api/health", kMarked);
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.header("content-type"), "application/json");
  EXPECT_EQ(health.header("cache-control"), "no-store");
  EXPECT_EQ(health.body, R"({"ok":true,"mode":"device"})");

  const auto post =
      send("POST", "/api/health", std::string(kMarked) + "Origin: " + origin() + "\r\n", "{}");
  EXPECT_EQ(post.status, 200);
  EXPECT_EQ(post.body, R"({"ok":true,"mode":"device"})");

  const auto badJson = send("POST", "/api/health", kMarked, "{not json");
  EXPECT_EQ(badJson.status, 400);
  EXPECT_EQ(badJson.body, R"({"error":"Invalid JSON body."})");
  EXPECT_EQ(badJson.header("cache-control"), "no-store");
}

TEST_F(ServerGuards, TheBearerTokenNamesTheSession) {
  const auto setup = send("POST", "/api/auth/setup", kMarked,
                          R"({"salonName":"Lotus Salon","ownerName":"Asha","userId":"asha",)"
                          R"("password":"velvet-orchid-42"})");
  ASSERT_EQ(setup.status, 200) << setup.body;
  const auto token = util::parseJson(setup.body).value()["session"]["token"].get<std::string>();

  const auto me =
      send("GET", "/api/auth/me", std::string(kMarked) + "Authorization: Bearer " + token + "\r\n");
  EXPECT_EQ(me.status, 200) << me.body;
  EXPECT_EQ(send("GET", "/api/auth/me", kMarked).status, 401);
  EXPECT_EQ(
      send("GET", "/api/auth/me", std::string(kMarked) + "Authorization: Bearer x\r\n").status,
      401);
}

TEST_F(ServerGuards, AnUnchangedTableAnswers304WithoutABody) {
  const auto first = send("GET", "/api/data/services", kMarked);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body, R"({"rows":[]})");
  const std::string etag = first.header("etag");
  ASSERT_FALSE(etag.empty());

  const auto again =
      send("GET", "/api/data/services", std::string(kMarked) + "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(again.header("etag"), etag);
  EXPECT_EQ(again.header("cache-control"), "no-store");

  const auto twoLines =
      send("GET", "/api/data/services",
           std::string(kMarked) + "If-None-Match: \"other\"\r\nIf-None-Match: " + etag + "\r\n");
  EXPECT_EQ(twoLines.status, 304);
  const auto stale =
      send("GET", "/api/data/services", std::string(kMarked) + "If-None-Match: \"other\"\r\n");
  EXPECT_EQ(stale.status, 200);
  EXPECT_EQ(stale.body, first.body);
}

embed::testing::HeaderOf headersOf(const RawResponse& r) {
  return [r](std::string_view name) { return r.header(std::string(name)); };
}

// The path of the first embedded file the start page names with this ending.
std::string linkedAsset(const std::string& page, std::string_view ending) {
  for (auto at = page.find("/assets/"); at != std::string::npos;
       at = page.find("/assets/", at + 1)) {
    const auto end = page.find('"', at);
    const std::string path = page.substr(at, end - at);
    if (path.ends_with(ending)) return path;
  }
  return {};
}

TEST_F(ServerGuards, EveryKindOfAnswerForbidsFramingAndCarriesItsType) {
  const auto page = send("GET", "/");
  const std::string script = linkedAsset(page.body, ".js");
  const std::string stylesheet = linkedAsset(page.body, ".css");
  ASSERT_FALSE(script.empty() || stylesheet.empty()) << page.body.substr(0, 600);
  const auto services = send("GET", "/api/data/services", kMarked);
  const std::string etag = services.header("etag");
  const std::string host = "Host: " + hostHeader() + "\r\n";
  const auto tooLarge =
      exchange(server_->port(), "POST /api/health HTTP/1.1\r\n" + host +
                                    "X-Velmora-Api: 1\r\nExpect: 100-continue\r\n"
                                    "Content-Length: " +
                                    std::to_string(backend::MAX_BODY_BYTES + 1) + "\r\n\r\n");
  std::map<std::string, embed::testing::SeenAnswer, std::less<>> shared;
  const auto seen = [&](const char* what, const RawResponse& r) {
    shared[what] = {r.status, headersOf(r)};
  };
  seen("start page", page);
  seen("script", send("GET", script));
  seen("stylesheet", send("GET", stylesheet));
  seen("logo", send("GET", "/logo.png"));
  seen("path that is no file", send("GET", "/customers/list"));
  seen("API answer", send("GET", "/api/health", kMarked));
  seen("API error", send("GET", "/api/data/bills", kMarked));
  seen("unchanged table",
       send("GET", "/api/data/services", std::string(kMarked) + "If-None-Match: " + etag + "\r\n"));
  seen("body too large", tooLarge);
  embed::testing::expectEverySharedKind(shared);

  // The answers only this transport gives.
  struct Kind {
    const char* what;
    RawResponse answer;
    int status;
  };
  const Kind kinds[] = {
      {"other host", send("GET", "/", "Host: evil.example\r\n"), 421},
      {"other origin", send("GET", "/", "Origin: http://127.0.0.1:1\r\n"), 403},
      {"preflight", send("OPTIONS", "/api/health"), 405},
      {"no length", exchange(server_->port(), "POST /api/health HTTP/1.1\r\n" + host + "\r\n"),
       411},
      {"malformed head", exchange(server_->port(), "GET /\r\n" + host + "\r\n"), 400},
      {"head too large",
       exchange(server_->port(), "GET / HTTP/1.1\r\n" + host +
                                     "X: " + std::string(MAX_HEAD_BYTES, 'x') + "\r\n\r\n"),
       431},
  };
  for (const auto& kind : kinds) {
    EXPECT_EQ(kind.answer.status, kind.status) << kind.what;
    embed::testing::expectGuardedAnswer(kind.what, "", headersOf(kind.answer));
    EXPECT_FALSE(kind.answer.header("content-type").empty()) << kind.what;
  }
  // The page's own policy, with its script hashes, is the only one it carries.
  EXPECT_GT(embed::parsePolicy(page.header("content-security-policy")).at("script-src").size(), 1u);
}

struct Refused {
  std::string method;
  std::string target;
  std::string headers;
  int status;
};

void PrintTo(const Refused& r, std::ostream* os) {
  *os << r.method << " " << r.target << " " << r.headers;
}

class ServerRefusals : public ServerGuards, public ::testing::WithParamInterface<Refused> {};

TEST_P(ServerRefusals, AnswerWithoutServingOrCallingTheCore) {
  const Refused& c = GetParam();
  std::string headers = c.headers;
  const auto at = headers.find("{port}");
  if (at != std::string::npos) headers.replace(at, 6, std::to_string(server_->port()));
  const auto r = send(c.method, c.target, headers, c.method == "GET" ? "" : "{}");
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.header("content-security-policy"), embed::CONTENT_SECURITY_POLICY);
  EXPECT_FALSE(r.has("access-control-allow-origin"));
  EXPECT_FALSE(r.has("access-control-allow-methods"));
  EXPECT_FALSE(r.has("access-control-allow-headers"));
  EXPECT_NE(r.body, R"({"ok":true,"mode":"device"})");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRefusals,
    ::testing::Values(
        Refused{"GET", "/", "Host: evil.example\r\n", 421},
        Refused{"GET", "/", "Host: localhost:{port}\r\n", 421},
        Refused{"GET", "/", "Host: 127.0.0.1:1\r\n", 421},
        Refused{"POST", "/api/health", "Host: evil.example:80\r\nX-Velmora-Api: 1\r\n", 421},
        Refused{"GET", "/", "Host: 127.0.0.1:{port}\r\nHost: evil.example\r\n", 400},
        Refused{"GET", "/", "Origin: http://evil.example\r\n", 403},
        Refused{"GET", "/", "Origin: null\r\n", 403}, Refused{"GET", "/", "Origin:\r\n", 403},
        Refused{"GET", "/", "Origin:  \r\n", 403},
        // Header values are compared as sent, never percent-decoded.
        Refused{"GET", "/", "Origin: http%3A%2F%2F127.0.0.1%3A{port}\r\n", 403},
        Refused{"GET", "/", "Host: 127.0.0.1%3A{port}\r\n", 421},
        Refused{"GET", "/", "Host: 127.0.0.1:{port}%00.evil.example\r\n", 421},
        Refused{"GET", "/api/health", "Origin: http://127.0.0.1:1\r\nX-Velmora-Api: 1\r\n", 403},
        Refused{"POST", "/api/health", "Origin: http://evil.example\r\nX-Velmora-Api: 1\r\n", 403},
        Refused{"OPTIONS", "/api/health",
                "Origin: http://evil.example\r\nAccess-Control-Request-Method: POST\r\n", 403},
        Refused{"OPTIONS", "/api/health",
                "Access-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: "
                "x-velmora-api\r\n",
                405}));

TEST_F(ServerGuards, MalformedRequestsAnswer400) {
  const std::string host = "Host: " + hostHeader() + "\r\n";
  for (const std::string& request : {std::string("GARBAGE\r\n\r\n"), "GET /\r\n" + host + "\r\n",
                                     "GET / HTTP/1.1 extra\r\n" + host + "\r\n",
                                     "GET / HTTP/1.1\r\n" + host + "NoColon\r\n\r\n"}) {
    EXPECT_EQ(exchange(server_->port(), request).status, 400) << request;
  }
}

TEST_F(ServerGuards, BodiesOverTheCapAnswer413) {
  const std::string tooLong = std::to_string(backend::MAX_BODY_BYTES + 1);
  const std::string head = "POST /api/data/customers HTTP/1.1\r\nHost: " + hostHeader() +
                           "\r\nX-Velmora-Api: 1\r\nContent-Length: " + tooLong + "\r\n";
  // Asked first, it is refused before anything is sent.
  const auto asked = exchange(server_->port(), head + "Expect: 100-continue\r\n\r\n");
  EXPECT_EQ(asked.status, 413);
  // Sent whole, it is drained without being kept, and the client still learns why.
  const auto sent = exchange(server_->port(), head + "\r\n", backend::MAX_BODY_BYTES + 1);
  EXPECT_EQ(sent.status, 413);
  EXPECT_EQ(sent.body, R"({"error":"The request is too large."})");
  // Chunks, of a caller let through, are counted as they arrive.
  const auto setup = send("POST", "/api/auth/setup", kMarked,
                          R"({"salonName":"Lotus Salon","ownerName":"Asha","userId":"asha",)"
                          R"("password":"velvet-orchid-42"})");
  ASSERT_EQ(setup.status, 200) << setup.body;
  const auto token = util::parseJson(setup.body).value()["session"]["token"].get<std::string>();
  std::string chunked = "POST /api/data/customers HTTP/1.1\r\nHost: " + hostHeader() +
                        "\r\nX-Velmora-Api: 1\r\nAuthorization: Bearer " + token +
                        "\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(1 << 20, 'x');
  for (std::size_t sentBytes = 0; sentBytes <= backend::MAX_BODY_BYTES; sentBytes += chunk.size()) {
    chunked += "100000\r\n" + chunk + "\r\n";
  }
  EXPECT_EQ(exchange(server_->port(), chunked + "0\r\n\r\n").status, 413);
  // A body without any length is not read until the connection closes.
  EXPECT_EQ(exchange(server_->port(), "POST /api/health HTTP/1.1\r\nHost: " + hostHeader() +
                                          "\r\nX-Velmora-Api: 1\r\n\r\n")
                .status,
            411);
}

// A backup file alone may be larger than the cap: it goes to a file in the data folder.
TEST_F(ServerGuards, ABackupUploadOverTheCapIsReceivedIntoAFile) {
  const std::size_t size = backend::MAX_BODY_BYTES + 1;
  const std::string head = "POST /api/backup/upload HTTP/1.1\r\nHost: " + hostHeader() +
                           "\r\nX-Velmora-Api: 1\r\nContent-Type: application/octet-stream"
                           "\r\nContent-Length: " +
                           std::to_string(size) + "\r\n\r\n";
  const auto answer = exchange(server_->port(), head, size);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_TRUE(answer.body.starts_with(R"({"upload":"received-)")) << answer.body;
  std::size_t staged = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder_->path() / "backup-staging")) {
    if (entry.file_size() == size) ++staged;
  }
  EXPECT_EQ(staged, 1u);
}

}  // namespace
}  // namespace velmora::server::testing
