/*
 * Sends JSON requests to the cloud service and turns each outcome into parsed JSON or a
 * CloudApiError. cloudRequest reads the current endpoint, builds the request, sends it and then
 * judges the status. The endpoint is shared by the whole process under endpointMutex, and
 * ScopedCloudEndpoint swaps it while it lives.
 */
#include "core/net/cloud_client.hpp"

#include <mutex>

#include "core/net/cloud_addresses.hpp"
#include "core/net/http_client.hpp"

namespace velmora::net {
namespace {

struct Endpoint {
  std::string primary;
  std::string fallback;
  bool testing = false;
  std::chrono::milliseconds timeLimit = CLOUD_TIME_LIMIT;
};

Endpoint compiledEndpoint() {
  return Endpoint{std::string(CLOUD_BASE_URL), std::string(CLOUD_FALLBACK_URL)};
}

std::mutex endpointMutex;
// Hold endpointMutex while using the returned reference; ScopedCloudEndpoint assigns to the same
// object.
Endpoint& endpoint() {
  static Endpoint current = compiledEndpoint();
  return current;
}

// The sentence for a request that got no answer.
std::string sentenceFor(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::tooLarge:
      return "The cloud service sent more data than expected.";
    case HttpFailure::invalidUrl:
    case HttpFailure::notHttps:
    case HttpFailure::invalidRequest:
      return "This request to the cloud service could not be sent.";
    default:
      return "No internet connection.";
  }
}

std::string withoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// An empty text counts as absent, so the caller's own message is used instead of a blank one.
std::optional<std::string> textMember(const std::optional<Json>& body, const char* name) {
  if (!body || !body->is_object()) return std::nullopt;
  const auto it = body->find(name);
  if (it == body->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

CloudApiError::CloudApiError(const std::string& message, int status,
                             std::optional<std::string> code)
    : std::runtime_error(message), status_(status), code_(std::move(code)) {}

std::string getCloudBaseUrl() {
  std::lock_guard lock(endpointMutex);
  // An address made of slashes alone becomes empty here and so gives way to the fallback.
  std::string base = withoutTrailingSlashes(endpoint().primary);
  return base.empty() ? withoutTrailingSlashes(endpoint().fallback) : base;
}

std::optional<Json> cloudRequest(std::string_view path, const CloudRequestOptions& options) {
  bool testing = false;
  std::chrono::milliseconds timeLimit{};
  {
    // The lock must end with this block: getCloudBaseUrl takes the same mutex, which cannot be
    // locked twice by one thread, and the request itself should not hold it.
    std::lock_guard lock(endpointMutex);
    testing = endpoint().testing;
    timeLimit = endpoint().timeLimit;
  }
  HttpRequest request;
  request.url = getCloudBaseUrl() + std::string(path);
  request.method = options.method.value_or(options.body ? "POST" : "GET");
  if (options.body) {
    request.headers.emplace_back("content-type", "application/json");
    request.body = util::toJson(*options.body);
  }
  // An empty token sends no authorization header at all.
  if (options.token && !options.token->empty()) {
    request.headers.emplace_back("authorization", "Bearer " + *options.token);
  }
  HttpOptions httpOptions;
  httpOptions.allowLoopbackHttp = testing;
  // A stalled or trickling answer must not hold up the background booking sync.
  httpOptions.totalTimeout = timeLimit;
  httpOptions.maxResponseBytes = CLOUD_MAX_ANSWER_BYTES;

  HttpResponse response;
  try {
    response = sendHttpRequest(request, httpOptions);
  } catch (const HttpError& error) {
    // Status 0 tells callers that no HTTP answer was accepted, so there is no code from the
    // service either.
    throw CloudApiError(sentenceFor(error.failure()), 0, std::nullopt);
  }

  // Parsed before the status is checked, because a refusal can carry its "error" and "code" in
  // JSON too.
  std::optional<Json> body = util::parseJson(response.body);
  const int status = static_cast<int>(response.status);
  if (status < 200 || status > 299) {
    // A 503 without a usable "error" text reads "Request failed (503)".
    std::string message =
        textMember(body, "error").value_or("Request failed (" + std::to_string(status) + ")");
    throw CloudApiError(message, status, textMember(body, "code"));
  }
  return body;
}

ScopedCloudEndpoint::ScopedCloudEndpoint(std::string primary, std::string fallback,
                                         std::chrono::milliseconds timeLimit) {
  std::lock_guard lock(endpointMutex);
  endpoint() = Endpoint{std::move(primary), std::move(fallback), true, timeLimit};
}

ScopedCloudEndpoint::~ScopedCloudEndpoint() {
  std::lock_guard lock(endpointMutex);
  // Goes back to the compiled addresses, not to those in force before the scope.
  endpoint() = compiledEndpoint();
}

}  // namespace velmora::net
