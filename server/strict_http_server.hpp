#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <httplib.h>

namespace velmora::server {

class Connection;
class ConnectionHub;

// What a client whose request did not arrive in time is told as it is let go.
inline constexpr std::string_view LATE_REQUEST = "The request did not arrive in time.";

// How long a connection may take. A client that stays silent, or trickles, past these is cut
// off, so that it holds nothing for long.
struct ConnectionLimits {
  std::chrono::milliseconds silence{5'000};  // longest pause while reading
  // The request head, and a body small enough to come with it, from its start.
  std::chrono::milliseconds headDeadline{10'000};
  // Head and body, from the head's start, and longer by a second for each `minBytesPerSecond`
  // that arrive: a large body may take as long as its size allows at that rate, far slower than
  // any client on this computer sends, while a trickle is cut off.
  std::chrono::milliseconds readDeadline{30'000};
  std::uint64_t minBytesPerSecond = 256 * 1024;
  // A body up to this size is read with its head before the request takes a thread; a larger
  // one only once the request has been let through (see onHead).
  std::size_t maxBodyWithHead = 64 * 1024;
  // The whole exchange, answer included, from the same start, and again from each `progress`
  // bytes that go out.
  std::chrono::milliseconds writeDeadline{120'000};
  std::size_t progress = 64 * 1024;
  std::chrono::milliseconds idle{5'000};  // a kept-alive connection between requests
  // After an answer the worker waits this long for the next request on the same connection
  // before handing it back: a page's calls in a row then skip a hand-over between threads.
  std::chrono::milliseconds linger{20};
  std::size_t maxRequests = 100;  // answered on one connection
  // Requests answered at once, each on a thread of its own; later ones wait for a free one.
  // Connections waiting for a request hold no thread, past the linger after an answer.
  std::size_t maxConcurrent = 256;
  // Memory freed after a burst goes back to the system once nothing was answered this long.
  std::chrono::milliseconds quietBeforeTrim{2'000};
};

// httplib's server with connections kept alive between requests. One thread watches every
// connection that waits for a request and reads request heads; each head is checked here
// (requestHeadProblem) before httplib parses it, and answered on a worker thread.
class StrictHttpServer : public httplib::Server {
 public:
  explicit StrictHttpServer(ConnectionLimits limits = {});
  StrictHttpServer(const StrictHttpServer&) = delete;
  StrictHttpServer& operator=(const StrictHttpServer&) = delete;
  ~StrictHttpServer() override;

  // Headers that every answer carries, also the refusals made before httplib reads a request.
  void setAnswerHeaders(httplib::Headers headers);
  // What to do once a burst of requests is over; by default, give freed memory back.
  void whenQuiet(std::function<void()> work);
  // Binds and listens with the system's usual backlog; answers the port, or -1. Port 0 picks a
  // free one.
  int bindTo(const std::string& ip, int port);
  // Stops reading requests that are still arriving and closes the connections that wait for
  // one, so that stopping waits only for requests already received. Call before stop().
  void stopReading();

 private:
  bool process_and_close_socket(socket_t sock) override;
  void serve(Connection connection);
  // Lets the hub read and drop what the client still sends, then close.
  void close(Connection connection);
  // Answers the request whose head is in `pending`; false when the connection is to close.
  bool answer(Connection& connection);
  // Whether the next request's head arrives on the same connection within the linger time.
  bool nextArrives(Connection& connection);

  ConnectionLimits limits_;
  httplib::Headers answerHeaders_;
  std::atomic<bool> stopping_{false};
  socket_t listener_ = INVALID_SOCKET;
  std::unique_ptr<ConnectionHub> hub_;
};

}  // namespace velmora::server
