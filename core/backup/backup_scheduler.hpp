#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmora::backup {

// Runs a check at once and then every period on a thread of its own, until reset or destroyed.
// A check that overruns its period makes the checks it overlapped fall away, as an automatic
// run that starts while another is going is skipped anyway.
class BackupScheduler {
 public:
  BackupScheduler(std::function<void()> check, std::chrono::milliseconds period);
  BackupScheduler(const BackupScheduler&) = delete;
  BackupScheduler& operator=(const BackupScheduler&) = delete;
  // Stops every thread and waits for a check still running.
  ~BackupScheduler();

  // Starts the checks; false, and nothing new, while they already run.
  bool start();
  // Ends the current checks without waiting for one that is running; the next start() begins
  // again with a check at once.
  void reset();

 private:
  void loop(const std::stop_token& stop);

  std::function<void()> check_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  // Last, so the threads end before what they use goes.
  std::optional<std::jthread> running_;
  std::vector<std::jthread> ended_;
};

// The hourly automatic backup check of this process: the first call starts it (true), every
// later one does nothing (false) until a restore resets it.
bool startBackupScheduler();
void resetBackupScheduler();

}  // namespace velmora::backup
