#include "server/strict_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "core/util/utf16.hpp"
#include "server/connection_hub.hpp"
#include "server/request_head.hpp"

namespace velmora::server {
namespace {

// Waits are cut into slices this long, so that a stop is noticed soon.
constexpr auto kSlice = std::chrono::milliseconds(100);

// Whether `fd` became ready for `events` before `until`; false once `stopping` is set.
bool waitFor(int fd, short events, Clock::time_point until, const std::atomic<bool>* stopping) {
  while (true) {
    if (stopping != nullptr && stopping->load()) return false;
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto slice = std::min<Clock::duration>(left, kSlice);
    pollfd p{fd, events, 0};
    const int ms = static_cast<int>(
        std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(slice).count(), 1));
    const int rc = poll(&p, 1, ms);
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
  }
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

// When a connection must be done by: a pause and an overall time, for reading and writing. The
// reading time grows with the bytes read, at the slowest rate allowed; the writing time moves on
// while the answer keeps going out.
struct Deadlines {
  Clock::duration silence;
  Clock::time_point read;
  Clock::time_point write;
  const std::atomic<bool>* stopping;
  Clock::duration writeLength;
  std::size_t progress;
  std::uint64_t minBytesPerSecond;
  Clock::time_point readFrom;
  std::uint64_t received = 0;
  std::size_t sinceProgress = 0;

  void moved(std::size_t bytes, bool reading) {
    if (reading) {
      received += bytes;
      if (minBytesPerSecond > 0) {
        read = std::max(read, readFrom + std::chrono::microseconds(static_cast<std::int64_t>(
                                             received * 1'000'000 / minBytesPerSecond)));
      }
    }
    sinceProgress += bytes;
    if (sinceProgress < progress) return;
    sinceProgress = 0;
    write = std::max(write, Clock::now() + writeLength);
  }

  [[nodiscard]] bool readable(int fd) const {
    return waitFor(fd, POLLIN, std::min(read, Clock::now() + silence), stopping);
  }
  // No pause limit here: a page whose main thread is busy (an older PC reading a large table)
  // may take its answer up only tens of seconds later, and cutting it off loses the answer.
  [[nodiscard]] bool writable(int fd) const { return waitFor(fd, POLLOUT, write, nullptr); }
};

// The connection's bytes for httplib: the head we already read, then the socket.
class PrefixedStream final : public httplib::Stream {
 public:
  PrefixedStream(int fd, std::string prefix, const Deadlines& deadlines)
      : fd_(fd), prefix_(std::move(prefix)), deadlines_(deadlines) {}

