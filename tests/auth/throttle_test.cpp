/*
 * Pins how LoginThrottle counts sign-in attempts: under one key, five calls to refuse() pass
 * within a window and the sixth is refused. A fake clock places each attempt at an exact
 * millisecond. User ids are folded before they are counted, so other spellings of an id share its
 * count, and clear() opens the key again.
 */
#include "core/auth/throttle.hpp"

#include <gtest/gtest.h>

#include "core/util/clock.hpp"

namespace velmora::auth {
namespace {

constexpr std::int64_t kStart = 1'700'000'000'000;

TEST(LoginThrottle, WindowBoundaries) {
  struct Attempt {
    std::int64_t offsetMs;
    bool refused;
  };
  // The window still holds at exactly 900'000 ms. The attempt at 900'001 counts as one, 900'002 to
  // 900'005 make five, and 900'006 is refused.
  const Attempt attempts[] = {
      {0, false},
      {1, false},
      {2, false},
      {3, false},
      {4, false},
      {5, true},
      {899'999, true},
      {900'000, true},
      {900'001, false},  // a new window opens
                         // with count 1
      {900'002, false},
      {900'003, false},
      {900'004, false},
      {900'005, false},
      {900'006, true},
  };
  util::ScopedFakeClock clock(kStart);
  LoginThrottle throttle;
  for (const auto& attempt : attempts) {
    clock.set(kStart + attempt.offsetMs);
    EXPECT_EQ(throttle.refuse("front.desk"), attempt.refused) << attempt.offsetMs;
  }
}

TEST(LoginThrottle, CaseFoldedKeysAndClearing) {
  util::ScopedFakeClock clock(kStart);
  LoginThrottle throttle;
  for (const char* id : {"ADMIN", "admin", "Admin", "aDmIn", "admin"}) {
    EXPECT_FALSE(throttle.refuse(id));
  }
  EXPECT_TRUE(throttle.refuse("ADMIN"));
  EXPECT_FALSE(throttle.refuse("someone-else"));

  throttle.clear("Admin");
  EXPECT_FALSE(throttle.refuse("admin"));

  // Folded as the page's toLowerCase folds: the Kelvin sign is a k, a last capital sigma a final
  // one.
  for (const char* id : {"\u212Aate", "KATE", "kate", "\u212A\u0041TE", "Kate"}) {
    EXPECT_FALSE(throttle.refuse(id)) << id;
  }
  EXPECT_TRUE(throttle.refuse("kate"));
  // Both spellings fold to one key, so these five calls use up its count.
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(throttle.refuse(i % 2 ? "\u03a3\u03a3" : "\u03c3\u03c2"));
  EXPECT_TRUE(throttle.refuse("\u03a3\u03a3"));
}

}  // namespace
}  // namespace velmora::auth
