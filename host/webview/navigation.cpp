/*
 * Decides what becomes of an address the web view wants to go to, by its prefix and the kind of
 * navigation. The tests in decideNavigation run in order and the first match wins; what matches
 * none is dropped.
 */
#include "host/webview/navigation.hpp"

#include <array>

#include "core/util/utf16.hpp"
#include "host/config/app_config.hpp"

namespace velmora::host::webview {
namespace {

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         util::equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool isUnderOrigin(std::string_view uri, std::string_view origin) {
  if (!startsWithFolded(uri, origin)) return false;
  const auto rest = uri.substr(origin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

}  // namespace

bool isAppPage(std::string_view uri) { return isUnderOrigin(uri, config::APP_ORIGIN); }

bool isExternalAddress(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> schemes{"http:", "https:", "mailto:", "tel:"};
  for (const auto scheme : schemes) {
    if (startsWithFolded(uri, scheme)) return true;
  }
  return false;
}

NavigationVerdict decideNavigation(std::string_view uri, NavigationKind kind) {
  // Object-URL and data-URL downloads arrive as navigations; only the page's own blobs count.
  const bool ownBlob = startsWithFolded(uri, "blob:") && isAppPage(uri.substr(5));
  // The text after the five characters of "blob:" is itself an address, so the origin test applies
  // to it; a blob of another origin falls through and is dropped.
  if (ownBlob || startsWithFolded(uri, "data:")) return NavigationVerdict::Download;
  if (isExternalAddress(uri)) {
    // A script or redirect cannot open an outside program this way; only a link click or a new
    // window can.
    return kind == NavigationKind::Other ? NavigationVerdict::Drop : NavigationVerdict::External;
  }
  // Stands before the app page test, so even the app's own pages get no second window.
  if (kind == NavigationKind::NewWindow) return NavigationVerdict::Drop;
  if (isAppPage(uri) || uri == "about:blank" || uri == "about:srcdoc") {
    return NavigationVerdict::Stay;
  }
  return NavigationVerdict::Drop;
}

}  // namespace velmora::host::webview
