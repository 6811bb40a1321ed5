#include "core/net/cloud_client.hpp"

#include <mutex>

#include "core/net/http_client.hpp"

namespace velmora::net {
namespace {

constexpr std::string_view kCloudBaseUrl = "https://cloud.velmora.app";
constexpr std::string_view kCloudFallbackUrl = "https://api.velmora.app";

struct Endpoint {
  std::string primary;
  std::string fallback;
  bool testing = false;
};

std::mutex endpointMutex;
Endpoint& endpoint() {
  static Endpoint current{std::string(kCloudBaseUrl), std::string(kCloudFallbackUrl)};
  return current;
}

std::string withoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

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
  std::string base = withoutTrailingSlashes(endpoint().primary);
  return base.empty() ? withoutTrailingSlashes(endpoint().fallback) : base;
}

std::optional<Json> cloudRequest(std::string_view path, const CloudRequestOptions& options) {
  bool testing = false;
  {
    std::lock_guard lock(endpointMutex);
    testing = endpoint().testing;
  }
  HttpRequest request;
  request.url = getCloudBaseUrl() + std::string(path);
  request.method = options.method.value_or(options.body ? "POST" : "GET");
  if (options.body) {
    request.headers.emplace_back("content-type", "application/json");
    request.body = util::toJson(*options.body);
  }
  if (options.token && !options.token->empty()) {
    request.headers.emplace_back("authorization", "Bearer " + *options.token);
  }
  HttpOptions httpOptions;
  httpOptions.allowLoopbackHttp = testing;

  HttpResponse response;
  try {
    response = sendHttpRequest(request, httpOptions);
  } catch (const HttpError&) {
    throw CloudApiError("No internet connection.", 0, std::nullopt);
  }

  std::optional<Json> body = util::parseJson(response.body);
  const int status = static_cast<int>(response.status);
  if (status < 200 || status > 299) {
    std::string message =
        textMember(body, "error").value_or("Request failed (" + std::to_string(status) + ")");
    throw CloudApiError(message, status, textMember(body, "code"));
  }
  return body;
}

ScopedCloudEndpoint::ScopedCloudEndpoint(std::string primary, std::string fallback) {
  std::lock_guard lock(endpointMutex);
  endpoint() = Endpoint{std::move(primary), std::move(fallback), true};
}

ScopedCloudEndpoint::~ScopedCloudEndpoint() {
  std::lock_guard lock(endpointMutex);
  endpoint() = Endpoint{std::string(kCloudBaseUrl), std::string(kCloudFallbackUrl)};
}

}  // namespace velmora::net
