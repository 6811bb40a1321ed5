#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora::server {

// Where the server listens: a loopback address only.
struct ListenAddress {
  std::string ip;  // as the socket takes it: "127.0.0.1", "::1"
  int port = 0;    // 0 picks a free port
  bool ipv6 = false;
};

// "127.x.x.x:PORT" or "[::1]:PORT". Anything else answers the sentence that refuses it.
std::variant<ListenAddress, std::string> parseListenAddress(std::string_view text);

// "127.0.0.1:8080" or "[::1]:8080": the Host header a request to this address carries.
std::string authorityOf(const ListenAddress& address, int port);

}  // namespace velmora::server
