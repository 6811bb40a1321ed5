#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

#include "embed/serving/embedded_file_table.hpp"
#include "server/listen_address.hpp"
#include "server/strict_http_server.hpp"

namespace velmora::server {

// The interface's files and the local API over HTTP, for a browser on this computer.
class LoopbackServer {
 public:
  LoopbackServer(const embed::EmbeddedFileTable& files, ListenAddress address);

  // Binds and starts listening; answers the port. Throws std::runtime_error when it cannot.
  int bind();
  // "http://127.0.0.1:PORT", valid after bind().
  [[nodiscard]] const std::string& origin() const { return origin_; }
  // Serves until stop(); returns once every request in progress has been answered.
  void run();
  // From any thread, before or during run(); returns when run() has returned.
  void stop();
  // Runs once a burst of requests is over; by default it gives freed memory back.
  void whenQuiet(std::function<void()> work) { http_.whenQuiet(std::move(work)); }

 private:
  void install();
  // A request not addressed to us (421) or sent by another site (403).
  [[nodiscard]] std::optional<std::pair<int, std::string>> refusal(
      const httplib::Request& req) const;
  void answer(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader* reader);
  // For a body that did not come with its head: answers the request without reading the body
  // when the request, its route or its caller is refused, or the body would be too large or find
  // no room; else lets it through, holding its room when `takeShare`. True when answered.
  bool refusedBeforeBody(const httplib::Request& req, httplib::Response& res, bool takeShare);

  const embed::EmbeddedFileTable& files_;
  ListenAddress address_;
  std::string origin_;
  std::vector<std::string> acceptedHosts_;
  std::vector<std::string> acceptedOrigins_;
  StrictHttpServer http_;

  std::mutex mutex_;
  std::condition_variable finished_;
  bool bound_ = false;
  bool stopRequested_ = false;
  bool done_ = false;
};

}  // namespace velmora::server
