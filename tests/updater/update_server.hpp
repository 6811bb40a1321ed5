#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <httplib.h>

#include "tests/updater/test_authority.hpp"

namespace velmora::updater::testing {

// An HTTPS update host on 127.0.0.1 at a free port, serving the routes a test adds before start().
// Its certificate is signed by a throw-away authority a client trusts through caFile().
class UpdateServer {
 public:
  UpdateServer() = default;
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;
  ~UpdateServer() {
    if (!thread_.joinable()) return;
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    thread_.join();
  }

  httplib::SSLServer& routes() { return server_; }

  void start() {
    require(server_.is_valid(), "the server's TLS setup");
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  [[nodiscard]] const std::filesystem::path& caFile() const { return authority_.caFile(); }

  [[nodiscard]] std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  TestAuthority authority_;
  httplib::SSLServer server_{authority_.serverCert(), authority_.serverKey()};
  std::thread thread_;
  int port_ = 0;
};

}  // namespace velmora::updater::testing
