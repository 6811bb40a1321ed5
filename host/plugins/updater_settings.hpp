#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/util/json.hpp"

namespace velmora::host::plugins {

// The key that verifies every downloaded update: an Ed25519 key in minisign's form.
struct UpdatePublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // HTTPS only
  UpdatePublicKey pubkey;
  std::string installMode;  // "passive", "basicUi" or "quiet"
};

// Throws std::runtime_error saying which setting cannot be read.
UpdaterSettings parseUpdaterSettings(const Json& settings);

}  // namespace velmora::host::plugins
