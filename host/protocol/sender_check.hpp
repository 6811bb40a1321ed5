#pragma once

#include "host/webview/runtime.hpp"

namespace velmora::host::protocol {

// A request may reach the core or a native command only when the main web view sent it while
// showing a page of the app origin, with the app's Origin or none (WebKit sends none on
// same-origin requests), and it is not a preflight.
bool isTrustedSender(const webview::Request& request);

}  // namespace velmora::host::protocol
