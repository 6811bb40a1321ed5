#pragma once

#include <string>
#include <vector>

#include "host/webview/runtime.hpp"

namespace velmora::host::webview {

// The dialog for a file field of the page, from the MIME types its accept list names: the
// backup file field gets "Open backup file" with the backup type first, a picture field
// "Choose a picture"; each with an "All files" choice.
FileChooser pageFileChooser(const std::vector<std::string>& mimeTypes, bool multiple);

}  // namespace velmora::host::webview
