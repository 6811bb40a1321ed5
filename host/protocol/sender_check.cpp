/*
 * Decides from a request's method, view, page and Origin whether it is let through.
 */
#include "host/protocol/sender_check.hpp"

#include "host/config/app_config.hpp"
#include "host/webview/navigation.hpp"

namespace velmora::host::protocol {

bool isTrustedSender(const webview::Request& request) {
  if (request.method == "OPTIONS") return false;
  if (!request.fromMainView || !webview::isAppPage(request.pageUri)) return false;
  const auto origin = request.header("Origin");
  // The match is exact: an Origin of "null" is refused.
  return !origin || *origin == config::APP_ORIGIN;
}

}  // namespace velmora::host::protocol
