// The connection rules of the server's HTTP layer, in process, with short limits.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/strict_http_server.hpp"

namespace velmora::server {
namespace {

using namespace std::chrono_literals;

// A connected socket to 127.0.0.1:port; blocking, or not.
class Client {
 public:
  // A small `receiveBuffer` keeps the kernel from taking up a large answer on the client's behalf.
  explicit Client(int port, bool blocking = true, int receiveBuffer = 0)
      : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (!blocking) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (receiveBuffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { close(fd_); }

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] bool connected() const { return connected_; }

  bool sendText(std::string_view text) const {
    return send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // What arrives until the server closes, or nothing more comes within `wait`.
  [[nodiscard]] std::string receive(std::chrono::milliseconds wait) const {
    std::string out;
    char buf[4096];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
      const auto n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // One answer, head and Content-Length bytes, read as soon as it is whole; empty when it is not
  // whole within `wait`.
  [[nodiscard]] std::string receiveOne(std::chrono::milliseconds wait) const {
    std::string out;
    char buf[4096];
    const auto until = std::chrono::steady_clock::now() + wait;
    pollfd p{fd_, POLLIN, 0};
    while (std::chrono::steady_clock::now() < until && poll(&p, 1, 10) >= 0) {
      if ((p.revents & POLLIN) != 0) {
        const auto n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
      }
      const auto end = out.find("\r\n\r\n");
      const auto length = out.find("Content-Length: ");
      if (end == std::string::npos || length == std::string::npos) continue;
      if (out.size() >= end + 4 + std::stoul(out.substr(length + 16))) return out;
    }
    return {};
  }
  // Whether the server closed the connection within `wait`.
  [[nodiscard]] bool closedWithin(std::chrono::milliseconds wait) const {
    const auto until = std::chrono::steady_clock::now() + wait;
    char buf[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        const auto n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return true;
      }
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

class ConnectionLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConnectionLimits limits;
    limits.silence = 1s;
    limits.headDeadline = 2s;
    limits.readDeadline = 3s;
    limits.idle = 1s;
    server_ = std::make_unique<StrictHttpServer>(limits);
    server_->Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    server_->Post("/", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.body.size()), "text/plain");
    });
    server_->Get("/refused", [](const httplib::Request&, httplib::Response& res) {
      res.status = 400;
      res.set_content("no", "text/plain");
    });
    port_ = server_->bindTo("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
  }
  void TearDown() override {
    if (thread_.joinable()) {
      server_->stopReading();
      server_->stop();
      thread_.join();
    }
  }
  void run() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
  }
  std::string head(const std::string& method, std::size_t bodyBytes = 0) const {
    std::string text = method + " / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    if (method == "POST") text += "Content-Length: " + std::to_string(bodyBytes) + "\r\n";
    return text + "\r\n";
  }

  std::unique_ptr<StrictHttpServer> server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(ConnectionLimitsTest, SlowClientsHoldUpNobodyAndAreCutOff) {
  run();
  // Sixteen clients that trickle: half never finish their head, half never finish their body.
  std::vector<std::unique_ptr<Client>> slow;
  for (int i = 0; i < 16; ++i) {
    slow.push_back(std::make_unique<Client>(port_));
    const std::string start = i % 2 ? head("POST", 1000) : std::string("GET / HTTP/1.1\r\n");
    ASSERT_TRUE(slow.back()->sendText(start));
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      for (const auto& client : slow) (void)client->sendText("x");
      std::this_thread::sleep_for(300ms);
    }
  });

  const Client normal(port_);
  ASSERT_TRUE(normal.sendText(head("GET")));
  EXPECT_TRUE(normal.receive(2s).starts_with("HTTP/1.1 200")) << "a normal request waited";

  // Within the read deadline and a little, every trickling client has been let go.
  for (const auto& client : slow) EXPECT_TRUE(client->closedWithin(5s));
  trickling = false;
  trickle.join();
}

