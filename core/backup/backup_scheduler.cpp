/*
 * Runs a check repeatedly on a background thread and keeps one process-wide instance that calls
 * runAutoBackup. start() and reset() swap threads under the mutex, while the check itself runs
 * outside it, so neither has to wait for a backup. Threads told to stop are kept until
 * destruction, which joins them.
 */
#include "core/backup/backup_scheduler.hpp"

#include <exception>
#include <utility>

#include "core/backup/backup_runner.hpp"
#include "core/store/record_store.hpp"

namespace velmora::backup {
namespace {

constexpr std::chrono::milliseconds kCheckPeriod{3'600'000};

BackupScheduler& processScheduler() {
  static BackupScheduler scheduler(
      [] {
        // No store while the data file is faulted: nothing to back up until the way out is taken.
        if (!store::findStore()) return;
        // The check records its own refusals; anything else has nobody to tell.
        try {
          runAutoBackup();
        } catch (const std::exception&) {
        }
      },
      kCheckPeriod);
  return scheduler;
}

}  // namespace

BackupScheduler::BackupScheduler(std::function<void()> check, std::chrono::milliseconds period)
    : check_(std::move(check)), period_(period) {}

BackupScheduler::~BackupScheduler() {
  std::lock_guard lock(mutex_);
  // Only asks; the joins come as the members are destroyed, after this lock is released, because a
  // loop leaving its check still needs the mutex.
  if (running_) running_->request_stop();
  for (auto& thread : ended_) thread.request_stop();
}

bool BackupScheduler::start() {
  std::lock_guard lock(mutex_);
  if (running_) return false;
  running_.emplace([this](const std::stop_token& stop) { loop(stop); });
  return true;
}

void BackupScheduler::reset() {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  running_->request_stop();
  // Destroying the thread here would join it with the mutex held, and a loop about to lock that
  // mutex would never finish.
  ended_.push_back(std::move(*running_));
  running_.reset();
}

void BackupScheduler::loop(const std::stop_token& stop) {
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  while (!stop.stop_requested()) {
    check_();
    // Deadlines stay on the original grid: with a one-hour period, a check lasting 2.5 hours is
    // followed by one at hour 3.
    next += period_;
    const auto now = Clock::now();
    while (next <= now) next += period_;
    std::unique_lock lock(mutex_);
    // The predicate is always false, so a spurious wake-up goes back to waiting; only the deadline
    // or a stop request ends it.
    wake_.wait_until(lock, stop, next, [] { return false; });
  }
}

bool startBackupScheduler() { return processScheduler().start(); }

void resetBackupScheduler() { processScheduler().reset(); }

}  // namespace velmora::backup
