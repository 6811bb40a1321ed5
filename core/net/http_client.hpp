#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
};

struct HttpResponse {
  long status = 0;
  std::string body;
  HttpHeaders headers;  // of the final answer, after any redirect

  // The first header of that name, compared without regard to ASCII case.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

struct HttpOptions {
  std::chrono::milliseconds connectTimeout{15'000};
  // A transfer slower than lowSpeedBytesPerSecond for lowSpeedTime is given up.
  long lowSpeedBytesPerSecond = 1;
  std::chrono::seconds lowSpeedTime{30};
  std::size_t maxResponseBytes = std::size_t{512} << 20;
  // Lets a test talk plain http to a server on 127.0.0.1; nothing else ever sets it.
  bool allowLoopbackHttp = false;
};

// No answer came: refused address, no connection, name or TLS failure, a time-out, or an answer
// larger than allowed. The message says which, for logs.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sends one request over HTTPS (redirects followed, HTTPS only) and answers whatever status came.
// Thread safe; throws HttpError when no answer came.
HttpResponse sendHttpRequest(const HttpRequest& request, const HttpOptions& options = {});

}  // namespace velmora::net
