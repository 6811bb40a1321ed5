#pragma once

#include <memory>

#include "host/webview/runtime.hpp"

namespace velmora::host::webview {

// The window and web view on GTK 3 and WebKitGTK.
std::unique_ptr<Runtime> makeGtkRuntime();

}  // namespace velmora::host::webview
