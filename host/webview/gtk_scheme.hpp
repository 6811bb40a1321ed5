#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "host/webview/runtime.hpp"

namespace velmora::host::webview {

// Serves the app's scheme of one web context: each request goes to onRequest and is finished
// exactly once, with an error when nobody answers it.
class AppScheme {
 public:
  // mainView answers the main window's view, or null once it is gone.
  AppScheme(RequestHandler onRequest, std::function<WebKitWebView*()> mainView);
  AppScheme(const AppScheme&) = delete;
  AppScheme& operator=(const AppScheme&) = delete;

  // Registers the scheme as secure and CORS-enabled; this object must outlive the context.
  void registerOn(WebKitWebContext* context);

 private:
  static void onSchemeRequest(WebKitURISchemeRequest* source, gpointer self);

  RequestHandler onRequest_;
  std::function<WebKitWebView*()> mainView_;
};

}  // namespace velmora::host::webview
