/*
 * Drives a BackupScheduler whose check only bumps an atomic counter, so the cases can tell from
 * the count when a check ran.
 */
#include "core/backup/backup_scheduler.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace velmora::backup {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the count reaches `want`.
bool reaches(const std::atomic<int>& count, int want) {
  for (int i = 0; i < 500 && count.load() < want; ++i) std::this_thread::sleep_for(10ms);
  return count.load() >= want;
}

TEST(BackupScheduler, ChecksAtOnceOncePerStartAndAgainAfterAReset) {
  std::atomic<int> checks{0};
  BackupScheduler scheduler([&] { ++checks; }, 1h);
  EXPECT_TRUE(scheduler.start());
  EXPECT_TRUE(reaches(checks, 1));
  EXPECT_FALSE(scheduler.start());
  scheduler.reset();
  EXPECT_TRUE(scheduler.start());
  EXPECT_TRUE(reaches(checks, 2));
  // With a one-hour period, a third check within this pause could only be a surplus one.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(checks.load(), 2);
}

TEST(BackupScheduler, ChecksEveryPeriodUntilDestroyed) {
  std::atomic<int> checks{0};
  {
    BackupScheduler scheduler([&] { ++checks; }, 5ms);
    scheduler.start();
    EXPECT_TRUE(reaches(checks, 3));
  }
  // Read once the inner scope has destroyed the scheduler: a check that still ran afterwards would
  // raise the count past this value.
  const int atEnd = checks.load();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(checks.load(), atEnd);
}

}  // namespace
}  // namespace velmora::backup
