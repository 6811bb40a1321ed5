#pragma once

#include <webkit2/webkit2.h>

namespace velmora::host::webview {

// Saves every download of context into the user's download folder under a name of its own, and
// removes what a failed download left behind.
void saveDownloadsOf(WebKitWebContext* context);

}  // namespace velmora::host::webview
