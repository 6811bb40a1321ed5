/*
 * Keeps, for each dialog title, the folder last chosen, and stores that map on disk as one JSON
 * object. The constructor loads the list once; after that lookups use the map in memory, and each
 * remembered answer updates the map and rewrites the whole file. Both take the same mutex, while
 * the default folders are set at construction and read without it.
 */
#include "host/webview/dialog_folders.hpp"

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "core/util/json.hpp"

namespace velmora::host::webview {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a missing or unreachable folder from throwing; it simply counts as
// no folder.
bool isFolder(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// Bills and spreadsheets are downloads to the owner; backups and posters are documents.
bool isDownload(std::string_view fileName) {
  const auto extension = fs::path(fileName).extension().string();
  return extension == ".pdf" || extension == ".csv";
}

}  // namespace

DialogFolders::DialogFolders(fs::path listFile, UserFolders defaults)
    : listFile_(std::move(listFile)), defaults_(std::move(defaults)) {
  std::ifstream in(listFile_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const auto list = util::parseJson(text.str());
  if (!list || !list->is_object()) return;
  for (const auto& [title, folder] : list->items()) {
    // A bad entry is skipped by itself, so the other titles keep their folders.
    if (folder.is_string() && fs::path(folder.get<std::string>()).is_absolute()) {
      last_[title] = folder.get<std::string>();
    }
  }
}

fs::path DialogFolders::startFor(std::string_view title, std::string_view fileName) const {
  {
    std::lock_guard lock(mutex_);
    const auto found = last_.find(title);
    if (found != last_.end() && isFolder(found->second)) return found->second;
  }
  const auto& first = isDownload(fileName) ? defaults_.downloads : defaults_.documents;
  return isFolder(first) ? first : fs::path();
}

void DialogFolders::remember(std::string_view title, const fs::path& chosen, bool isFolderChoice) {
  // "/home/a/bill.pdf" is remembered as "/home/a". A choice without an absolute folder changes
  // nothing.
  const fs::path folder = isFolderChoice ? chosen : chosen.parent_path();
  if (!folder.is_absolute()) return;
  Json list = Json::object();
  {
    std::lock_guard lock(mutex_);
    last_[std::string(title)] = folder.lexically_normal();
    for (const auto& [name, path] : last_) list[name] = path.string();
    // Written through a temporary file, so a crash never leaves half a list.
    const fs::path temporary = fs::path(listFile_).concat(".tmp");
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << list.dump();
      if (!out) return;
    }
    std::error_code error;
    // The rename replaces the old list in one step; if it fails, the old file stays.
    fs::rename(temporary, listFile_, error);
  }
}

}  // namespace velmora::host::webview
