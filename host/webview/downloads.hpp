#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::host::webview {

// A file name the page suggested, reduced to one plain name inside the download folder.
std::string safeDownloadName(std::string_view suggested);

// Creates an empty file for name in folder, adding " (1)", " (2)" ... before the extension when
// the name is taken, and answers its path. Throws std::filesystem::filesystem_error.
std::filesystem::path reserveDownloadPath(const std::filesystem::path& folder,
                                          std::string_view name);

// The user's download folder, made when missing.
std::filesystem::path downloadFolder();

}  // namespace velmora::host::webview
