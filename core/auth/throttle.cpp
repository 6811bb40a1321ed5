#include "core/auth/throttle.hpp"

#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::auth {

bool LoginThrottle::refuse(std::string_view trimmedUserId) {
  const std::string key = util::asciiLower(trimmedUserId);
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
  const std::string key = util::asciiLower(trimmedUserId);
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

LoginThrottle& loginThrottle() {
  static LoginThrottle throttle;
  return throttle;
}

}  // namespace velmora::auth
