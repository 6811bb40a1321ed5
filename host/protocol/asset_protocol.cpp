/*
 * Answers each request the web view makes to the app's scheme. AssetProtocol::handle wraps the
 * responder in the guard headers, then picks one path: a refused preflight, a native command, an
 * embedded file or an API call. The API call is checked, copied into a LocalRequest, run by a
 * worker and posted back to the main thread. The other functions read the request's address and
 * headers, or turn API answers into web view responses.
 */
#include "host/protocol/asset_protocol.hpp"

#include <algorithm>
#include <memory>

#include "core/backend/constants.hpp"
#include "core/backend/transport.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"
#include "embed/serving/guard_headers.hpp"
#include "host/config/app_config.hpp"
#include "host/protocol/sender_check.hpp"

namespace velmora::host::protocol {
namespace {

bool hasHeader(const webview::Response& response, std::string_view name) {
  return std::any_of(
      response.headers.begin(), response.headers.end(),
      [name](const webview::Header& h) { return util::equalsIgnoreAsciiCase(h.first, name); });
}

// Every answer of the scheme carries the guard headers; an HTML page keeps its own policy. The
// type goes among the headers too: under nosniff the web view reads a stylesheet's or a script's
// type only from there, and drops it otherwise.
webview::Responder guarded(webview::Responder respond) {
  return [respond = std::move(respond)](webview::Response response) {
    if (!response.contentType.empty() && !hasHeader(response, "Content-Type")) {
      response.headers.emplace_back("Content-Type", response.contentType);
    }
    // Added only where missing, so a Content-Security-Policy the answer already has wins over the
    // default one.
    for (const auto& [name, value] : embed::guardHeaders(config::CONTENT_SECURITY_POLICY)) {
      if (!hasHeader(response, name)) response.headers.emplace_back(name, value);
    }
    respond(std::move(response));
  };
}

webview::Response refusedPreflight() {
  webview::Response response;
  // A preflight passes only with a success status, so 403 keeps the web view from sending the
  // request it asked about.
  response.status = 403;
  response.contentType = "text/plain";
  response.body = "Forbidden";
  return response;
}

}  // namespace

std::string requestTarget(std::string_view uri) {
  const auto origin = config::APP_ORIGIN;
  if (uri.size() < origin.size() ||
      !util::equalsIgnoreAsciiCase(uri.substr(0, origin.size()), origin)) {
    return {};
  }
  auto rest = uri.substr(origin.size());
  if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return {};
  // The fragment goes, the query stays: "/a?b=1#c" becomes "/a?b=1".
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  return std::string(rest);
}

bool isCommandRequest(const webview::Request& request) {
  return requestTarget(request.uri).starts_with("/__ipc/");
}

bool isMarkedApiRequest(const webview::Request& request) {
  return backend::isMarkedApiRequest(request.header(backend::API_MARKER_HEADER).value_or(""),
                                     requestTarget(request.uri));
}

std::string bearerToken(const webview::Request& request) {
  return backend::bearerTokenOf(request.header("Authorization").value_or(""));
}

webview::Response apiAnswer(api::ApiResponse answer) {
  webview::Response response;
  response.status = answer.status;
  response.contentType = "application/json";
  response.headers = {{"Cache-Control", "no-store"},
                      {"Access-Control-Allow-Origin", std::string(config::APP_ORIGIN)}};
  if (!answer.etag.empty()) response.headers.emplace_back("ETag", answer.etag);
  if (answer.file) {
    // A made backup: read from its file as the page takes it, never copied into memory.
    const auto& file = *answer.file;
    // Replaces the JSON type set above; the body stays empty because the bytes come from
    // response.file.
    response.contentType = file.contentType;
    response.headers.emplace_back("Content-Disposition",
                                  backend::attachmentDisposition(file.fileName));
    response.file = webview::FileBody{file.path, file.size, answer.file};
    return response;
  }
  response.body = api::answerBody(std::move(answer));
  return response;
}

AssetProtocol::AssetProtocol(ServeFile serve, ApiDispatch dispatch, WorkerPool& workers,
                             PostToMain post, webview::RequestHandler ipc)
    : serve_(std::move(serve)),
      dispatch_(std::move(dispatch)),
      workers_(workers),
      post_(std::move(post)),
      ipc_(std::move(ipc)) {}

void AssetProtocol::handle(webview::Request request, webview::Responder unguarded) {
  webview::Responder respond = guarded(std::move(unguarded));
  if (request.method == "OPTIONS") return respond(refusedPreflight());
  if (isCommandRequest(request)) return ipc_(std::move(request), std::move(respond));
  if (!isMarkedApiRequest(request)) return respond(serve_(request));
  // The command path makes the same check in IpcRouter::handle.
  if (!isTrustedSender(request)) {
    return respond(apiAnswer(api::errorResponse(403, "This request is not allowed.")));
  }
  if (request.bodyTooLarge) {
    return respond(apiAnswer(api::errorResponse(413, "Request body is too large.")));
  }

  auto local = std::make_shared<backend::LocalRequest>();
  local->method = request.method;
  local->path = requestTarget(request.uri);
  if (!request.body.empty()) local->body = std::move(request.body);
  local->bearerToken = bearerToken(request);
  local->ifNoneMatch = request.header("If-None-Match").value_or("");

  // Shared between the task and this method, which still needs the responder when the pool refuses
  // the task.
  auto shared = std::make_shared<webview::Responder>(std::move(respond));
  // The task is mutable so that it can move shared into the posted call; a const capture would be
  // copied and leave a reference on the worker, which might then be the last one released.
  const bool queued = workers_.submit([this, local, shared]() mutable {
    api::ApiResponse answer;
    // An exception that left the task would end the process, since WorkerPool::loop catches
    // nothing; here it becomes a 500 answer.
    try {
      answer = dispatch_(*local);
    } catch (...) {
      answer = api::errorResponse(500, "Could not read or save data on this device.");
    }
    // The web view's request object must be released on the main thread only.
    post_([shared = std::move(shared), response = apiAnswer(std::move(answer))]() mutable {
      (*shared)(std::move(response));
    });
  });
  if (!queued && shared) (*shared)(apiAnswer(api::errorResponse(503, "The program is closing.")));
}

}  // namespace velmora::host::protocol
