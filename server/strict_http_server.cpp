#include "server/strict_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <tuple>

#include "server/request_head.hpp"

namespace velmora::server {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIoTimeout = std::chrono::seconds(5);
constexpr auto kHeadDeadline = std::chrono::seconds(10);

bool waitFor(int fd, short events, Clock::duration timeout) {
  pollfd p{fd, events, 0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
  int rc = 0;
  do {
    rc = poll(&p, 1, static_cast<int>(std::max<long long>(ms, 0)));
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

std::pair<std::string, int> addressOf(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    return {text, ntohs(a.sin6_port)};
  }
  const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return {text, ntohs(a.sin_port)};
}

// The connection's bytes for httplib: the head we already read, then the socket.
class PrefixedStream final : public httplib::Stream {
 public:
  PrefixedStream(int fd, std::string prefix) : fd_(fd), prefix_(std::move(prefix)) {}

  bool is_readable() const override {
    return offset_ < prefix_.size() || waitFor(fd_, POLLIN, kIoTimeout);
  }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, kIoTimeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ < prefix_.size()) {
      const size_t n = std::min(size, prefix_.size() - offset_);
      std::copy_n(prefix_.data() + offset_, n, ptr);
      offset_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!waitFor(fd_, POLLIN, kIoTimeout)) return -1;
    ssize_t n = 0;
    do {
      n = recv(fd_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n = 0;
    do {
      n = send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      std::tie(ip, port) = addressOf(addr);
    }
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      std::tie(ip, port) = addressOf(addr);
    }
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  std::string prefix_;
  size_t offset_ = 0;
};

// The bytes up to and including the empty line that ends the head, and whatever of the body
// came with them; nothing when the client closed, stalled or sent too much.
std::optional<std::string> readHead(int fd, bool& tooLarge) {
  std::string bytes;
  const auto deadline = Clock::now() + kHeadDeadline;
  char buf[4096];
  while (bytes.find("\r\n\r\n") == std::string::npos) {
    if (bytes.size() > MAX_HEAD_BYTES) {
      tooLarge = true;
      return std::nullopt;
    }
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero() ||
        !waitFor(fd, POLLIN, std::min<Clock::duration>(left, kIoTimeout))) {
      return std::nullopt;
    }
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

void sendRefusal(int fd, int status) {
  const std::string reason = status == 431 ? "Request Header Fields Too Large" : "Bad Request";
  const std::string body = status == 431 ? "The request's headers are too large." : "Bad request.";
  const std::string response =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  if (waitFor(fd, POLLOUT, kIoTimeout)) send(fd, response.data(), response.size(), MSG_NOSIGNAL);
}

}  // namespace

bool StrictHttpServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  bool tooLarge = false;
  if (auto bytes = readHead(sock, tooLarge)) {
    const auto headEnd = bytes->find("\r\n\r\n") + 4;
    if (const auto problem = requestHeadProblem(std::string_view(*bytes).substr(0, headEnd))) {
      sendRefusal(sock, *problem);
    } else {
      PrefixedStream stream(sock, std::move(*bytes));
      bool connectionClosed = false;
      ok = process_request(stream, true, connectionClosed, nullptr);
    }
  } else if (tooLarge) {
    sendRefusal(sock, 431);
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return ok;
}

}  // namespace velmora::server
