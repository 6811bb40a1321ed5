/*
 * Produces minisign-style keys and signatures for the updater's tests. TestKey holds an Ed25519
 * pair and a key id; signParts signs the data, then signs that signature together with the trusted
 * comment, and returns the pieces as SignatureParts. encoded() joins the pieces into the file
 * text, and sign() does both steps at once. A test that wants a broken signature edits the parts
 * between the two steps.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "core/util/base64.hpp"
#include "core/util/random.hpp"
#include "host/plugins/updater/signature.hpp"

namespace velmora::updater::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The parts of a minisign signature file, so a test can change one of them.
struct SignatureParts {
  std::string algorithm;  // "ED" prehashed, "Ed" legacy
  std::array<std::uint8_t, 8> keyId{};
  Bytes signature;
  std::string trustedComment;
  // Covers the bytes of signature followed by trustedComment, but neither algorithm nor keyId.
  Bytes globalSignature;

  // The file's text, base64-encoded as the update manifest carries it.
  [[nodiscard]] std::string encoded() const {
    // The signature line holds 2 bytes of algorithm, 8 of key id and 64 of signature, 74 in all.
    // The members are used as they stand, so a changed part is not signed again.
    Bytes line(algorithm.begin(), algorithm.end());
    line.insert(line.end(), keyId.begin(), keyId.end());
    line.insert(line.end(), signature.begin(), signature.end());
    const std::string file = "untrusted comment: signature from a throw-away test key\n" +
                             util::base64Encode(line) + "\ntrusted comment: " + trustedComment +
                             "\n" + util::base64Encode(globalSignature) + "\n";
    // A second layer of base64: the lines inside the file are already encoded, and now the whole
    // text is.
    return util::base64Encode(bytesOf(file));
  }
};

// A throw-away Ed25519 key pair, made for one test run and never written anywhere.
class TestKey {
 public:
  TestKey() : TestKey(randomKeyId()) {}
  // Taking the id from outside lets a test make two different pairs that claim the same id.
  explicit TestKey(std::array<std::uint8_t, 8> keyId) : keyId_(keyId) {
    EVP_PKEY* raw = nullptr;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
      throw std::runtime_error("test key generation failed");
    }
    // key_ takes ownership once generation has succeeded; until then raw is null.
    key_.reset(raw);
  }

  [[nodiscard]] const std::array<std::uint8_t, 8>& keyId() const { return keyId_; }

  [[nodiscard]] PublicKey publicKey() const {
    PublicKey out;
    out.keyId = keyId_;
    // In and out: on entry it must hold the buffer's capacity, and OpenSSL sets it to the length
    // written.
    std::size_t size = out.key.size();
    EVP_PKEY_get_raw_public_key(key_.get(), out.key.data(), &size);
    return out;
  }

  // The public key file ("untrusted comment" line and key line), base64-encoded.
  [[nodiscard]] std::string publicKeySetting() const {
    const auto key = publicKey();
    // The key line says "Ed" whichever form the signatures take; "ED" appears in signatures alone.
    Bytes line{'E', 'd'};
    line.insert(line.end(), key.keyId.begin(), key.keyId.end());
    line.insert(line.end(), key.key.begin(), key.key.end());
    return util::base64Encode(bytesOf("untrusted comment: minisign public key for tests\n" +
                                      util::base64Encode(line) + "\n"));
  }

  [[nodiscard]] Bytes rawSign(std::span<const std::uint8_t> message) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                      EVP_MD_CTX_free);
    // An Ed25519 signature is always 64 bytes.
    Bytes signature(64);
    std::size_t size = signature.size();
    // The digest argument stays null because Ed25519 hashes internally, and the message must be
    // passed whole in a single EVP_DigestSign call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1) {
      throw std::runtime_error("test signing failed");
    }
    return signature;
  }

  [[nodiscard]] SignatureParts signParts(
      std::span<const std::uint8_t> data, bool prehashed = true,
      std::string comment = "timestamp:1700000000\tfile:setup") const {
    SignatureParts parts;
    parts.algorithm = prehashed ? "ED" : "Ed";
    parts.keyId = keyId_;
    // Prehashed signs the 64-byte BLAKE2b digest, legacy the data itself. Both branches yield a
    // temporary Bytes that lives until rawSign returns, so the span to it stays valid.
    parts.signature = rawSign(prehashed ? blake2b512(data) : Bytes(data.begin(), data.end()));
    parts.trustedComment = std::move(comment);
    // Built from the finished signature, so this has to follow the first rawSign.
    Bytes global = parts.signature;
    global.insert(global.end(), parts.trustedComment.begin(), parts.trustedComment.end());
    parts.globalSignature = rawSign(global);
    return parts;
  }

  [[nodiscard]] std::string sign(std::span<const std::uint8_t> data, bool prehashed = true) const {
    return signParts(data, prehashed).encoded();
  }

 private:
  static std::array<std::uint8_t, 8> randomKeyId() {
    std::array<std::uint8_t, 8> id{};
    const auto random = util::randomBytes(id.size());
    // Fits the array because exactly id.size() bytes were asked for.
    std::copy(random.begin(), random.end(), id.begin());
    return id;
  }

  static Bytes blake2b512(std::span<const std::uint8_t> data) {
    Bytes digest(64);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_blake2b512(), nullptr);
    return digest;
  }

  std::array<std::uint8_t, 8> keyId_;
  // The deleter is a function pointer, so it has to be given here; the constructor fills in the
  // key later with reset.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
};

}  // namespace velmora::updater::testing
