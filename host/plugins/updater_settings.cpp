/*
 * Turns the updater's JSON settings into an UpdaterSettings, or throws at the first one it cannot
 * use. The endpoints are read first, then the public key, which is unwrapped from two layers of
 * base64, then the install mode. A caller never sees a half-filled result, since a failed check
 * leaves by exception.
 */
#include "host/plugins/updater_settings.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "core/util/base64.hpp"

namespace velmora::host::plugins {
namespace {

[[noreturn]] void unreadable(const std::string& what) {
  throw std::runtime_error("updater: " + what);
}

UpdatePublicKey parsePublicKey(const std::string& encoded) {
  const auto file = util::base64ToBytes(encoded);
  if (!file) unreadable("the public key is not base64");
  const std::string text(file->begin(), file->end());
  // A comment line, then the key line.
  const auto newline = text.find('\n');
  if (newline == std::string::npos || !text.starts_with("untrusted comment:")) {
    unreadable("the public key is not a minisign public key");
  }
  std::string keyLine = text.substr(newline + 1);
  while (!keyLine.empty() && (keyLine.back() == '\n' || keyLine.back() == '\r')) keyLine.pop_back();
  const auto raw = util::base64ToBytes(keyLine);
  // The 42 bytes are the mark "Ed", 8 bytes of key id and 32 of key, so the id starts at offset 2
  // and the key at 2 + 8 = 10. The exact size keeps both copies below inside raw.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    unreadable("the public key is not an Ed25519 minisign key");
  }
  UpdatePublicKey key;
  std::copy_n(raw->begin() + 2, key.keyId.size(), key.keyId.begin());
  std::copy_n(raw->begin() + 10, key.key.size(), key.key.begin());
  return key;
}

}  // namespace

UpdaterSettings parseUpdaterSettings(const Json& settings) {
  if (!settings.is_object()) unreadable("no settings");
  UpdaterSettings parsed;

  const auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty()) {
    unreadable("\"endpoints\" must list at least one address");
  }
  for (const auto& endpoint : *endpoints) {
    if (!endpoint.is_string() || !endpoint.get<std::string>().starts_with("https://")) {
      unreadable("every endpoint must be an https address");
    }
    parsed.endpoints.push_back(endpoint.get<std::string>());
  }

  const auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) unreadable("\"pubkey\" is missing");
  parsed.pubkey = parsePublicKey(pubkey->get<std::string>());

  // Stands when "windows" or its "installMode" is absent; a value that is present but unknown
  // throws instead.
  parsed.installMode = "passive";
  if (const auto windows = settings.find("windows"); windows != settings.end()) {
    const auto mode = windows->is_object() ? windows->find("installMode") : windows->end();
    if (windows->is_object() && mode != windows->end()) {
      static constexpr std::array<std::string_view, 3> modes{"passive", "basicUi", "quiet"};
      if (!mode->is_string() ||
          std::find(modes.begin(), modes.end(), mode->get<std::string>()) == modes.end()) {
        unreadable("unknown install mode");
      }
      parsed.installMode = mode->get<std::string>();
    } else if (!windows->is_object()) {
      unreadable("\"windows\" must be an object");
    }
  }
  return parsed;
}

}  // namespace velmora::host::plugins
