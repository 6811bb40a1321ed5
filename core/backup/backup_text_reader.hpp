#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "core/backup/backup_outline.hpp"

namespace velmora::backup {

// Hands out the next plain bytes of a backup, up to `capacity`; 0 at the end.
using PlainSource = std::function<std::size_t(char* out, std::size_t capacity)>;

// Reads a backup's plain text once, as a stream, as decryptBackup reads it whole (malformed UTF-8
// as U+FFFD, lone surrogate escapes as U+FFFD, the same nesting limit), in time linear in the
// text: the document's head and tables become the outline, and each record a restore writes goes
// to `sink` with its data as the store keeps it, one record at a time. A record's data is never
// built as a value: it is written out as it is read, and a record whose data is larger than any
// row may be is only looked through. Text that is not JSON throws a plain std::runtime_error;
// exceptions of `source` and `sink` pass through.
BackupOutline readBackupText(const PlainSource& source, const RowSink& sink = {});

// The same from a plain text in a file.
BackupOutline readBackupText(const std::filesystem::path& file, const RowSink& sink = {});

}  // namespace velmora::backup
