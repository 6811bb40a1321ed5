#include "tests/server/raw_http.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "tests/server/loopback_socket.hpp"

namespace velmora::server::testing {
namespace {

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
