#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

namespace velmora::server {

// How long a connection may take. A client that stays silent, or trickles, past these is cut
// off, so that it holds nothing for long.
struct ConnectionLimits {
  std::chrono::milliseconds silence{5'000};          // longest pause while reading or writing
  std::chrono::milliseconds headDeadline{10'000};    // the request head, from the connect
  std::chrono::milliseconds readDeadline{30'000};    // head and body, from the connect
  std::chrono::milliseconds writeDeadline{120'000};  // the whole exchange, answer included
  // Connections served at once, each on its own thread; later ones wait for a free one.
  std::size_t maxConcurrent = 256;
};

// httplib's server, one request per connection, whose request head is read and checked here
// first (requestHeadProblem) before httplib parses it.
class StrictHttpServer : public httplib::Server {
 public:
  explicit StrictHttpServer(ConnectionLimits limits = {});

  // Binds and listens with the system's usual backlog; answers the port, or -1. Port 0 picks a
  // free one.
  int bindTo(const std::string& ip, int port);
  // Stops reading requests that are still arriving, so that stopping waits only for those
  // already received. Call before stop().
  void stopReading() { stopping_.store(true); }

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  std::atomic<bool> stopping_{false};
  socket_t listener_ = INVALID_SOCKET;
};

}  // namespace velmora::server