  bool is_readable() const override { return offset_ < prefix_.size() || deadlines_.readable(fd_); }
  bool is_writable() const override { return deadlines_.writable(fd_); }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ < prefix_.size()) {
      const size_t n = std::min(size, prefix_.size() - offset_);
      std::copy_n(prefix_.data() + offset_, n, ptr);
      offset_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!deadlines_.readable(fd_)) return -1;
    ssize_t n = 0;
    do {
      n = recv(fd_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) deadlines_.moved(static_cast<std::size_t>(n), true);
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    // httplib writes each status line and its headers in one piece.
    const std::string_view text(ptr, size);
    if (text.starts_with("HTTP/1.1 ") && text.size() >= 12) {
      answeredStatus_ = std::atoi(std::string(text.substr(9, 3)).c_str());
      closes_ = text.find("\r\nConnection: close\r\n") != std::string_view::npos;
    }
    if (!is_writable()) return -1;
    ssize_t n = 0;
    do {
      n = send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n > 0) deadlines_.moved(static_cast<std::size_t>(n), false);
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

  // The bytes read with the head that httplib left: the start of the next request.
  [[nodiscard]] std::string unread() const { return prefix_.substr(offset_); }
  // The status of the last answer written, or 0 before any.
  [[nodiscard]] int answeredStatus() const { return answeredStatus_; }
  // Whether that answer said the connection closes after it.
  [[nodiscard]] bool answerCloses() const { return closes_; }

 private:
  int fd_;
  std::string prefix_;
  size_t offset_ = 0;
  Deadlines deadlines_;
  int answeredStatus_ = 0;
  bool closes_ = false;
};

// The checked head as httplib is to read it. httplib percent-decodes header values (cutting
// them at %00), so each "%" goes in as "%25" to come out as sent. It also drops a header with
// an empty value; an empty Origin is still somebody else's origin, so it goes in as "null".
// Range and If-Range are left out: nothing here answers part of a file, and many ranges would
// make one answer huge. Accept-Encoding is left out too: httplib compresses each answer anew at
// brotli's slowest setting, which takes seconds for a large table and about a second for the
// interface's script, and over loopback the bytes saved are worth nothing. Expect is left out
// when the body came with the head: nothing is to wait for it.
std::string forHttplib(std::string_view head, bool bodyInHand) {
  std::string out;
  out.reserve(head.size() + 64);
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const auto line = head.substr(0, end);
    head.remove_prefix(end + 2);
    const auto colon = line.find(':');
    if (first || line.empty() || colon == std::string_view::npos) {
      first = false;
      out.append(line).append("\r\n");
      continue;
    }
    const auto name = line.substr(0, colon);
    if (util::equalsIgnoreAsciiCase(name, "Range") ||
        util::equalsIgnoreAsciiCase(name, "If-Range") ||
        util::equalsIgnoreAsciiCase(name, "Accept-Encoding") ||
        (bodyInHand && util::equalsIgnoreAsciiCase(name, "Expect"))) {
      continue;
    }
    auto value = line.substr(colon + 1);
    out.append(name).append(":");
    if (util::equalsIgnoreAsciiCase(name, "Origin") &&
        value.find_first_not_of(" \t") == std::string_view::npos) {
      value = " null";
    }
    for (const char c : value) {
      if (c == '%') {
        out += "%25";
      } else {
        out += c;
      }
    }
    out += "\r\n";
  }
  return out;
}

std::string refusalText(int status, const httplib::Headers& headers) {
  const auto [reason, body] = [status]() -> std::pair<std::string_view, std::string_view> {
    switch (status) {
      case 408:
        return {"Request Timeout", LATE_REQUEST};
      case 431:
        return {"Request Header Fields Too Large", "The request's headers are too large."};
      default:
        return {"Bad Request", "Bad request."};
    }
  }();
  std::string response = "HTTP/1.1 " + std::to_string(status) + " ";
  response.append(reason).append("\r\n");
  for (const auto& [name, value] : headers) {
    response.append(name).append(": ").append(value).append("\r\n");
  }
  response += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n\r\n";
  response.append(body);
  return response;
}

void sendRefusal(int fd, int status, const httplib::Headers& headers, const Deadlines& deadlines) {
  const std::string response = refusalText(status, headers);
  if (deadlines.writable(fd)) send(fd, response.data(), response.size(), MSG_NOSIGNAL);
}

// Answers that leave the connection in doubt: the request may not have been read to its end.
bool closesTheConnection(int status) {
  return status == 0 || status == 400 || status == 408 || status == 411 || status == 413 ||
         status == 414 || status == 415 || status == 417 || status == 431 || status >= 500;
}

// httplib hands each accepted socket to its task queue; this one passes it straight to the
// hub, on the accepting thread, and waits for the answers in progress when the server stops.
class HandToHub final : public httplib::TaskQueue {
 public:
  explicit HandToHub(ConnectionHub& hub) : hub_(hub) {}
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override { hub_.drain(); }

 private:
  ConnectionHub& hub_;
};

}  // namespace

StrictHttpServer::StrictHttpServer(ConnectionLimits limits)
    : limits_(limits),
      hub_(std::make_unique<ConnectionHub>(
          HubLimits{limits.silence, limits.headDeadline, limits.idle, limits.quietBeforeTrim,
                    MAX_HEAD_BYTES, limits.maxBodyWithHead, limits.minBytesPerSecond},
          limits.maxConcurrent, [this](Connection connection) { serve(std::move(connection)); },
          [this](int fd) {
            // Only what the socket takes at once: the hub never waits on a client.
            const std::string response = refusalText(408, answerHeaders_);
            send(fd, response.data(), response.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          })) {
  // httplib takes ownership of the queue it is handed.
  new_task_queue = [this] {
    return new HandToHub(*hub_);  // NOLINT(cppcoreguidelines-owning-memory)
  };
  set_socket_options([this](socket_t sock) {
    // Not httplib's default SO_REUSEPORT: a second server on our port would share it and take
    // half of the requests, none of which know its sessions. SO_REUSEADDR only lets a restart
    // bind while connections of the last run wait out their close; a listener still refuses it.
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listener_ = sock;
  });
  set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(limits.idle).count());
  set_keep_alive_max_count(limits.maxRequests);
  // An answer after which the connection closes says so: a client that took it as kept alive
  // would send its next request into a connection already going, and see it fail.
  set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!closesTheConnection(res.status)) return;
    res.headers.erase("Keep-Alive");
    res.set_header("Connection", "close");
  });
}

