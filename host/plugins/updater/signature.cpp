/*
 * Decides whether downloaded bytes were signed with the given key, and returns normally only when
 * two Ed25519 checks have passed. The signature file is base64-decoded and cut into lines, and its
 * binary parts are measured before their contents are used. The first check covers the data, the
 * second covers the first signature followed by the trusted comment. A refusal is reported by
 * throwing, so there is no result for a caller to overlook.
 */
#include "host/plugins/updater/signature.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "core/util/base64.hpp"
#include "host/plugins/updater/update_error.hpp"

namespace velmora::updater {
namespace {

// Only this prefix is looked at; the rest of that line is covered by neither signature.
constexpr std::string_view kUntrusted = "untrusted comment:";
// Ends in a space, which is cut off with the prefix, so the signed comment starts right after it.
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kSignatureBytes = 64;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

[[noreturn]] void unreadable() { throw UpdateError("The update's signature cannot be read."); }

// The views point into text, which must outlive them. "a\r\nb\n" gives "a" and "b": a carriage
// return before the newline is dropped, and a final newline adds no empty line.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// False means that the signature does not fit. A failure to set up the check throws instead, so
// the two get different messages.
bool ed25519Verifies(const PublicKey& key, std::span<const std::uint8_t> signature,
                     std::span<const std::uint8_t> message) {
  const std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) throw UpdateError("The update's signature could not be checked.");
  // The digest argument is null because Ed25519 does its own hashing, which is also why the
  // message goes in as one piece.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    throw UpdateError("The update's signature could not be checked.");
  }
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(),
                          message.size()) == 1;
}

std::vector<std::uint8_t> blake2b512(std::span<const std::uint8_t> data) {
  // Sized for the largest digest OpenSSL has, then set to the length it reports, which is 64 bytes
  // here.
  std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_blake2b512(), nullptr) != 1) {
    throw UpdateError("The update's signature could not be checked.");
  }
  digest.resize(size);
  return digest;
}

}  // namespace

void verifySignature(std::span<const std::uint8_t> data, std::string_view signature,
                     const PublicKey& key) {
  const auto file = util::base64ToBytes(signature);
  if (!file) unreadable();
  const std::string text(file->begin(), file->end());
  const auto parts = lines(text);
  // The lines are, in order, the untrusted comment, the signature, the trusted comment and the
  // signature over that comment. Further lines are ignored.
  if (parts.size() < 4 || !parts[0].starts_with(kUntrusted) || !parts[2].starts_with(kTrusted)) {
    unreadable();
  }
  const auto line = util::base64ToBytes(parts[1]);
  const auto global = util::base64ToBytes(parts[3]);
  // Two algorithm bytes, an 8-byte key id and a 64-byte signature make 74. This test must come
  // before the offsets below are used.
  if (!line || line->size() != 2 + key.keyId.size() + kSignatureBytes || !global ||
      global->size() != kSignatureBytes) {
    unreadable();
  }
  const std::string algorithm(line->begin(), line->begin() + 2);
  if (algorithm != "ED" && algorithm != "Ed") {
    throw UpdateError("The update's signature uses an algorithm this program does not accept.");
  }
  // The id only picks out the key and proves nothing by itself. Testing it first gives a wrong key
  // its own message.
  if (!std::equal(key.keyId.begin(), key.keyId.end(), line->begin() + 2)) {
    throw UpdateError("The update was signed with a key this program does not trust.");
  }
  const std::span<const std::uint8_t> sig(line->data() + 2 + key.keyId.size(), kSignatureBytes);

  // Case matters: "ED" means the digest was signed, "Ed" the data itself.
  const bool verified = algorithm == "ED" ? ed25519Verifies(key, sig, blake2b512(data))
                                          : ed25519Verifies(key, sig, data);
  if (!verified) {
    throw UpdateError("The update's signature does not match the download.");
  }

  // The trusted comment is signed together with the signature, so neither can be swapped.
  const auto comment = parts[2].substr(kTrusted.size());
  std::vector<std::uint8_t> signedComment(sig.begin(), sig.end());
  signedComment.insert(signedComment.end(), comment.begin(), comment.end());
  if (!ed25519Verifies(key, *global, signedComment)) {
    throw UpdateError("The update's trusted comment does not match its signature.");
  }
}

}  // namespace velmora::updater
