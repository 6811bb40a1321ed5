/*
 * Keeps one list of paths for the whole process, in memory only and behind a mutex. Granting and
 * asking both pass the path through normalisedTarget first, so "/a/./b" and "/a/b" count as the
 * same file.
 */
#include "core/files/chosen_files.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/files/file_write_scope.hpp"

namespace velmora::files {
namespace {

struct ChosenFiles {
  std::mutex mutex;
  std::vector<std::filesystem::path> files;
};

ChosenFiles& chosen() {
  static ChosenFiles files;
  return files;
}

}  // namespace

void grantChosenFile(const std::filesystem::path& file) {
  const auto normal = normalisedTarget(file);
  if (!normal) return;
  auto& state = chosen();
  std::lock_guard lock(state.mutex);
  // A file chosen twice is stored twice, which changes no answer.
  state.files.push_back(*normal);
}

bool isChosenFile(const std::filesystem::path& file) {
  const auto normal = normalisedTarget(file);
  if (!normal) return false;
  auto& state = chosen();
  std::lock_guard lock(state.mutex);
  return std::find(state.files.begin(), state.files.end(), *normal) != state.files.end();
}

}  // namespace velmora::files
