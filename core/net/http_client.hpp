#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A request body read while it is sent, so that a large one never sits in memory whole.
struct BodySource {
  std::uint64_t size = 0;
  // Fills up to `capacity` bytes at `buffer` with the next bytes and answers how many; may throw,
  // which stops the transfer. Called until `size` bytes came.
  std::function<std::size_t(char* buffer, std::size_t capacity)> read;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
  // In place of `body`.
  std::optional<BodySource> bodySource = std::nullopt;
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
  // The whole request, answer included, is given up after this long; zero sets no limit.
  std::chrono::milliseconds totalTimeout{0};
  // Lets a test talk plain http to a server on 127.0.0.1; nothing else ever sets it.
  bool allowLoopbackHttp = false;
  // Lets a test trust its own authority; nothing else ever sets it. Checks stay on.
  std::optional<std::filesystem::path> caFile;
  // Off, no content coding is asked for and the body is handed over byte for byte as sent.
  bool decodeContent = true;

  // Optional hooks, run on the calling thread while the answer arrives. One that throws stops the
  // transfer, and sendHttpRequest throws that exception.
  // The final answer's status and headers are in, before its first body byte (or at the end when
  // it has none). contentLength is the size announced for the body as sent, when told.
  std::function<void(const HttpResponse& head, std::optional<std::uint64_t> contentLength)> onHead;
  // A piece of body arrived; it is already added to the answer's body, unless keepBody is off.
  std::function<void(std::string_view piece)> onBodyPiece;
  // Off, the answer's body stays empty: onBodyPiece alone receives it.
  bool keepBody = true;
};

// Why no answer came, for callers that tell the user in their own words.
enum class HttpFailure {
  libraryNotStarted,
  notPrepared,
  invalidUrl,
  notHttps,
  invalidRequest,  // a method or header that cannot be sent
  tooLarge,        // more than maxResponseBytes
  cutShort,        // the answer stopped coming: closed early, timed out or nothing at all
  transport,       // refused, no connection, name, TLS or redirect failure
};

// No answer came: refused address, no connection, name or TLS failure, a time-out, or an answer
// larger than allowed. The message says which, for logs.
class HttpError : public std::runtime_error {
 public:
  HttpError(HttpFailure failure, const std::string& message)
      : std::runtime_error(message), failure_(failure) {}

  [[nodiscard]] HttpFailure failure() const noexcept { return failure_; }

 private:
  HttpFailure failure_;
};

// Sends one request over HTTPS (redirects followed, HTTPS only) and answers whatever status came.
// Thread safe; throws HttpError when no answer came.
HttpResponse sendHttpRequest(const HttpRequest& request, const HttpOptions& options = {});

}  // namespace velmora::net
