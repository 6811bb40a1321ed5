/*
 * Turns a suggested name into an empty file that already exists on disk. The name is first
 * cleaned, then tried in the given folder with rising numbers until a file can be created, so two
 * downloads of the same name get different paths.
 */
#include "host/webview/downloads.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <glib.h>

namespace velmora::host::webview {

std::string safeDownloadName(std::string_view suggested) {
  // Only the last part of a path-like name survives.
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested = suggested.substr(slash + 1);
  std::string name;
  for (const char c : suggested) {
    // Read as unsigned, because a plain char may be negative and the bytes of UTF-8 letters would
    // then pass for control characters and be lost.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) continue;
    name += c;
  }
  // No hidden files and no "." or "..".
  const auto visible = name.find_first_not_of(". ");
  name = visible == std::string::npos ? std::string() : name.substr(visible);
  if (name.size() > 200) name.resize(200);
  return name.empty() ? "download" : name;
}

std::filesystem::path reserveDownloadPath(const std::filesystem::path& folder,
                                          std::string_view name) {
  const std::string plain = safeDownloadName(name);
  const auto dot = plain.rfind('.');
  // "bill.tar.gz" splits into "bill.tar" and ".gz", so attempt 1 tries "bill.tar (1).gz". A name
  // without a dot has an empty extension.
  const std::string stem = dot == std::string::npos || dot == 0 ? plain : plain.substr(0, dot);
  const std::string extension = stem.size() == plain.size() ? "" : plain.substr(dot);
  for (int attempt = 0;; ++attempt) {
    std::string file = plain;
    if (attempt > 0) {
      file = stem;
      file.append(" (").append(std::to_string(attempt)).append(")").append(extension);
    }
    auto candidate = folder / file;
    // O_EXCL makes the reservation atomic against a file appearing meanwhile.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Only a taken name is worth another try; other errors throw at once, and so does a name still
    // taken at attempt 9999.
    if (errno != EEXIST || attempt >= 9999) {
      throw std::filesystem::filesystem_error("cannot create the download file", candidate,
                                              std::error_code(errno, std::generic_category()));
    }
  }
}

std::filesystem::path downloadFolder() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // An unset or empty special folder falls back to "Downloads" in the home folder.
  std::filesystem::path folder = special != nullptr && *special != '\0'
                                     ? std::filesystem::path(special)
                                     : std::filesystem::path(g_get_home_dir()) / "Downloads";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace velmora::host::webview
