/*
 * Splits the port off the text and checks it first, then lets brackets choose between IPv6 and
 * IPv4 parsing, and can write the result back as host and port. Nothing here looks up a name or
 * opens a socket.
 */
#include "server/listen_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace velmora::server {
namespace {

std::optional<int> parsePort(std::string_view text) {
  // Five digits reach at most 99999, so from_chars cannot overflow and its result needs no check.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  int port = 0;
  std::from_chars(text.data(), text.data() + text.size(), port);
  if (port > 65535) return std::nullopt;
  return port;
}

std::string notLoopback(std::string_view host, std::string_view hint = "") {
  return std::string(host) +
         " is not a loopback address; velmora-server listens only on 127.0.0.0/8 or [::1]" +
         std::string(hint) + ".";
}

}  // namespace

std::variant<ListenAddress, std::string> parseListenAddress(std::string_view text) {
  const std::string shape =
      "--listen takes ADDRESS:PORT with a loopback address, such as 127.0.0.1:0 or [::1]:8080.";
  // The last colon, since an IPv6 host has its own: "[::1]:8080" gives "[::1]" and "8080".
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return shape;
  std::string_view host = text.substr(0, colon);
  const auto port = parsePort(text.substr(colon + 1));
  if (!port) return shape;

  ListenAddress address;
  address.port = *port;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    address.ip = std::string(host.substr(1, host.size() - 2));
    address.ipv6 = true;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.ip.c_str(), &v6) != 1) return shape;
    if (!IN6_IS_ADDR_LOOPBACK(&v6)) {
      return notLoopback(host);
    }
    // Longer spellings such as 0:0:0:0:0:0:0:1 become one form, which authorityOf then repeats.
    address.ip = "::1";
    return address;
  }
  address.ip = std::string(host);
  in_addr v4{};
  if (inet_pton(AF_INET, address.ip.c_str(), &v4) != 1) {
    return notLoopback(host, ", written as numbers");
  }
  if ((ntohl(v4.s_addr) >> 24) != 127) {
    return notLoopback(host);
  }
  return address;
}

// The port is passed separately because address.port may be 0 until binding picks one.
std::string authorityOf(const ListenAddress& address, int port) {
  const std::string host = address.ipv6 ? "[" + address.ip + "]" : address.ip;
  return host + ":" + std::to_string(port);
}

}  // namespace velmora::server
