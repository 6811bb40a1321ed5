#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::store {

// What a program says when another one already uses its data folder.
inline constexpr std::string_view ALREADY_RUNNING =
    "Velmora is already running with this data folder.";

// The lock file inside the data folder; it holds nothing of the salon's.
inline constexpr std::string_view FOLDER_LOCK_FILE = "instance.lock";
// Touched by a later desktop start, so that the holder brings its window to the front.
inline constexpr std::string_view FOLDER_RAISE_FILE = "instance.raise";

// The names each program keeps in the lock file while it holds the folder.
inline constexpr std::string_view DESKTOP_HOLDER = "velmora";
inline constexpr std::string_view SERVER_HOLDER = "velmora-server";

// One program per data folder, the desktop program and the loopback server alike: two on one
// folder overwrite each other's saves and staged files. An advisory lock on a file in the folder,
// which the kernel drops when the process ends, however it ends.
class FolderLock {
 public:
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  ~FolderLock();

  // The lock on `folder` (made when missing), or nothing when another program holds it. The
  // holder's name is kept in the lock file for a later start to read. Throws std::runtime_error
  // when the folder or its lock file cannot be made.
  static std::optional<FolderLock> acquire(const std::filesystem::path& folder,
                                           std::string_view holder = {});
  // The name the program holding `folder` gave, or empty when it gave none or none can be read.
  static std::string holderOf(const std::filesystem::path& folder);

  // Lets a relaunched program take the folder while this process is still ending.
  void release();

 private:
  explicit FolderLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace velmora::store
