#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Every write the program makes outside its data folder passes here. Depends on the standard
// library and core/util only, so the host's file commands and the core's folder backups share
// one object.
namespace velmora::files {

// A path the scope does not admit; what() says which, for the page.
class ScopeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The files the save dialog returned in this run, and inside each folder the folder dialog ever
// returned (kept in a list file, granted again at every start) the files the program names
// there itself: the day's backup, directly inside the folder (isDayBackupName). A granted
// folder is often the home folder, whose other files (a shell's start-up files) are not ours. Paths
// are compared absolute and normalised; a path with a ".." part, a symbolic link or a folder as the
// target is never admitted. The list file lives in the data folder, and no folder grant ever
// covers the data folder or a folder inside it, also through a link. Thread safe.
class FileWriteScope {
 public:
  // A missing or unreadable list counts as empty.
  explicit FileWriteScope(std::filesystem::path grantedFoldersFile);

  void grantFile(const std::filesystem::path& file);
  // Answers false when the list could not be saved (the grant holds for this run anyway), or
  // when the folder is the data folder or lies inside it (nothing is granted).
  bool grantFolder(const std::filesystem::path& folder);

  [[nodiscard]] bool admits(const std::filesystem::path& file) const;
  [[nodiscard]] std::vector<std::filesystem::path> grantedFolders() const;

  // Makes `bytes` the whole content of `file`, through a temporary file in the same folder that
  // is then renamed over it. Throws ScopeError when the path is not admitted and
  // std::system_error when the write fails (nothing of it is left behind).
  void writeFile(const std::filesystem::path& file, std::span<const std::byte> bytes) const;
  // The same with the content of the file `source`, copied in bounded pieces.
  void copyFile(const std::filesystem::path& file, const std::filesystem::path& source) const;

 private:
  [[nodiscard]] bool admitsLocked(const std::filesystem::path& normal) const;
  [[nodiscard]] bool insideDataFolder(const std::filesystem::path& folder) const;
  bool saveFolders() const;

  std::filesystem::path listFile_;
  std::filesystem::path dataFolder_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> folders_;
};

// Whether `name` is one the program gives the day's backup in a granted folder:
// "<salon>-YYYY-MM-DD.vlbackup", the salon's name in runs of a-z and 0-9 joined by single "-".
bool isDayBackupName(std::string_view name);

// The absolute, normalised form of a file path the page sent; nothing for a relative path, one
// with a ".." part, or one that names a folder (a trailing separator, the root).
std::optional<std::filesystem::path> normalisedTarget(const std::filesystem::path& path);
// The same for a folder, trailing separators dropped.
std::optional<std::filesystem::path> normalisedFolder(const std::filesystem::path& path);

// The scope of this process's window, installed by the desktop host at start. A process without
// a window (the loopback server) has none: no folder dialog can grant it anything.
void installFileWriteScope(std::shared_ptr<FileWriteScope> scope);
// Nothing while none is installed.
std::shared_ptr<FileWriteScope> installedFileWriteScope();

}  // namespace velmora::files
