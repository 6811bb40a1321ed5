#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/backup/backup_settings.hpp"

namespace velmora::backup {

// Least time from the last backup to an automatic one.
inline constexpr std::int64_t AUTO_BACKUP_INTERVAL_MS = 86'400'000;

// Milliseconds since the epoch of an ISO 8601 instant: a date alone (UTC midnight), or a date and
// a time to the minute, second or millisecond with "Z" or an offset. Nothing for any other text.
std::optional<std::int64_t> instantMsOf(std::string_view text);

// Whether the daily check makes a backup at `nowMs`: a target is set, a password is set, and the
// last backup is none, unreadable, or at least AUTO_BACKUP_INTERVAL_MS before `nowMs` (one in
// the future holds it back). Pure: no store, no clock.
bool automaticBackupDue(const BackupSettings& settings, std::int64_t nowMs);

}  // namespace velmora::backup
