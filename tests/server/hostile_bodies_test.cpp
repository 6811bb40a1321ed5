// Bodies sent by a hostile process on this computer: too large for their caller, or trickled.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/json.hpp"
#include "server/strict_http_server.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/suite_server.hpp"

namespace velmora::server::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection that sends what it is told, when it is told.
class Sender {
 public:
  explicit Sender(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(fd_); }

  [[nodiscard]] bool connected() const { return connected_; }
  bool send(std::string_view text) const {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // What arrives until the server closes, or `wait` has passed.
  [[nodiscard]] std::string untilClosed(std::chrono::milliseconds wait) const {
    std::string out;
    const auto until = Clock::now() + wait;
    char buf[4096];
    while (Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const auto n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return out.empty() ? std::string("(closed)") : out;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return {};  // still open
  }
  // What has arrived so far, without waiting.
  void takeArrived(std::string& into) const {
    char buf[4096];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      const auto n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) return;
      into.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

class HostileBodies : public SuiteServer<HostileBodies> {
 protected:
  static int port() { return server_->port(); }
  static std::string host() { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }

  // The head of a marked request declaring `length` bytes of body.
  static std::string head(const std::string& method, const std::string& target, std::size_t length,
                          const std::string& headers = "") {
    return method + " " + target + " HTTP/1.1\r\n" + host() + "X-Velmora-Api: 1\r\n" + headers +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  }
  static std::string ownerToken() {
    const std::string body = R"({"salonName":"Lotus Salon","ownerName":"Asha","userId":"asha",)"
                             R"("password":"velvet-orchid-42"})";
    const auto setup = exchange(port(), head("POST", "/api/auth/setup", body.size()) + body);
    EXPECT_EQ(setup.status, 200) << setup.body;
    return util::parseJson(setup.body).value()["session"]["token"].get<std::string>();
  }
};

struct Early {
  const char* what;
  std::string method;
  std::string target;
  std::string headers;
  std::size_t length;
  int status;
  std::string body;  // empty: not compared
};

// Only the head is sent: each answer comes although no byte of the body ever does, so none was
// waited for, read or held.
TEST_F(HostileBodies, LargeBodiesAreAnsweredBeforeTheyAreRead) {
  constexpr std::size_t k10MB = 10'000'000;
  constexpr std::size_t k60MB = 60'000'000;
  const std::string notLoggedIn = R"({"error":"Not logged in."})";
  const std::string tooLarge = R"({"error":"The request is too large."})";
  const Early cases[] = {
      {"anonymous row", "POST", "/api/data/customers", "", k60MB, 401, notLoggedIn},
      {"unknown token", "POST", "/api/data/customers", "Authorization: Bearer nonsense\r\n", k60MB,
       401, notLoggedIn},
      {"anonymous settings", "PUT", "/api/data/settings", "", k10MB, 401, notLoggedIn},
      {"anonymous accounts", "POST", "/api/users", "", k10MB, 401, notLoggedIn},
      {"sign-in", "POST", "/api/auth/login", "", k10MB, 413, tooLarge},
      {"setup", "POST", "/api/auth/setup", "", 100'000, 413, tooLarge},
      {"health", "POST", "/api/health", "", 100'000, 413, tooLarge},
      {"booking request over a row", "POST", "/api/data/appointments", "", k10MB, 413, tooLarge},
      {"no route", "POST", "/api/nowhere", "", k10MB, 404, R"({"error":"Not found."})"},
      {"body on a read", "GET", "/api/data/services", "", k10MB, 413, tooLarge},
      {"other site", "POST", "/api/data/customers", "Origin: http://evil.example\r\n", k60MB, 403,
       ""},
  };
  for (const auto& c : cases) {
    const auto answer = exchange(port(), head(c.method, c.target, c.length, c.headers));
    EXPECT_EQ(answer.status, c.status) << c.what;
    if (!c.body.empty()) {
      EXPECT_EQ(answer.body, c.body) << c.what;
    }
    EXPECT_EQ(answer.header("connection"), "close") << c.what;
  }
  // A file request's body is never read: the page is served without it.
  const auto page = exchange(port(), "POST / HTTP/1.1\r\n" + host() +
                                         "Content-Length: " + std::to_string(k60MB) + "\r\n\r\n");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.starts_with("<!doctype html>"));
  // Asked first, the caller is refused before being told to send.
  const auto asked =
      exchange(port(), head("POST", "/api/data/customers", k10MB, "Expect: 100-continue\r\n"));
  EXPECT_EQ(asked.status, 401);
}

TEST_F(HostileBodies, ACallerLetThroughSendsLargeRows) {
  const std::string token = ownerToken();
  const std::string auth = "Authorization: Bearer " + token + "\r\n";
  const std::string row =
      util::toJson(Json{{"id", "cust-1"}, {"name", "Asha"}, {"notes", std::string(300'000, 'n')}});
  const auto created =
      exchange(port(), head("POST", "/api/data/customers", row.size(), auth) + row);
  EXPECT_EQ(created.status, 200) << created.body.substr(0, 200);
  // In chunks too, of unknown length until the last.
  const std::string again =
      util::toJson(Json{{"id", "cust-2"}, {"name", "Ravi"}, {"notes", std::string(300'000, 'm')}});
  char size[32];
  std::snprintf(size, sizeof size, "%zx", again.size());
  const auto chunked = exchange(
      port(), "POST /api/data/customers HTTP/1.1\r\n" + host() + "X-Velmora-Api: 1\r\n" + auth +
                  "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + again + "\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 200) << chunked.body.substr(0, 200);
  // Past what the table's row can be, the body is refused before it is read.
  const auto over = exchange(port(), head("POST", "/api/data/customers", 7'000'000, auth));
  EXPECT_EQ(over.status, 413);
}

// Opens `count` connections that each send the head of a large body and nothing more, and
// answers what came back on each once `refused` of them have been answered (or a generous while
// has passed): those let through are still waiting for their bodies.
std::vector<std::string> answersOnceRefused(int port, const std::string& head, int count,
                                            int refused) {
  std::vector<std::unique_ptr<Sender>> senders;
  for (int i = 0; i < count; ++i) {
    senders.push_back(std::make_unique<Sender>(port));
    EXPECT_TRUE(senders.back()->send(head)) << i;
  }
  std::vector<std::string> answers(static_cast<std::size_t>(count));
  const auto until = Clock::now() + 30s;
  while (Clock::now() < until) {
    int answered = 0;
    for (std::size_t i = 0; i < senders.size(); ++i) {
      senders[i]->takeArrived(answers[i]);
      if (answers[i].find("\r\n\r\n") != std::string::npos) ++answered;
    }
    if (answered >= refused) break;
    std::this_thread::sleep_for(20ms);
  }
  return answers;
}

void expectBusy(const std::vector<std::string>& answers, int refused) {
  int busy = 0;
  for (const auto& answer : answers) {
    if (answer.empty()) continue;
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << answer.substr(0, 200);
    EXPECT_NE(answer.find("The server is busy. Please try again in a moment."), std::string::npos);
    ++busy;
  }
  EXPECT_EQ(busy, refused);
}

// The bodies held at once are bounded in bytes: two of the largest fit, a third finds no room.
TEST_F(HostileBodies, BodiesHeldAtOnceAreBoundedInBytes) {
  const std::string auth = "Authorization: Bearer " + ownerToken() + "\r\n";
  expectBusy(answersOnceRefused(port(), head("POST", "/api/users", 60'000'000, auth), 3, 1), 1);
}

// And in readers: past 64 at once, the rest are told to come back, so the others keep threads.
TEST_F(HostileBodies, BodiesReadAtOnceAreBoundedInReaders) {
  const std::string auth = "Authorization: Bearer " + ownerToken() + "\r\n";
  expectBusy(answersOnceRefused(port(), head("POST", "/api/data/customers", 200'000, auth), 70, 6),
             6);
}

// Hundreds of callers trickle their bodies; others are answered meanwhile, and the tricklers are
// let go, each told why.
TEST_F(HostileBodies, SlowBodiesHoldUpNobody) {
  constexpr int kSmall = 300;  // read with their heads, holding no thread
  constexpr int kLarge = 20;   // read once let through, each at its own deadline
  std::vector<std::unique_ptr<Sender>> slow;
  for (int i = 0; i < kSmall + kLarge; ++i) {
    slow.push_back(std::make_unique<Sender>(port()));
    ASSERT_TRUE(slow.back()->connected()) << i;
    const std::string start = i < kSmall ? head("POST", "/api/auth/login", 1'000)
                                         : head("POST", "/api/data/appointments", 200'000);
    ASSERT_TRUE(slow.back()->send(start)) << i;
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      for (const auto& sender : slow) (void)sender->send("x");
      std::this_thread::sleep_for(200ms);
    }
  });

  // Far longer than any answer takes, far shorter than the tricklers' allowance.
  Sender health(port());
  ASSERT_TRUE(health.send("GET /api/health HTTP/1.1\r\n" + host() +
                          "X-Velmora-Api: 1\r\nConnection: close\r\n\r\n"));
  const std::string answer = health.untilClosed(8s);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);
  EXPECT_NE(answer.find(R"({"ok":true,"mode":"device"})"), std::string::npos);

  // The small ones are cut once their head's time is up, with the sentence.
  for (int i = 0; i < kSmall; ++i) {
    const std::string cut = slow[static_cast<std::size_t>(i)]->untilClosed(60s);
    ASSERT_TRUE(cut.starts_with("HTTP/1.1 408")) << i << ": " << cut.substr(0, 200);
    EXPECT_NE(cut.find(std::string(LATE_REQUEST)), std::string::npos) << i;
  }
  trickling = false;
  trickle.join();
}

}  // namespace
}  // namespace velmora::server::testing
