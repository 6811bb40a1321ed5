#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace velmora::host::webview {

// Keeps view on the app's pages: other addresses go to the system's handler, downloads are
// saved, the rest is dropped, and no second window ever opens.
void applyNavigationPolicy(WebKitWebView* view);

// Hands uri to the system's default handler without waiting for it.
// `done`, when given, hears on the main thread whether a program took the address.
void openExternally(const char* uri, std::function<void(bool opened)> done = {});

}  // namespace velmora::host::webview