StrictHttpServer::~StrictHttpServer() = default;

void StrictHttpServer::setAnswerHeaders(httplib::Headers headers) {
  answerHeaders_ = headers;
  set_default_headers(std::move(headers));
}

void StrictHttpServer::whenQuiet(std::function<void()> work) { hub_->whenQuiet(std::move(work)); }

void StrictHttpServer::stopReading() {
  stopping_.store(true);
  hub_->stopReading();
}

int StrictHttpServer::bindTo(const std::string& ip, int port) {
  const int bound = port == 0 ? bind_to_any_port(ip) : (bind_to_port(ip, port) ? port : -1);
  // httplib listens with a backlog of 5, which a burst of connects overflows.
  if (bound >= 0 && listener_ != INVALID_SOCKET) ::listen(listener_, SOMAXCONN);
  return bound;
}

bool StrictHttpServer::process_and_close_socket(socket_t sock) {
  // An answer goes out as head and body in separate writes; without this the body waits for the
  // client's delayed acknowledgement of the head, about 40 ms on every request.
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  hub_->adopt(sock);
  return true;
}

void StrictHttpServer::serve(Connection connection) {
  while (answer(connection)) {
    if (!nextArrives(connection)) return hub_->resume(std::move(connection));
  }
  close(std::move(connection));
}

void StrictHttpServer::close(Connection connection) { hub_->drainAndClose(std::move(connection)); }

bool StrictHttpServer::answer(Connection& connection) {
  const int fd = connection.fd();
  const auto start = connection.started;
  const Deadlines deadlines{limits_.silence,
                            start + limits_.readDeadline,
                            start + limits_.writeDeadline,
                            &stopping_,
                            limits_.writeDeadline,
                            limits_.progress,
                            limits_.minBytesPerSecond,
                            start + limits_.readDeadline};
  const auto headEnd = connection.pending.find("\r\n\r\n");
  if (headEnd == std::string::npos || headEnd + 4 > MAX_HEAD_BYTES) {
    sendRefusal(fd, 431, answerHeaders_, deadlines);
    return false;
  }
  const std::string_view head = std::string_view(connection.pending).substr(0, headEnd + 4);
  if (const auto problem = requestHeadProblem(head)) {
    sendRefusal(fd, *problem, answerHeaders_, deadlines);
    return false;
  }
  // A small body came with the head (the hub read it, "100 Continue" sent if asked for).
  std::string prefix = forHttplib(head, bodyBytesWithHead(head, limits_.maxBodyWithHead) > 0);
  prefix.append(connection.pending, headEnd + 4);
  connection.pending.clear();
  PrefixedStream stream(fd, std::move(prefix), deadlines);
  ++connection.answered;
  const bool last = connection.answered >= static_cast<int>(limits_.maxRequests) || stopping_;
  bool clientCloses = false;
  const bool ok = process_request(stream, last, clientCloses, nullptr);
  if (!ok || last || clientCloses || stream.answerCloses() ||
      closesTheConnection(stream.answeredStatus())) {
    return false;
  }
  connection.pending = stream.unread();
  return true;
}

bool StrictHttpServer::nextArrives(Connection& connection) {
  // Bytes already read, and a request that only begins, are the hub's to finish.
  if (!connection.pending.empty()) return false;
  if (!waitFor(connection.fd(), POLLIN, Clock::now() + limits_.linger, &stopping_)) return false;
  std::array<char, 16'384> buf{};
  const ssize_t n = recv(connection.fd(), buf.data(), buf.size(), MSG_DONTWAIT);
  if (n <= 0) return false;  // a close, or nothing after all: the hub sees to it
  connection.started = Clock::now();
  connection.pending.assign(buf.data(), static_cast<std::size_t>(n));
  connection.wanted = 0;
  // Only a whole request is answered here; the rest of one, small body included, is the hub's
  // to read, so that a client sending slowly holds no thread.
  const auto end = connection.pending.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  const std::string_view head = std::string_view(connection.pending).substr(0, end + 4);
  return connection.pending.size() >=
         head.size() + bodyBytesWithHead(head, limits_.maxBodyWithHead);
}

}  // namespace velmora::server
