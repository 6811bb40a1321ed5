#include "server/strict_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>

#include "core/util/utf16.hpp"
#include "server/request_head.hpp"

namespace velmora::server {
namespace {

using Clock = std::chrono::steady_clock;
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

// When a connection must be done by: a pause and an overall time, for reading and writing.
struct Deadlines {
  Clock::duration silence;
  Clock::time_point read;
  Clock::time_point write;
  const std::atomic<bool>* stopping;

  [[nodiscard]] bool readable(int fd) const {
    return waitFor(fd, POLLIN, std::min(read, Clock::now() + silence), stopping);
  }
  [[nodiscard]] bool writable(int fd) const {
    return waitFor(fd, POLLOUT, std::min(write, Clock::now() + silence), nullptr);
  }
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
  Deadlines deadlines_;
};

// The bytes up to and including the empty line that ends the head, and whatever of the body
// came with them; nothing when the client closed, stalled or sent too much.
std::optional<std::string> readHead(int fd, const Deadlines& deadlines, bool& tooLarge) {
  std::string bytes;
  char buf[4096];
  while (bytes.find("\r\n\r\n") == std::string::npos) {
    if (bytes.size() > MAX_HEAD_BYTES) {
      tooLarge = true;
      return std::nullopt;
    }
    if (!deadlines.readable(fd)) return std::nullopt;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

// The checked head as httplib is to read it. httplib percent-decodes header values (cutting
// them at %00), so each "%" goes in as "%25" to come out as sent. It also drops a header with
// an empty value; an empty Origin is still somebody else's origin, so it goes in as "null".
// Range and If-Range are left out: nothing here answers part of a file, and many ranges would
// make one answer huge. Accept-Encoding is left out too: httplib compresses each answer anew at
// brotli's slowest setting, which takes seconds for a large table and about a second for the
// interface's script, and over loopback the bytes saved are worth nothing.
std::string forHttplib(std::string_view head) {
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
        util::equalsIgnoreAsciiCase(name, "Accept-Encoding")) {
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

void sendRefusal(int fd, int status, const Deadlines& deadlines) {
  const std::string reason = status == 431 ? "Request Header Fields Too Large" : "Bad Request";
  const std::string body = status == 431 ? "The request's headers are too large." : "Bad request.";
  const std::string response =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  if (deadlines.writable(fd)) send(fd, response.data(), response.size(), MSG_NOSIGNAL);
}

// A thread for each connection up to a cap, so that slow clients never hold up the others;
// connections beyond the cap wait for the next thread to come free.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t cap) : state_(std::make_shared<State>()) {
    state_->cap = std::max<std::size_t>(cap, 1);
  }

  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(state_->mutex);
    state_->waiting.push_back(std::move(fn));
    if (state_->running >= state_->cap) return;
    ++state_->running;
    try {
      std::thread([state = state_] { work(*state); }).detach();
    } catch (const std::system_error&) {
      --state_->running;  // left waiting for a running thread, if any
    }
  }

  // Returns once every connection handed over has been served.
  void shutdown() override {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->running == 0 && state_->waiting.empty(); });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting;
    std::size_t running = 0;
    std::size_t cap = 1;
  };

  static void work(State& state) {
    std::unique_lock lock(state.mutex);
    while (!state.waiting.empty()) {
      auto fn = std::move(state.waiting.front());
      state.waiting.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
    --state.running;
    state.idle.notify_all();
  }

  std::shared_ptr<State> state_;
};

}  // namespace

StrictHttpServer::StrictHttpServer(ConnectionLimits limits) : limits_(limits) {
  // httplib takes ownership of the queue it is handed.
  new_task_queue = [cap = limits_.maxConcurrent] {
    return new ConnectionThreads(cap);  // NOLINT(cppcoreguidelines-owning-memory)
  };
  set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listener_ = sock;
  });
}

int StrictHttpServer::bindTo(const std::string& ip, int port) {
  const int bound = port == 0 ? bind_to_any_port(ip) : (bind_to_port(ip, port) ? port : -1);
  // httplib listens with a backlog of 5, which a burst of connects overflows.
  if (bound >= 0 && listener_ != INVALID_SOCKET) ::listen(listener_, SOMAXCONN);
  return bound;
}

bool StrictHttpServer::process_and_close_socket(socket_t sock) {
  const auto start = Clock::now();
  const Deadlines reading{limits_.silence, start + limits_.headDeadline,
                          start + limits_.writeDeadline, &stopping_};
  bool ok = false;
  bool tooLarge = false;
  if (auto bytes = readHead(sock, reading, tooLarge)) {
    const auto headEnd = bytes->find("\r\n\r\n") + 4;
    const std::string_view head = std::string_view(*bytes).substr(0, headEnd);
    if (const auto problem = requestHeadProblem(head)) {
      sendRefusal(sock, *problem, reading);
    } else {
      std::string prefix = forHttplib(head);
      prefix.append(*bytes, headEnd);
      Deadlines body = reading;
      body.read = start + limits_.readDeadline;
      PrefixedStream stream(sock, std::move(prefix), body);
      bool connectionClosed = false;
      ok = process_request(stream, true, connectionClosed, nullptr);
    }
  } else if (tooLarge) {
    sendRefusal(sock, 431, reading);
  }
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return ok;
}

}  // namespace velmora::server
