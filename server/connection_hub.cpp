/*
 * Holds client connections while their requests come in, so that a worker is busy only once a
 * request is ready to serve. One thread runs loop(): it reads sockets through epoll, collects
 * bytes in Connection::pending, and dispatches to the workers. Other threads give connections in
 * through adopt, resume and drainAndClose, which queue them under mutex_ and wake the loop.
 * waiting_ is touched by the loop thread alone and needs no lock. A Connection owns its socket, so
 * dropping one anywhere closes it.
 */
#include "server/connection_hub.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/util/memory.hpp"
#include "server/request_head.hpp"

namespace velmora::server {
namespace {

// How often deadlines are checked; also how soon a stop is noticed.
constexpr int kTickMs = 100;
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// The time `bytes` earn at `perSecond`.
Clock::duration timeFor(std::uint64_t bytes, std::uint64_t perSecond) {
  // A rate of zero earns no time and avoids the division. Otherwise 1000 bytes at 500 per second
  // give 2,000,000 microseconds, or two seconds.
  const auto micros = perSecond == 0 ? 0 : bytes * 1'000'000 / perSecond;
  return std::chrono::microseconds(static_cast<std::int64_t>(micros));
}

}  // namespace

// The source is left with -1, so its destructor does not close the socket that moved here.
Connection::Connection(Connection&& other) noexcept
    : pending(std::move(other.pending)),
      started(other.started),
      quietBy(other.quietBy),
      answered(other.answered),
      wanted(other.wanted),
      draining(other.draining),
      dropped(other.dropped),
      fd_(std::exchange(other.fd_, -1)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // Takes over the old socket and closes it at the end of this block; overwriting fd_ directly
    // would leak it.
    Connection gone(std::move(*this));
    pending = std::move(other.pending);
    started = other.started;
    quietBy = other.quietBy;
    answered = other.answered;
    wanted = other.wanted;
    draining = other.draining;
    dropped = other.dropped;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Connection::~Connection() {
  if (fd_ < 0) return;
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
}

ConnectionHub::ConnectionHub(HubLimits limits, std::size_t maxWorkers, Serve serve, CutOff cutOff)
    : limits_(limits),
      serve_(std::move(serve)),
      cutOff_(std::move(cutOff)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      workers_(maxWorkers) {
  if (epoll_ < 0 || wakeFd_ < 0) throw std::runtime_error("cannot watch connections");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wakeFd_;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &event);
  // Started last, once the wake descriptor is registered and the members the loop uses are set.
  thread_ = std::thread([this] { loop(); });
}

// The order matters: new work is refused, running answers finish, and the loop thread is joined
// before the descriptors it waits on are closed.
ConnectionHub::~ConnectionHub() {
  stopReading();
  drain();
  ending_ = true;
  wake();
  thread_.join();
  close(wakeFd_);
  close(epoll_);
}

void ConnectionHub::adopt(int fd) {
  Connection connection(fd);
  connection.started = Clock::now();
  connection.quietBy = connection.started + limits_.silence;
  handOver(std::move(connection));
}

void ConnectionHub::resume(Connection connection) {
  // The next request starts now; with none of it read, it may stay quiet for the idle time.
  connection.started = Clock::now();
  connection.quietBy =
      connection.started + (connection.pending.empty() ? limits_.idle : limits_.silence);
  connection.wanted = 0;
  handOver(std::move(connection));
}

// Closing a socket with unread input can reset the connection and cost the client the end of its
// answer. So only the sending side is shut, and the loop reads and discards what still comes until
// the client closes or a deadline passes.
void ConnectionHub::drainAndClose(Connection connection) {
  // The answer is out; the client learns that nothing more comes.
  shutdown(connection.fd(), SHUT_WR);
  connection.draining = true;
  connection.pending.clear();
  connection.dropped = 0;
  connection.started = Clock::now();
  connection.quietBy = connection.started + limits_.silence;
  handOver(std::move(connection));
}

void ConnectionHub::handOver(Connection connection) {
  if (stopping_) return;  // closed on the way out
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(connection));
  }
  wake();
}

void ConnectionHub::stopReading() {
  stopping_ = true;
  wake();
}

// Waits for requests already dispatched; answering_ counts each from dispatch() until serve_ has
// returned.
void ConnectionHub::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return answering_ == 0; });
}

void ConnectionHub::whenQuiet(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  quietWork_ = std::move(work);
}

void ConnectionHub::wake() const {
  const std::uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

void ConnectionHub::loop() {
  std::array<epoll_event, 64> events{};
  while (!ending_) {
    const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), kTickMs);
    for (int i = 0; i < n; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      if (fd == wakeFd_) {
        // Reading resets the eventfd's counter; otherwise epoll would report it again at once and
        // the loop would spin.
        std::uint64_t count = 0;
        (void)!read(wakeFd_, &count, sizeof count);
      } else {
        readFrom(fd);
      }
    }
    takeIncoming();
    if (stopping_) {
      waiting_.clear();  // epoll forgets a socket when it is closed
      continue;
    }
    const auto now = Clock::now();
    expire(now);
    trimWhenQuiet(now);
  }
}

void ConnectionHub::takeIncoming() {
  std::vector<Connection> arrived;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that the lock is free again before watch(), which may reach dispatch() and
    // lock mutex_ itself.
    arrived.swap(incoming_);
  }
  if (stopping_) return;  // dropped, and so closed
  for (auto& connection : arrived) watch(std::move(connection));
}

