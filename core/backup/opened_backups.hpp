#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_format.hpp"

namespace velmora::backup {

// Backups opened with their password and waiting for the restore that follows, each known by
// a random handle. Only the latest few are kept, each for a limited time: a whole backup is
// large. Thread safe.
class OpenedBackups {
 public:
  static constexpr std::size_t KEPT = 2;
  static constexpr std::int64_t KEPT_MS = 30LL * 60 * 1000;

  std::string keep(BackupDocument doc);
  // Nothing for a handle never given, dropped or expired.
  std::shared_ptr<const BackupDocument> find(std::string_view handle);
  void forget(std::string_view handle);

 private:
  struct Entry {
    std::string handle;
    std::int64_t keptAt;
    std::shared_ptr<const BackupDocument> doc;
  };
  void dropExpired(std::int64_t nowMs);

  std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
};

// The process's one holder, for the open and restore routes.
OpenedBackups& openedBackups();

}  // namespace velmora::backup
