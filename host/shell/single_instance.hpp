#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/store/folder_lock.hpp"

namespace velmora::host::shell {

// One running program per data folder: two on one folder overwrite each other's saves and end
// each other's sessions. The holder keeps the folder's lock, which the loopback server takes as
// well, and brings its window to the front when a later start asks it to.
class SingleInstance {
 public:
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  SingleInstance(SingleInstance&& other) noexcept;
  SingleInstance& operator=(SingleInstance&&) = delete;
  ~SingleInstance();

  // The lock on folder, or nothing when another process holds it. Throws std::runtime_error
  // when the folder or its lock file cannot be made.
  static std::optional<SingleInstance> acquire(const std::filesystem::path& folder);

  // Lets a relaunched program take the folder while this process is still ending.
  void release();

 private:
  struct Watch;
  SingleInstance(store::FolderLock lock, std::unique_ptr<Watch> watch);

  store::FolderLock lock_;
  std::unique_ptr<Watch> watch_;
};

// Whether the program holding folder is a desktop program, whose window a later start raises
// (the loopback server has none).
bool heldByDesktop(const std::filesystem::path& folder);

// Asks the program holding folder to bring its window to the front.
void askToRaise(const std::filesystem::path& folder);

}  // namespace velmora::host::shell
