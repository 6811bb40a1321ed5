// A plain connection to a loopback port, for the server suites and the loopback benchmarks: the
// bytes go as given and come back as sent, with no HTTP client in between.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::server::testing {

// Interim "100 Continue" heads come before the answer itself.
inline std::string_view withoutInterim(std::string_view text) {
  while (text.starts_with("HTTP/1.1 100")) {
    const auto end = text.find("\r\n\r\n");
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 4);
  }
  return text;
}

// Whether `text` holds one whole answer: its head and Content-Length bytes of body.
inline bool wholeAnswer(std::string_view text) {
  text = withoutInterim(text);
  const auto end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) return false;
  std::string head(text.substr(0, end));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto at = head.find("\r\ncontent-length:");
  const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
  return text.size() >= end + 4 + length;
}

class Socket {
 public:
  explicit Socket(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot connect to the server");
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(fd_); }

  // False once the server has stopped taking bytes.
  bool sendAll(std::string_view data) const {
    while (!data.empty()) {
      const auto n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Until one whole answer has come (its head and Content-Length bytes), or the server closes.
  [[nodiscard]] std::string readAnswer() const {
    std::string out;
    std::array<char, 65'536> buf{};
    while (!wholeAnswer(out)) {
      const auto n = recv(fd_, buf.data(), buf.size(), 0);
      if (n <= 0) break;
      out.append(buf.data(), static_cast<std::size_t>(n));
    }
    return out;
  }
  // Reads and counts an answer's bytes, until the server closes, without keeping them.
  [[nodiscard]] std::size_t drainAnswer() const {
    std::size_t total = 0;
    std::array<char, 65'536> buf{};
    while (true) {
      const auto n = recv(fd_, buf.data(), buf.size(), 0);
      if (n <= 0) return total;
      total += static_cast<std::size_t>(n);
    }
  }
  // Whether the server has answered it or closed it: either way it holds the connection no
  // longer.
  [[nodiscard]] bool letGo() const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  // Whether the server has closed it.
  [[nodiscard]] bool closedByServer() const {
    if (!letGo()) return false;
    char byte = 0;
    return recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
};

}  // namespace velmora::server::testing