// True once there is enough to hand to a worker. While wanted is 0 the head has not been measured;
// after that, wanted is head plus body. A 200-byte head for which bodyBytesWithHead answers 50
// gives 250, and the request has arrived when pending holds that many bytes.
bool ConnectionHub::requestArrived(Connection& c) const {
  if (c.wanted == 0) {
    const auto end = c.pending.find(kHeadEnd);
    // A head over the limit also counts as arrived, so that it goes to serve_ instead of being
    // read further.
    if (end == std::string::npos) return c.pending.size() > limits_.maxHeadBytes;
    if (end + kHeadEnd.size() > limits_.maxHeadBytes) return true;
    const std::string_view head = std::string_view(c.pending).substr(0, end + kHeadEnd.size());
    c.wanted = head.size() + bodyBytesWithHead(head, limits_.maxBodyBytes);
    // Sent at most once per request, since wanted is set by now and this block is skipped until
    // resume() clears it.
    if (c.wanted > head.size() && c.pending.size() < c.wanted && expectsContinue(head)) {
      // A small body is read here whatever its client asks; told so, it need not wait to send.
      constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      send(c.fd(), kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
  }
  return c.pending.size() >= c.wanted;
}

// The latest moment for the whole request, however steadily bytes come. An unfinished head gets
// headDeadline alone. Once it is measured, the bytes received earn extra time: 1000 bytes at a
// minimum of 500 per second add two seconds. While draining, the discarded bytes earn it instead.
Clock::time_point ConnectionHub::dueBy(const Connection& c) const {
  const std::uint64_t body =
      c.draining ? c.dropped : (c.wanted > 0 ? c.pending.size() : std::size_t{0});
  return c.started + limits_.headDeadline + timeFor(body, limits_.minBytesPerSecond);
}

void ConnectionHub::watch(Connection connection) {
  // Pipelined bytes may already hold the next request.
  if (!connection.draining && requestArrived(connection)) {
    return dispatch(std::move(connection));
  }
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = connection.fd();
  // If epoll refuses the socket, returning destroys the connection and closes it.
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd(), &event) != 0) return;
  const int fd = connection.fd();
  waiting_.insert_or_assign(fd, std::move(connection));
}

void ConnectionHub::dropFrom(int fd) {
  // Not checked against end(), as readFrom() has just found this descriptor.
  const auto it = waiting_.find(fd);
  Connection& c = it->second;
  std::array<char, 16'384> buf{};
  while (true) {
    const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) break;
    c.dropped += static_cast<std::uint64_t>(n);
    c.quietBy = Clock::now() + limits_.silence;
  }
  waiting_.erase(it);  // the client closed, or the connection failed
}

void ConnectionHub::readFrom(int fd) {
  const auto it = waiting_.find(fd);
  if (it == waiting_.end()) return;
  if (it->second.draining) return dropFrom(fd);
  Connection& c = it->second;
  std::array<char, 16'384> buf{};
  bool ended = false;
  // Tested before each read, so reading stops once the request is whole. The last read may already
  // have brought bytes of the next one; they stay in pending.
  while (!requestArrived(c)) {
    const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      ended = true;
      break;
    }
    const auto now = Clock::now();
    // The first byte restarts the clock, so the quiet time before it is not charged to the
    // request.
    if (c.pending.empty()) c.started = now;
    c.quietBy = now + limits_.silence;
    c.pending.append(buf.data(), static_cast<std::size_t>(n));
  }
  // A client may send its request and then close its side; it still gets the answer.
  if (requestArrived(c)) {
    // Unregistered before a worker gets the socket, or the loop would keep waking for input that
    // is no longer its to read.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    Connection ready = std::move(c);
    waiting_.erase(it);
    return dispatch(std::move(ready));
  }
  if (ended) waiting_.erase(it);
}

void ConnectionHub::dispatch(Connection connection) {
  {
    std::lock_guard lock(mutex_);
    // Counted before the worker starts, so drain() cannot see zero while a request is on its way
    // to one.
    ++answering_;
  }
  auto held = std::make_shared<Connection>(std::move(connection));
  workers_.run([this, held] {
    serve_(std::move(*held));
    std::lock_guard lock(mutex_);
    --answering_;
    lastAnswer_ = Clock::now();
    answeredSinceTrim_ = true;
    if (answering_ == 0) idle_.notify_all();
  });
}

void ConnectionHub::expire(Clock::time_point now) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    const Connection& c = it->second;
    if (now >= c.quietBy || now >= dueBy(c)) {
      // Called before the erase closes the socket, so the descriptor is still open. It is skipped
      // for connections with no request begun and for those whose answer is already out.
      if (!c.draining && !c.pending.empty() && cutOff_) cutOff_(c.fd());
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
}

void ConnectionHub::trimWhenQuiet(Clock::time_point now) {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex_);
    if (!answeredSinceTrim_ || answering_ > 0 || now - lastAnswer_ < limits_.quietBeforeTrim) {
      return;
    }
    // Cleared so the work runs once per quiet spell; the next answer arms it again.
    answeredSinceTrim_ = false;
    work = quietWork_;
  }
  // Runs without the lock, so workers can finish meanwhile, but on the loop thread: no socket is
  // read until it returns.
  if (work) {
    work();
  } else {
    util::giveBackFreedMemory();
  }
}

}  // namespace velmora::server
