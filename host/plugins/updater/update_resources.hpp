#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "host/plugins/updater/manifest.hpp"

namespace velmora::updater {

// Found updates, each under the resource id the page names it by. Thread safe.
class UpdateResources {
 public:
  std::uint32_t add(HostManifest update);
  [[nodiscard]] std::optional<HostManifest> find(std::uint32_t rid) const;
  void erase(std::uint32_t rid);

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, HostManifest> updates_;
  std::uint32_t lastRid_ = 0;
};

}  // namespace velmora::updater
