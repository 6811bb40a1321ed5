#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace velmora::host::webview {

// Counts the web process's ends inside a sliding window of time, so the host reloads after an
// occasional crash but stops once a page ends again and again.
class CrashWindow {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CrashWindow(std::size_t limit = 3, Clock::duration span = std::chrono::seconds(30))
      : limit_(limit), span_(span) {}

  // Notes an end at `now`; answers whether a reload is still worth trying.
  bool record(Clock::time_point now) {
    while (!ends_.empty() && now - ends_.front() > span_) ends_.pop_front();
    ends_.push_back(now);
    return ends_.size() < limit_;
  }

 private:
  std::size_t limit_;
  Clock::duration span_;
  std::deque<Clock::time_point> ends_;
};

}  // namespace velmora::host::webview
