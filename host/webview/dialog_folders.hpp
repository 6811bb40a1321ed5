#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora::host::webview {

// The user's own folders that a first dialog opens in.
struct UserFolders {
  std::filesystem::path documents;
  std::filesystem::path downloads;
};

// Where each file dialog opens: the folder last chosen in a dialog of the same title, kept in a
// small file in the data folder so that it outlives the run; the first time, Downloads for bills
// and spreadsheets and Documents for everything else. Thread safe.
class DialogFolders {
 public:
  // A missing or unreadable list counts as empty.
  DialogFolders(std::filesystem::path listFile, UserFolders defaults);

  // The folder to open in; a remembered folder that no longer exists is passed over.
  [[nodiscard]] std::filesystem::path startFor(std::string_view title,
                                               std::string_view fileName) const;
  // Remembers the folder that holds `chosen` (a file), or `chosen` itself for a folder choice,
  // and saves the list. A list that cannot be saved still holds for this run.
  void remember(std::string_view title, const std::filesystem::path& chosen, bool isFolderChoice);

 private:
  std::filesystem::path listFile_;
  UserFolders defaults_;
  mutable std::mutex mutex_;
  std::map<std::string, std::filesystem::path, std::less<>> last_;
};

}  // namespace velmora::host::webview
