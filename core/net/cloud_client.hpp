#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

// The client of the maker's cloud service (online booking page, Google sign-in for Drive).
namespace velmora::net {

// The longest one request may take, answer included, and the largest answer body taken.
inline constexpr std::chrono::milliseconds CLOUD_TIME_LIMIT{90'000};
inline constexpr std::size_t CLOUD_MAX_ANSWER_BYTES = std::size_t{4} << 20;

// Every failure of a cloud request. status is the HTTP status, or 0 when no answer came.
class CloudApiError : public std::runtime_error {
 public:
  CloudApiError(const std::string& message, int status, std::optional<std::string> code);

  [[nodiscard]] int status() const noexcept { return status_; }
  [[nodiscard]] const std::optional<std::string>& code() const noexcept { return code_; }

 private:
  int status_;
  std::optional<std::string> code_;
};

struct CloudRequestOptions {
  std::optional<std::string> method;  // GET without a body, POST with one
  std::optional<Json> body;
  std::optional<std::string> token;  // sent as a bearer token
};

// The compiled service address without trailing "/"; the fallback address when that is empty.
std::string getCloudBaseUrl();

// One request to the base address followed by `path` (which starts with "/"). Answers the parsed
// JSON of a 2xx answer, nothing when its body is not JSON; throws CloudApiError otherwise.
std::optional<Json> cloudRequest(std::string_view path, const CloudRequestOptions& options = {});

// For tests only: points the client at other addresses (plain http to 127.0.0.1 allowed), with
// another time limit if given, while it lives. Scopes do not nest.
class ScopedCloudEndpoint {
 public:
  explicit ScopedCloudEndpoint(std::string primary, std::string fallback = {},
                               std::chrono::milliseconds timeLimit = CLOUD_TIME_LIMIT);
  ~ScopedCloudEndpoint();
  ScopedCloudEndpoint(const ScopedCloudEndpoint&) = delete;
  ScopedCloudEndpoint& operator=(const ScopedCloudEndpoint&) = delete;
};

}  // namespace velmora::net
