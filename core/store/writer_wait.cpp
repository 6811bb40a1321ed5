#include "core/store/writer_wait.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include <sqlite3.h>

namespace velmora::store {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Clock::rep kNoDeadline = std::numeric_limits<Clock::rep>::max();
std::atomic<Clock::rep> waitDeadline{kNoDeadline};

// When the current wait of this thread began; SQLite counts attempts per wait from zero.
thread_local Clock::time_point waitStart;

}  // namespace

void OtherWriterWait::install(sqlite3* db) {
  sqlite3_busy_handler(db, &OtherWriterWait::onBusy, this);
}

int OtherWriterWait::onBusy(void* self, int attempts) {
  const auto now = Clock::now();
  if (attempts == 0) waitStart = now;
  const auto limit = static_cast<const OtherWriterWait*>(self)->limit_;
  if (now - waitStart >= limit) return 0;
  if (now.time_since_epoch().count() >= waitDeadline.load()) return 0;
  // Short steps first: most locks of another writer last a few milliseconds.
  const auto step = std::chrono::milliseconds(std::min(1 + attempts * 2, 50));
  std::this_thread::sleep_for(step);
  return 1;
}

void endWaitsForOtherWritersBy(std::optional<Clock::time_point> deadline) {
  waitDeadline.store(deadline ? deadline->time_since_epoch().count() : kNoDeadline);
}

}  // namespace velmora::store
