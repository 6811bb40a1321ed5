/*
 * Checks the conversion of milliseconds to UTC and local dates, and the fake clock that replaces
 * the time behind nowMs, nowIso and todayUtcDate. Fake clocks nest by scope, and the local tests
 * set the process-wide TZ variable and put it back afterwards.
 */
#include "core/util/clock.hpp"

#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <gtest/gtest.h>

namespace velmora::util {
namespace {

TEST(Clock, IsoFromMsMatchesToIsoString) {
  const struct {
    std::int64_t ms;
    const char* iso;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951829509007, "2000-02-29T13:05:09.007Z"},
      {-2203891200000, "1900-03-01T00:00:00.000Z"},
      {1735689599999, "2024-12-31T23:59:59.999Z"},
      {-62167219200000, "0000-01-01T00:00:00.000Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {253402300800000, "+010000-01-01T00:00:00.000Z"},
      {-62167219200001, "-000001-12-31T23:59:59.999Z"},
      {8'640'000'000'000'000, "+275760-09-13T00:00:00.000Z"},
      {-8'640'000'000'000'000, "-271821-04-20T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(isoFromMs(c.ms), c.iso) << c.ms;
  // The limits themselves are valid, as the last two rows show; one millisecond beyond them
  // throws.
  EXPECT_THROW(isoFromMs(8'640'000'000'000'001), std::out_of_range);
  EXPECT_THROW(isoFromMs(-8'640'000'000'000'001), std::out_of_range);
}

TEST(Clock, FakeClockStepsAndRestores) {
  const std::int64_t before = nowMs();
  {
    ScopedFakeClock outer(1000, 5);
    EXPECT_EQ(nowMs(), 1000);
    // A reading returns the current value and then adds the step.
    EXPECT_EQ(nowMs(), 1005);
    {
      ScopedFakeClock inner(951829509007);
      EXPECT_EQ(nowIso(), "2000-02-29T13:05:09.007Z");
      EXPECT_EQ(nowIso(), "2000-02-29T13:05:09.007Z");
      inner.set(1735689599999);
      EXPECT_EQ(todayUtcDate(), "2024-12-31");
    }
    // The outer clock stood still while the inner one hid it, so it goes on from 1005 to 1010.
    EXPECT_EQ(nowMs(), 1010);
  }
  EXPECT_GE(nowMs(), before);  // the real clock is back
}

TEST(Clock, FakeClockHandsEachThreadItsOwnStep) {
  ScopedFakeClock clock(0, 1);
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kCalls = 2000;
  std::vector<std::vector<std::int64_t>> seen(kThreads);
  {
    // The threads join when this scope ends, so the lists are complete before they are read. Each
    // thread fills only its own list and needs no lock.
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (auto& out : seen) {
      threads.emplace_back([&out] {
        for (std::size_t i = 0; i < kCalls; ++i) out.push_back(nowMs());
      });
    }
  }
  std::set<std::int64_t> all;
  for (const auto& out : seen) all.insert(out.begin(), out.end());
  // A step handed out twice would shrink the set below 8000. With that many distinct readings and
  // a highest of 7999, no step was skipped either.
  ASSERT_EQ(all.size(), kThreads * kCalls);
  EXPECT_EQ(*all.rbegin(), static_cast<std::int64_t>(kThreads * kCalls) - 1);
}

class LocalCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because a later setenv may invalidate the pointer from getenv.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      // An unset TZ means the system's zone but an empty one means UTC, so unset must be restored
      // as unset.
      unsetenv("TZ");
    }
    tzset();
  }
  static void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library read TZ again; setting the variable alone need not change the zone in
    // use.
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LocalCalendar, DayAndYearFollowTheLocalZone) {
  const struct {
    // The sign is reversed in this notation: "IST-5:30" is five and a half hours ahead of UTC,
    // "EST5" five behind.
    const char* tz;  // POSIX rules, so no zone files are needed
    std::int64_t ms;
    const char* key;
    int year;
  } cases[] = {
      {"UTC0", 1735689599999, "2024-12-31", 2024},
      {"IST-5:30", 1735669800000, "2025-01-01", 2025},  // 18:30Z is local midnight
      {"IST-5:30", 1735669800000 - 1, "2024-12-31", 2024},
      {"EST5", 1735700400000, "2024-12-31", 2024},  // 03:00Z is still the 31st
      {"UTC0", -30627460800000, "0999-06-15", 999},
  };
  for (const auto& c : cases) {
    useZone(c.tz);
    EXPECT_EQ(toDateKey(c.ms), c.key) << c.tz << " " << c.ms;
    EXPECT_EQ(localYear(c.ms), c.year) << c.tz << " " << c.ms;
  }
}

TEST_F(LocalCalendar, TodayUtcDateIgnoresTheLocalZone) {
  useZone("IST-5:30");
  // No step is given, so both readings below see the same instant, which is 05:29 on the next day
  // in this zone.
  ScopedFakeClock clock(1735689599999);
  EXPECT_EQ(todayUtcDate(), "2024-12-31");
  EXPECT_EQ(toDateKey(nowMs()), "2025-01-01");
}

}  // namespace
}  // namespace velmora::util
