#include "core/store/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora::store {

FolderLock::FolderLock(FolderLock&& other) noexcept : descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);  // drops the lock
    descriptor_ = -1;
  }
}

std::optional<FolderLock> FolderLock::acquire(const std::filesystem::path& folder,
                                              std::string_view holder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create " + folder.string() + ": " + error.message());
  const auto file = folder / FOLDER_LOCK_FILE;
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
  }
  // Its own open file, so a second acquire in the same process is refused as well.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    ::close(descriptor);
    if (reason == EWOULDBLOCK) return std::nullopt;
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(reason));
  }
  // Only a hint for a later start; a disk too full for it does not stop this one.
  if (::ftruncate(descriptor, 0) == 0 && !holder.empty()) {
    (void)!::pwrite(descriptor, holder.data(), holder.size(), 0);
  }
  return FolderLock(descriptor);
}

std::string FolderLock::holderOf(const std::filesystem::path& folder) {
  std::ifstream in(folder / FOLDER_LOCK_FILE, std::ios::binary);
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace velmora::store
