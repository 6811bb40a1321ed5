/*
 * Checks the rule that decides whether an automatic backup is due, and the reading of the stored
 * time it depends on. Both are plain calls with the current time passed in, so no store or clock
 * is needed.
 */
#include "core/backup/backup_schedule_rule.hpp"

#include <gtest/gtest.h>

namespace velmora::backup {
namespace {

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kNow = 1'749'549'600'000;  // 2025-06-10T10:00:00.000Z

TEST(AutomaticBackupDue, OnlyWithATargetAPasswordAndADayGone) {
  struct Case {
    const char* why;
    BackupAutoMode mode;
    std::optional<std::string> password;
    std::optional<std::string> lastBackupAt;
    bool due;
  };
  // The limit is inclusive: 24 hours (86,400,000 ms) is due, one minute less is not. A time that
  // cannot be read counts as no backup yet, so a damaged value cannot stop backups for good.
  const Case cases[] = {
      {"first run", BackupAutoMode::Drive, "secret1", std::nullopt, true},
      {"exactly 24 hours", BackupAutoMode::Folder, "secret1", "2025-06-09T10:00:00.000Z", true},
      {"23 hours 59 minutes", BackupAutoMode::Folder, "secret1", "2025-06-09T10:01:00.000Z", false},
      {"in the future", BackupAutoMode::Drive, "secret1", "2025-06-10T12:00:00.000Z", false},
      {"unreadable", BackupAutoMode::Drive, "secret1", "last tuesday", true},
      {"empty text", BackupAutoMode::Drive, "secret1", "", true},
      {"no password", BackupAutoMode::Drive, std::nullopt, std::nullopt, false},
      {"empty password", BackupAutoMode::Folder, "", std::nullopt, false},
      {"auto off", BackupAutoMode::Off, "secret1", std::nullopt, false},
  };
  for (const auto& c : cases) {
    BackupSettings settings;
    settings.autoMode = c.mode;
    settings.password = c.password;
    settings.lastBackupAt = c.lastBackupAt;
    EXPECT_EQ(automaticBackupDue(settings, kNow), c.due) << c.why;
  }
}

TEST(AutomaticBackupDue, AFutureInstantHoldsBackUntilADayPastIt) {
  BackupSettings settings;
  settings.autoMode = BackupAutoMode::Drive;
  settings.password = "secret1";
  settings.lastBackupAt = "2025-06-12T10:00:00.000Z";
  // The stored time is 48 hours after kNow, and a day more makes 72 hours. One millisecond before
  // that the backup is still held back.
  EXPECT_FALSE(automaticBackupDue(settings, kNow + 72 * kHour - 1));
  EXPECT_TRUE(automaticBackupDue(settings, kNow + 72 * kHour));
}

TEST(InstantMsOf, ReadsTheIsoFormsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  // Offsets are taken off to reach UTC: 15:30 at +05:30 and 09:00 at -01:00 are both 10:00Z. A
  // date alone means midnight UTC, ten hours before kNow. Impossible dates, hour 24 and trailing
  // text give no value.
  const Case cases[] = {
      {"2025-06-10T10:00:00.000Z", kNow},
      {"2025-06-10T10:00:00Z", kNow},
      {"2025-06-10T10:00Z", kNow},
      {"2025-06-10T15:30:00.000+05:30", kNow},
      {"2025-06-10T09:00:00-01:00", kNow},
      {"2025-06-10", kNow - 10 * kHour},
      {"2025-06-10T10:00:00.000", std::nullopt},  // no zone
      {"2025-02-30T10:00:00Z", std::nullopt},
      {"2025-06-10T24:00:00Z", std::nullopt},
      {"2025-06-10T10:00:00.000Z trailing", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(instantMsOf(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace velmora::backup
