#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::updater {

// An Ed25519 key in minisign's form: the key id names it inside every signature.
struct PublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

// Checks a minisign signature over data: the prehashed form ("ED", BLAKE2b-512) or the legacy one
// ("Ed"), made by this key id, and the signature over the trusted comment. `signature` is the
// signature file's text, base64-encoded, as the update manifest carries it. Throws UpdateError.
void verifySignature(std::span<const std::uint8_t> data, std::string_view signature,
                     const PublicKey& key);

}  // namespace velmora::updater
