#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::util {

// Milliseconds since 1970-01-01T00:00:00Z from the process-wide clock.
std::int64_t nowMs();

// The current instant as YYYY-MM-DDTHH:MM:SS.sssZ (24 characters, UTC).
std::string nowIso();

// An instant in the form Date.prototype.toISOString writes; years outside 0-9999 take the
// six-digit signed form. Throws std::out_of_range beyond the range a JavaScript date covers.
std::string isoFromMs(std::int64_t ms);

// The calendar year of an instant in the local time zone.
int localYear(std::int64_t ms);

// The local calendar day of an instant as "YYYY-MM-DD".
std::string toDateKey(std::int64_t ms);

// Today's UTC day as "YYYY-MM-DD".
std::string todayUtcDate();

// Replaces the process-wide clock while it lives: each nowMs() answers the current fake time and
// then moves it on by stepMs. Restores the clock it replaced, so scopes nest.
class ScopedFakeClock {
 public:
  explicit ScopedFakeClock(std::int64_t startMs, std::int64_t stepMs = 0);
  ~ScopedFakeClock();
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

  // Moves the fake time to ms; the step stays.
  void set(std::int64_t ms);

  struct State {
    std::int64_t nextMs;
    std::int64_t stepMs;
  };

 private:
  std::optional<State> previous_;
};

}  // namespace velmora::util
