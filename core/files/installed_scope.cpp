/*
 * Holds the process's one shared scope behind a mutex. Callers get their own shared_ptr, so a
 * scope in use outlives its replacement.
 */
#include <mutex>

#include "core/files/file_write_scope.hpp"

namespace velmora::files {
namespace {
std::mutex installedMutex;
std::shared_ptr<FileWriteScope> installed;
}  // namespace

void installFileWriteScope(std::shared_ptr<FileWriteScope> scope) {
  std::lock_guard lock(installedMutex);
  installed = std::move(scope);
}

std::shared_ptr<FileWriteScope> installedFileWriteScope() {
  std::lock_guard lock(installedMutex);
  return installed;
}

}  // namespace velmora::files
