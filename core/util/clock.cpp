/*
 * Serves the current instant and turns instants into text. nowMs reads the system clock unless a
 * ScopedFakeClock has filled the shared fakeClock, which clockMutex guards. The UTC texts are
 * computed here from day arithmetic, while localYear and toDateKey go through localtime_r and so
 * depend on the process's time zone.
 */
#include "core/util/clock.hpp"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace velmora::util {
namespace {

// Date objects in JavaScript reach 100,000,000 days either side of the epoch.
constexpr std::int64_t kMaxDateMs = 8'640'000'000'000'000;

std::mutex clockMutex;
std::optional<ScopedFakeClock::State> fakeClock;

// Rounds toward negative infinity, where plain division rounds toward zero: floorDiv(-1, 1000) is
// -1, not 0. Instants before 1970 need this to land in the right second and day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct CivilDay {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since the epoch to a proleptic Gregorian date. std::chrono::year stops at +-32767, short
// of the range a JavaScript date covers.
CivilDay civilFromDays(std::int64_t days) {
  // Counts from 0000-03-01, so a leap day ends its year. Day 0 gives z = 719468, era 4, doe
  // 135080, yoe 369, doy 306 and mp 10, which is 1 January; the final step adds a year for January
  // and February, giving 1970.
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::tm localTime(std::int64_t ms) {
  // localtime_r need not read TZ itself; read it once before the first conversion.
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  const auto seconds = static_cast<time_t>(floorDiv(ms, 1000));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    throw std::runtime_error("The local date of this time could not be worked out.");
  }
  return local;
}

}  // namespace

std::int64_t nowMs() {
  {
    const std::lock_guard lock(clockMutex);
    if (fakeClock) {
      // Answers the time before the step: start 100 with step 5 yields 100, then 105.
      const std::int64_t now = fakeClock->nextMs;
      fakeClock->nextMs += fakeClock->stepMs;
      return now;
    }
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string nowIso() { return isoFromMs(nowMs()); }

std::string isoFromMs(std::int64_t ms) {
  if (ms < -kMaxDateMs || ms > kMaxDateMs) {
    throw std::out_of_range("The time is outside the range a date can hold.");
  }
  constexpr std::int64_t kMsPerDay = 86'400'000;
  const std::int64_t days = floorDiv(ms, kMsPerDay);
  // Never negative, as days is floored: ms = -1 gives day -1 and 86399999, printed as
  // 1969-12-31T23:59:59.999Z.
  const std::int64_t inDay = ms - days * kMsPerDay;
  const CivilDay date = civilFromDays(days);
  char year[24];
  if (date.year >= 0 && date.year <= 9999) {
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(date.year));
  } else {
    std::snprintf(year, sizeof year, "%c%06lld", date.year < 0 ? '-' : '+',
                  static_cast<long long>(date.year < 0 ? -date.year : date.year));
  }
  char out[64];
  std::snprintf(out, sizeof out, "%s-%02u-%02uT%02d:%02d:%02d.%03dZ", year, date.month, date.day,
                static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
                static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
  return out;
}

int localYear(std::int64_t ms) { return localTime(ms).tm_year + 1900; }

std::string toDateKey(std::int64_t ms) {
  const std::tm local = localTime(ms);
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return out;
}

// The first ten characters are the whole date while the year has four digits.
std::string todayUtcDate() { return isoFromMs(nowMs()).substr(0, 10); }

ScopedFakeClock::ScopedFakeClock(std::int64_t startMs, std::int64_t stepMs) {
  const std::lock_guard lock(clockMutex);
  previous_ = fakeClock;
  fakeClock = State{startMs, stepMs};
}

// Nested scopes must end in reverse order of their creation, since each puts back the state it saw
// at its start.
ScopedFakeClock::~ScopedFakeClock() {
  const std::lock_guard lock(clockMutex);
  fakeClock = previous_;
}

// Acts on the clock now in force, which is an inner scope's when one is alive.
void ScopedFakeClock::set(std::int64_t ms) {
  const std::lock_guard lock(clockMutex);
  if (fakeClock) fakeClock->nextMs = ms;
}

}  // namespace velmora::util
