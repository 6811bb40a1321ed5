/*
 * Keeps one process-wide folder path behind a mutex; the getter hands out a copy made under the
 * lock, and an empty path counts as not set.
 */
#include "core/store/data_folder.hpp"

#include <mutex>

#include "core/store/record_store.hpp"

namespace velmora::store {
namespace {
std::mutex folderMutex;
std::filesystem::path currentFolder;
}  // namespace

void setDataFolder(std::filesystem::path folder) {
  std::lock_guard lock(folderMutex);
  currentFolder = std::move(folder);
}

std::filesystem::path dataFolder() {
  std::lock_guard lock(folderMutex);
  if (currentFolder.empty()) throw StoreError("The data folder is not set.");
  return currentFolder;
}

}  // namespace velmora::store
