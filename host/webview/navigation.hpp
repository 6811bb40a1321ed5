#pragma once

#include <string_view>

namespace velmora::host::webview {

enum class NavigationVerdict {
  Stay,      // load it in the window
  External,  // hand it to the system's default handler
  Download,  // save it into the download folder
  Drop,
};

enum class NavigationKind {
  LinkClick,  // the user or the page clicked a link
  NewWindow,  // a "_blank" target, a modified click, window.open
  Other,      // scripted, reloads, redirects, frames
};

// What happens to a navigation of the main window's web view.
NavigationVerdict decideNavigation(std::string_view uri, NavigationKind kind);

// True for the addresses the system's handler may receive: http, https, mailto and tel.
bool isExternalAddress(std::string_view uri);

// True for a page of the app origin.
bool isAppPage(std::string_view uri);

}  // namespace velmora::host::webview
