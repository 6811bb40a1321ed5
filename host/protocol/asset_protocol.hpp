#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/backend/router.hpp"
#include "host/protocol/worker_pool.hpp"
#include "host/webview/runtime.hpp"

namespace velmora::host::protocol {

using ApiDispatch = std::function<api::ApiResponse(const backend::LocalRequest&)>;
// Answers a request for an embedded file by the serving rules; runs on the main thread.
using ServeFile = std::function<webview::Response(const webview::Request&)>;
using PostToMain = std::function<void(std::function<void()>)>;

// The path with its query after the app origin; empty for an address of another origin.
std::string requestTarget(std::string_view uri);
// A native command: a path under /__ipc/.
bool isCommandRequest(const webview::Request& request);
// A request the local API answers: the marker header and a path under /api/.
bool isMarkedApiRequest(const webview::Request& request);
// The token of an "Authorization: Bearer" header, or empty.
std::string bearerToken(const webview::Request& request);
// The HTTP form of an answer of the local API.
webview::Response apiAnswer(api::ApiResponse answer);

// Everything the web view asks of the app's scheme: marked API requests go to the core on a
// worker thread and are answered back on the main thread; the rest are embedded files.
class AssetProtocol {
 public:
  // Native commands (/__ipc/) go to `ipc`.
  AssetProtocol(ServeFile serve, ApiDispatch dispatch, WorkerPool& workers, PostToMain post,
                webview::RequestHandler ipc);

  void handle(webview::Request request, webview::Responder respond);

 private:
  ServeFile serve_;
  ApiDispatch dispatch_;
  WorkerPool& workers_;
  PostToMain post_;
  webview::RequestHandler ipc_;
};

}  // namespace velmora::host::protocol
