#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/net/http_client.hpp"

// Requests to the Google Drive v3 REST endpoint.
namespace velmora::net {

inline constexpr std::string_view DRIVE_API_BASE_URL = "https://www.googleapis.com";
// The longest a listing or a delete may take; a file transfer has no limit of its own and is
// given up only when it stalls.
inline constexpr std::chrono::milliseconds DRIVE_TIME_LIMIT{90'000};

struct DriveRequest {
  std::string method = "GET";
  std::string pathAndQuery;  // starts with "/", sent as written
  HttpHeaders headers;
  std::optional<std::string> body;
  std::optional<BodySource> bodySource;  // in place of `body`, for a file
  std::string accessToken;               // sent as the bearer token
  bool transfersFile = false;
  // When set, the answer's body goes here piece by piece instead of into memory, up to
  // maxBodyBytes.
  std::function<void(std::string_view piece)> bodySink;
  std::size_t maxBodyBytes = std::size_t{512} << 20;
};

// Sends one request with the bearer token and answers whatever status came. Throws HttpError
// when no answer came. Taken by value so a file's bytes are moved, never copied.
HttpResponse sendDriveRequest(DriveRequest request);

// For tests only: points the requests at another address (plain http to 127.0.0.1 allowed) while
// it lives. Scopes do not nest.
class ScopedDriveEndpoint {
 public:
  explicit ScopedDriveEndpoint(std::string base);
  ~ScopedDriveEndpoint();
  ScopedDriveEndpoint(const ScopedDriveEndpoint&) = delete;
  ScopedDriveEndpoint& operator=(const ScopedDriveEndpoint&) = delete;
};

}  // namespace velmora::net
