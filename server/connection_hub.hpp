#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/request_workers.hpp"

namespace velmora::server {

using Clock = std::chrono::steady_clock;

// An open client connection; closing it is the destructor's job.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  [[nodiscard]] int fd() const { return fd_; }

  std::string pending;        // bytes of the next request read so far
  Clock::time_point started;  // when the next request began: the connect, or its first byte
  Clock::time_point quietBy;  // let go when nothing arrives by then
  int answered = 0;           // requests answered on it so far
  // Once its head has come: the bytes of head and small body that make the request whole.
  std::size_t wanted = 0;
  // Answered and closing: what still arrives is read and dropped, so that the client, still
  // sending, is not cut off before it has read the answer.
  bool draining = false;
  std::uint64_t dropped = 0;

 private:
  int fd_ = -1;
};

struct HubLimits {
  std::chrono::milliseconds silence{5'000};        // longest pause inside a request's head
  std::chrono::milliseconds headDeadline{10'000};  // the head, from the connect or first byte
  std::chrono::milliseconds idle{5'000};           // a kept-alive connection between requests
  // A burst's freed memory goes back to the system once nothing has been answered this long.
  std::chrono::milliseconds quietBeforeTrim{2'000};
  std::size_t maxHeadBytes = 0;
  // A body up to this size is read with its head, before the request takes a worker: a body
  // sent slowly then costs no thread.
  std::size_t maxBodyBytes = 0;
  // The slowest a request's bytes may come on average once the head deadline has passed: each
  // byte earns this much more time (bytes per second).
  std::uint64_t minBytesPerSecond = 256 * 1024;
};

// Watches every connection that is waiting for its next request, and reads request heads, on
// one thread: a connection costs a worker thread only while its request is answered. A
// connection whose head has arrived whole (or grown too large) goes to `serve` on a worker,
// which answers it and then hands it back with resume(), or drops it to close it.
class ConnectionHub {
 public:
  using Serve = std::function<void(Connection)>;
  // Tells a client whose request began but did not arrive in time why it is let go.
  using CutOff = std::function<void(int fd)>;
  ConnectionHub(HubLimits limits, std::size_t maxWorkers, Serve serve, CutOff cutOff = {});
  ConnectionHub(const ConnectionHub&) = delete;
  ConnectionHub& operator=(const ConnectionHub&) = delete;
  ~ConnectionHub();

  // A newly accepted socket.
  void adopt(int fd);
  // A connection whose answer has been sent, with the bytes of its next request read so far.
  void resume(Connection connection);
  // A connection whose answer has been sent and that is to close: read what the client still
  // sends, then close it once the client closes, falls silent or sends too slowly.
  void drainAndClose(Connection connection);
  // Lets go of every waiting connection and of any that comes later; answers in progress go on.
  void stopReading();
  // Returns once no answer is in progress.
  void drain();
  // Runs on the hub's thread once a burst is over (nothing answered for quietBeforeTrim);
  // gives freed memory back to the system unless told otherwise.
  void whenQuiet(std::function<void()> work);

 private:
  void handOver(Connection connection);
  void loop();
  void takeIncoming();
  void watch(Connection connection);
  void readFrom(int fd);
  void dropFrom(int fd);
  [[nodiscard]] bool requestArrived(Connection& c) const;
  [[nodiscard]] Clock::time_point dueBy(const Connection& c) const;
  void dispatch(Connection connection);
  void expire(Clock::time_point now);
  void trimWhenQuiet(Clock::time_point now);
  void wake() const;

  HubLimits limits_;
  Serve serve_;
  CutOff cutOff_;
  int epoll_ = -1;
  int wakeFd_ = -1;

  std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Connection> incoming_;
  std::size_t answering_ = 0;
  Clock::time_point lastAnswer_;
  bool answeredSinceTrim_ = false;
  std::function<void()> quietWork_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> ending_{false};

  std::unordered_map<int, Connection> waiting_;  // the hub thread's own
  RequestWorkers workers_;
  std::thread thread_;
};

}  // namespace velmora::server
