/*
 * Reads the text of the last backup's time into epoch milliseconds and weighs it against the time
 * the caller passes in, to decide whether an automatic backup is due. The parser works at fixed
 * positions and fetches its characters through two bounds-checked helpers, so a text that ends
 * early comes out as nothing. The decision takes that nothing as a reason to back up.
 */
#include "core/backup/backup_schedule_rule.hpp"

#include <chrono>
#include <cstddef>

namespace velmora::backup {
namespace {

// The digits at `at`, exactly `count` of them.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  // Tested before the loop, so callers can ask for positions past the end without checking the
  // length first.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool charAt(std::string_view text, std::size_t at, char c) {
  return at < text.size() && text[at] == c;
}

}  // namespace

std::optional<std::int64_t> instantMsOf(std::string_view text) {
  using namespace std::chrono;
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  if (!year || !month || !day || !charAt(text, 4, '-') || !charAt(text, 7, '-'))
    return std::nullopt;
  const year_month_day date{std::chrono::year(*year),
                            std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // digits() accepts any two digits, so month 13 or 2023-02-29 is refused here, before the
  // conversion to days.
  if (!date.ok()) return std::nullopt;
  std::int64_t ms = duration_cast<milliseconds>(sys_days(date).time_since_epoch()).count();
  if (text.size() == 10) return ms;

  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  if (!charAt(text, 10, 'T') || !hour || !minute || !charAt(text, 13, ':') || *hour > 23 ||
      *minute > 59) {
    return std::nullopt;
  }
  ms += (*hour * 3600LL + *minute * 60LL) * 1000;
  // Index 16 is just past the minutes; the optional seconds and milliseconds move it on, so the
  // zone is looked for wherever they end.
  std::size_t at = 16;
  if (charAt(text, at, ':')) {
    const auto second = digits(text, at + 1, 2);
    if (!second || *second > 59) return std::nullopt;
    ms += *second * 1000LL;
    at += 3;
    if (charAt(text, at, '.')) {
      const auto milli = digits(text, at + 1, 3);
      if (!milli) return std::nullopt;
      ms += *milli;
      at += 4;
    }
  }
  if (charAt(text, at, 'Z') && at + 1 == text.size()) return ms;
  // Sign, two digits, colon and two digits make six characters, which must be the last ones.
  if ((charAt(text, at, '+') || charAt(text, at, '-')) && at + 6 == text.size() &&
      charAt(text, at + 3, ':')) {
    const auto offsetHours = digits(text, at + 1, 2);
    const auto offsetMinutes = digits(text, at + 4, 2);
    if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) {
      return std::nullopt;
    }
    const std::int64_t offset = (*offsetHours * 60LL + *offsetMinutes) * 60'000;
    // A positive offset is ahead of UTC, so it is taken off: 12:00+02:00 less 7,200,000 ms is
    // 10:00 UTC.
    return text[at] == '+' ? ms - offset : ms + offset;
  }
  return std::nullopt;
}

bool automaticBackupDue(const BackupSettings& settings, std::int64_t nowMs) {
  if (settings.autoMode == BackupAutoMode::Off || !settings.hasPassword()) return false;
  if (!settings.lastBackupAt) return true;
  const auto last = instantMsOf(*settings.lastBackupAt);
  // An unreadable instant never holds a backup back.
  return !last || nowMs - *last >= AUTO_BACKUP_INTERVAL_MS;
}

}  // namespace velmora::backup
