#pragma once

#include <chrono>
#include <optional>

struct sqlite3;

namespace velmora::store {

// How a connection waits while another process holds its database's write lock: up to `limit`,
// or less once the program has set an end for every wait (see endWaitsForOtherWritersBy).
class OtherWriterWait {
 public:
  explicit constexpr OtherWriterWait(std::chrono::milliseconds limit) : limit_(limit) {}

  // The wait must outlive the connection.
  void install(sqlite3* db);

 private:
  static int onBusy(void* self, int attempts);

  std::chrono::milliseconds limit_;
};

// While the program closes, a write that still waits for another process could hold the exit
// for the whole limit. From `deadline` on every wait, running or later, gives up (the write then
// fails and nothing of it is kept); nullopt restores the normal limits.
void endWaitsForOtherWritersBy(std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace velmora::store
