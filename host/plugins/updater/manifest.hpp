#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"
#include "host/plugins/updater/version.hpp"

namespace velmora::updater {

// What the update manifest offers this platform.
struct HostManifest {
  std::string version;  // as published
  Version parsedVersion;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  std::string url;
  std::string signature;
  Json raw;
};

// This build's entry in the manifest's "platforms": "<os>-<arch>", such as "linux-x86_64".
std::string_view currentPlatformKey();

// Reads "version", "notes", "pub_date" and this platform's "url" and "signature" (from
// "platforms", or from the top level when the manifest lists no platforms). Throws UpdateError
// saying what is missing or malformed.
HostManifest readManifest(const Json& document, std::string_view platform);

}  // namespace velmora::updater
