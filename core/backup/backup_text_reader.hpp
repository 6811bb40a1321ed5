#pragma once

#include <filesystem>

#include "core/backup/backup_outline.hpp"

namespace velmora::backup {

// Reads a backup's plain text from `file` in bounded pieces, as decryptBackup reads it whole
// (malformed UTF-8 as U+FFFD, lone surrogate escapes as U+FFFD, the same nesting limit), handing
// each well-formed record to `sink` and keeping none of them. Text that is not JSON throws a
// plain std::runtime_error; exceptions of `sink` pass through.
BackupOutline readBackupText(const std::filesystem::path& file, const RecordSink& sink = {});

}  // namespace velmora::backup
