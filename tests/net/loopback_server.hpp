#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace velmora::net::testing {

// What the server saw of the last request.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
  int count = 0;

  [[nodiscard]] std::string header(const std::string& name) const {
    const auto it = headers.find(name);  // the map compares names without regard to case
    return it == headers.end() ? std::string() : it->second;
  }
};

// An HTTP server on 127.0.0.1 at a free port, serving the routes a test adds before start().
class LoopbackServer {
 public:
  LoopbackServer() {
    // Runs after the route, once the body has been read, and before the answer goes out.
    server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      seen_ = {req.method, req.path, req.body, req.headers, seen_.count + 1};
    });
  }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return server_; }

  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  // The port stays taken by nobody afterwards, for "nothing listening".
  void stop() {
    if (!thread_.joinable()) return;
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    thread_.join();
  }

  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  SeenRequest seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  SeenRequest seen_;
};

}  // namespace velmora::net::testing
