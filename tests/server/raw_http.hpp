#pragma once

#include <map>
#include <string>
#include <string_view>

namespace velmora::server::testing {

struct RawResponse {
  int status = 0;                              // 0 when no status line came back
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  [[nodiscard]] bool has(const std::string& name) const { return headers.contains(name); }
  [[nodiscard]] std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Sends `request` exactly as given to 127.0.0.1:port, then `extra` bytes of filler, and reads one
// answer: its head and Content-Length bytes, or what came before the server closed. Filler the
// server refuses to read is not an error: the answer already sent still counts.
RawResponse exchange(int port, std::string_view request, std::size_t extra = 0);

}  // namespace velmora::server::testing
