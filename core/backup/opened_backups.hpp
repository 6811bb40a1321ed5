#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/backup/backup_staging.hpp"
#include "core/util/json.hpp"

namespace velmora::backup {

// A staged backup file and what the page was told about it.
struct KeptFile {
  std::shared_ptr<StagedFile> file;
  Json summary;
  bool fromDrive = false;  // an opened backup downloaded from the connected Google Drive
};

// Staged files waiting for the request that follows (a received file for its "Open", an opened
// backup for its restore, a made backup for the save dialog), each known by a random handle.
// Only the latest few are kept, each for a limited time, and a dropped one leaves the disk too
// (once the request using it ends). Thread safe.
class KeptFiles {
 public:
  static constexpr std::size_t KEPT = 3;
  static constexpr std::int64_t KEPT_MS = 30LL * 60 * 1000;

  explicit KeptFiles(std::string_view prefix) : prefix_(prefix) {}
  KeptFiles(const KeptFiles&) = delete;
  KeptFiles& operator=(const KeptFiles&) = delete;
  ~KeptFiles();

  std::string keep(KeptFile kept);
  // Nothing for a handle never given, dropped or expired.
  std::shared_ptr<const KeptFile> find(std::string_view handle);
  void forget(std::string_view handle);
  // Drops every file; for tests.
  void clear();
  [[nodiscard]] std::size_t size();

 private:
  struct Entry {
    std::string handle;
    std::int64_t keptAt;
    std::shared_ptr<const KeptFile> kept;
  };
  void dropExpired(std::int64_t nowMs);
  // Removes expired files on time, also when no request comes; runs while any is kept.
  void sweep(const std::stop_token& stop);

  std::string prefix_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<Entry> entries_;  // oldest first
  std::jthread sweeper_;
};

// Received backup files, not yet opened.
KeptFiles& receivedBackups();
// Backups opened with their password, waiting for their restore.
KeptFiles& openedBackups();
// Backup files made for the save dialog, waiting to be saved where the user chose.
KeptFiles& madeBackups();

}  // namespace velmora::backup
