/*
 * Keeps found updates between a check and a later install, behind a mutex that each method holds
 * until it returns.
 */
#include "host/plugins/updater/update_resources.hpp"

namespace velmora::updater {

std::uint32_t UpdateResources::add(HostManifest update) {
  std::lock_guard lock(mutex_);
  // Counts up before use, so the first id is 1.
  const auto rid = ++lastRid_;
  updates_.emplace(rid, std::move(update));
  return rid;
}

std::optional<HostManifest> UpdateResources::find(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  const auto found = updates_.find(rid);
  if (found == updates_.end()) return std::nullopt;
  // Returns a copy, so the caller can go on using it after the lock is released and the entry
  // erased.
  return found->second;
}

void UpdateResources::erase(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  updates_.erase(rid);
}

}  // namespace velmora::updater
