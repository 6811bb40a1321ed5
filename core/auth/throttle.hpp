#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// Limits sign-in attempts per user ID, in process memory.
namespace velmora::auth {

inline constexpr std::int64_t THROTTLE_WINDOW_MS = 900'000;
inline constexpr int THROTTLE_MAX_ATTEMPTS = 5;

class LoginThrottle {
 public:
  // Counts one attempt for the trimmed user ID; true when it is refused. The window starts at
  // its first attempt and is not moved by later ones.
  bool refuse(std::string_view trimmedUserId);
  // A successful sign-in starts the ID afresh.
  void clear(std::string_view trimmedUserId);

 private:
  struct Entry {
    int count = 0;
    std::int64_t since = 0;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

// The process's one throttle, used by the sign-in route.
LoginThrottle& loginThrottle();

}  // namespace velmora::auth
