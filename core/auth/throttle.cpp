#include "core/auth/throttle.hpp"

#include <array>
#include <cstdint>

#include <openssl/sha.h>

#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::auth {
namespace {

// The SHA-256 of the lower-cased ID: every entry has the same small size, whatever was typed.
std::string keyOf(std::string_view trimmedUserId) {
  const std::string folded = util::webLower(trimmedUserId);
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(folded.data()), folded.size(), digest.data());
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace

bool LoginThrottle::refuse(std::string_view trimmedUserId) {
  const std::string key = keyOf(trimmedUserId);
  const std::int64_t now = util::nowMs();
  std::lock_guard lock(mutex_);
  // IDs that never sign in would otherwise stay for the life of the process.
  std::erase_if(entries_,
                [&](const auto& item) { return now - item.second.since > THROTTLE_WINDOW_MS; });
  Entry& entry = entries_.try_emplace(key, Entry{0, now}).first->second;
  ++entry.count;
  return entry.count > THROTTLE_MAX_ATTEMPTS;
}

void LoginThrottle::clear(std::string_view trimmedUserId) {
  const std::string key = keyOf(trimmedUserId);
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

LoginThrottle& loginThrottle() {
  static LoginThrottle throttle;
  return throttle;
}

}  // namespace velmora::auth
