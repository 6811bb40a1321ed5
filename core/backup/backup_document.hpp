#pragma once

#include "core/backup/backup_format.hpp"

namespace velmora::backup {

// Reads every table of the current store, without the write lock, leaving out the device-local
// `_meta` records. Store errors pass through unchanged.
BackupDocument buildBackupDocument();

// Throws BackupError with the sentence of the first check the value fails; checks nothing else.
void validateBackupDocument(const Json& value);

}  // namespace velmora::backup
