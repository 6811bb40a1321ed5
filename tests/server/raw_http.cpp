#include "tests/server/raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace velmora::server::testing {
namespace {

// Interim "100 Continue" heads come before the answer itself.
std::string_view withoutInterim(std::string_view text) {
  while (text.starts_with("HTTP/1.1 100")) {
    const auto end = text.find("\r\n\r\n");
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 4);
  }
  return text;
}

bool wholeAnswer(std::string_view text) {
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
      throw std::runtime_error("cannot connect to the server");
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(fd_); }

  bool sendAll(std::string_view data) const {
    while (!data.empty()) {
      const auto n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Until one whole answer has come (its head and Content-Length bytes), or the server closes.
  std::string readAnswer() const {
    std::string out;
    char buf[65536];
    while (!wholeAnswer(out)) {
      const auto n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_;
};

RawResponse parse(std::string_view whole) {
  const std::string text(withoutInterim(whole));
  RawResponse response;
  const auto end = text.find("\r\n\r\n");
  std::istringstream head(text.substr(0, end));
  std::string line;
  if (std::getline(head, line) && line.starts_with("HTTP/1.")) {
    response.status = std::atoi(line.c_str() + 9);
  }
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto value = line.find_first_not_of(' ', colon + 1);
    response.headers[name] = value == std::string::npos ? "" : line.substr(value);
  }
  if (end != std::string::npos) response.body = text.substr(end + 4);
  return response;
}

}  // namespace

RawResponse exchange(int port, std::string_view request, std::size_t extra) {
  Socket socket(port);
  if (socket.sendAll(request)) {
    const std::string filler(1 << 20, 'x');
    while (extra > 0) {
      const auto n = std::min(extra, filler.size());
      if (!socket.sendAll(std::string_view(filler).substr(0, n))) break;
      extra -= n;
    }
  }
  return parse(socket.readAnswer());
}

}  // namespace velmora::server::testing