TEST_F(ConnectionLimitsTest, ABodyThatKeepsComingMayTakeLongerThanTheReadDeadline) {
  run();
  // Twice the read deadline, each pause well inside the silence allowed.
  constexpr std::size_t kPiece = 160 * 1024;
  constexpr int kPieces = 16;
  const Client client(port_);
  ASSERT_TRUE(client.sendText(head("POST", kPiece * kPieces)));
  const std::string piece(kPiece, 'b');
  for (int i = 0; i < kPieces; ++i) {
    ASSERT_TRUE(client.sendText(piece)) << i;
    std::this_thread::sleep_for(400ms);
  }
  const std::string answer = client.receive(2s);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);
  EXPECT_TRUE(answer.ends_with("\r\n\r\n" + std::to_string(kPiece * kPieces))) << answer;
}

TEST_F(ConnectionLimitsTest, ATrickledBodyIsCutOffWhateverItsDeclaredSize) {
  run();
  // Larger than a body read with its head; far more time declared than it is given.
  const Client small(port_);
  const Client large(port_);
  ASSERT_TRUE(small.sendText(head("POST", 1000)));
  ASSERT_TRUE(large.sendText(head("POST", 64U << 20U)));
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      (void)small.sendText("x");
      (void)large.sendText("x");
      std::this_thread::sleep_for(100ms);
    }
  });
  // Past the head deadline, the small one is told why it is let go.
  EXPECT_NE(small.receive(5s).find(std::string(LATE_REQUEST)), std::string::npos);
  // Past the read deadline and the little time its few bytes earn, the large one goes too.
  EXPECT_TRUE(large.closedWithin(8s));
  trickling = false;
  trickle.join();
}

long threadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stol(line.substr(8));
  }
  return -1;
}

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ConnectionLimitsTest, ConnectionsStayOpenAcrossRequests) {
  run();
  const Client client(port_);
  // Two requests in one write, a body between them: both are answered, in order.
  ASSERT_TRUE(client.sendText(head("POST", 3) + "abc" + head("GET")));
  auto answers = client.receive(500ms);
  EXPECT_EQ(count(answers, "HTTP/1.1 200"), 2u) << answers;
  EXPECT_LT(answers.find("\r\n\r\n3"), answers.find("hello")) << answers;
  EXPECT_NE(answers.find("Keep-Alive: timeout=1"), std::string::npos) << answers;
  // A later request on the same connection.
  ASSERT_TRUE(client.sendText(head("GET")));
  EXPECT_TRUE(client.receive(500ms).starts_with("HTTP/1.1 200"));
  // Past the idle time with nothing sent, the server lets it go.
  EXPECT_TRUE(client.closedWithin(3s));

  // "Connection: close" is honoured.
  const Client once(port_);
  ASSERT_TRUE(once.sendText("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_TRUE(once.closedWithin(500ms));
}

TEST_F(ConnectionLimitsTest, AnAnswerAfterWhichTheConnectionClosesSaysSo) {
  run();
  const Client client(port_);
  ASSERT_TRUE(client.sendText("GET /refused HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                              "\r\n\r\n"));
  const std::string answer = client.receive(500ms);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
  EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("Keep-Alive:"), std::string::npos) << answer;
  EXPECT_TRUE(client.closedWithin(500ms));
}

TEST_F(ConnectionLimitsTest, TheNextRequestIsAnsweredWhenItArrivesAndHowever) {
  run();
  const Client client(port_);
  const std::string get = head("GET");
  ASSERT_TRUE(client.sendText(get));
  ASSERT_TRUE(client.receiveOne(1s).starts_with("HTTP/1.1 200"));
  // Right after an answer, whole; then split, its end after the answer's worker has stopped
  // waiting for it; then one well after.
  ASSERT_TRUE(client.sendText(get));
  ASSERT_TRUE(client.receiveOne(1s).starts_with("HTTP/1.1 200"));
  ASSERT_TRUE(client.sendText(get.substr(0, 10)));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(client.sendText(get.substr(10)));
  ASSERT_TRUE(client.receiveOne(1s).starts_with("HTTP/1.1 200"));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(client.sendText(head("POST", 3) + "abc"));
  EXPECT_NE(client.receiveOne(1s).find("\r\n\r\n3"), std::string::npos);
  // A head begun right after an answer and never finished is cut off like any other.
  ASSERT_TRUE(client.sendText("GET / HT"));
  EXPECT_TRUE(client.closedWithin(3s));
}

TEST_F(ConnectionLimitsTest, AReaderThatPausesLongerThanTheSilenceGetsTheWholeAnswer) {
  // Larger than what the kernel buffers on both sides, so that the server has to wait.
  const std::string big(32U << 20U, 'x');
  server_->Get("/big", [&big](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "text/plain");
  });
  // Each blocked send gives up soon, as it does after httplib's few seconds, and waits again.
  server_->set_write_timeout(0, 200'000);
  run();
  const Client client(port_, true, 64 * 1024);
  ASSERT_TRUE(client.sendText("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string got;
  std::vector<char> buf(1U << 16U);
  auto n = recv(client.fd(), buf.data(), buf.size(), 0);
  ASSERT_GT(n, 0);
  got.append(buf.data(), static_cast<std::size_t>(n));
  // A page whose main thread is busy takes its answer up only later.
  std::this_thread::sleep_for(2500ms);
  const auto end = got.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos);
  while (got.size() < end + 4 + big.size()) {
    pollfd p{client.fd(), POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    n = recv(client.fd(), buf.data(), buf.size(), 0);
    if (n <= 0) break;
    got.append(buf.data(), static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got.size() - end - 4, big.size());
}

TEST_F(ConnectionLimitsTest, SilentConnectionsHoldNoThread) {
  run();
  const long before = threadsOfThisProcess();
  std::vector<std::unique_ptr<Client>> silent;
  for (int i = 0; i < 300; ++i) silent.push_back(std::make_unique<Client>(port_));
  const Client normal(port_);
  ASSERT_TRUE(normal.sendText(head("GET")));
  EXPECT_TRUE(normal.receive(2s).starts_with("HTTP/1.1 200")) << "a normal request waited";
  EXPECT_LT(threadsOfThisProcess() - before, 8) << "a thread for each silent connection";
  for (const auto& client : silent) EXPECT_TRUE(client->closedWithin(3s));
}

TEST_F(ConnectionLimitsTest, StoppingDoesNotWaitForARequestStillArriving) {
  run();
  const Client trickler(port_);
  ASSERT_TRUE(trickler.sendText(head("POST", 100)));
  std::this_thread::sleep_for(200ms);
  auto stopped = std::async(std::launch::async, [this] {
    server_->stopReading();
    server_->stop();
    thread_.join();
  });
  for (int i = 0; i < 10 && stopped.wait_for(100ms) != std::future_status::ready; ++i) {
    (void)trickler.sendText("x");
  }
  EXPECT_EQ(stopped.wait_for(2s), std::future_status::ready);
  stopped.wait();
}

TEST_F(ConnectionLimitsTest, ABurstOfConnectsFitsTheBacklog) {
  // Not accepting yet: only the kernel's queue holds the connections.
  constexpr int kBurst = 200;
  std::vector<std::unique_ptr<Client>> clients;
  clients.reserve(kBurst);
  for (int i = 0; i < kBurst; ++i) clients.push_back(std::make_unique<Client>(port_, false));
  int established = 0;
  for (const auto& client : clients) {
    pollfd p{client->fd(), POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&p, 1, 500) > 0 &&
        getsockopt(client->fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      ++established;
    }
  }
  EXPECT_EQ(established, kBurst);
}

}  // namespace
}  // namespace velmora::server
