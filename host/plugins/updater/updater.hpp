#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/net/http_client.hpp"
#include "core/util/json.hpp"
#include "host/plugins/updater/download.hpp"
#include "host/plugins/updater/manifest.hpp"
#include "host/plugins/updater/signature.hpp"
#include "host/plugins/updater/update_resources.hpp"

namespace velmora::updater {

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // asked in order until one answers
  PublicKey publicKey;
  std::string installMode = "passive";
  std::string currentVersion;
  std::string platform = std::string(currentPlatformKey());
  std::filesystem::path downloadFolder;
  net::HttpOptions http;
};

struct FoundUpdate {
  std::uint32_t rid = 0;
  std::string currentVersion;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  Json rawJson;

  // The check's answer to the page: rid, currentVersion, version, date, body, rawJson.
  [[nodiscard]] Json describe() const;
};

struct StartedInstaller {
  std::filesystem::path file;
  pid_t pid = 0;
};

class Updater {
 public:
  // Throws UpdateError when the current version is not a semantic version.
  explicit Updater(UpdaterConfig config);

  // Reads the update manifest; nothing when it offers no newer version than the current one.
  // A found update is kept under its rid. Throws UpdateError.
  std::optional<FoundUpdate> check();

  // Downloads the update of rid, verifies its signature over exactly the downloaded bytes, stores
  // them privately and starts them as the installer. Throws UpdateError; nothing was started
  // then.
  StartedInstaller downloadAndInstall(std::uint32_t rid, const DownloadEvents& events);

 private:
  HostManifest fetchManifest(const std::string& endpoint) const;

  UpdaterConfig config_;
  Version current_;
  UpdateResources resources_;
  std::atomic<bool> installing_{false};
};

}  // namespace velmora::updater
