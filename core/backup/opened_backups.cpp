#include "core/backup/opened_backups.hpp"

#include <algorithm>

#include "core/util/clock.hpp"
#include "core/util/random.hpp"

namespace velmora::backup {

std::string OpenedBackups::keep(BackupDocument doc) {
  const std::int64_t now = util::nowMs();
  auto shared = std::make_shared<const BackupDocument>(std::move(doc));
  std::string handle = util::randomId("backup");
  std::lock_guard lock(mutex_);
  dropExpired(now);
  if (entries_.size() >= KEPT) entries_.erase(entries_.begin());
  entries_.push_back({handle, now, std::move(shared)});
  return handle;
}

std::shared_ptr<const BackupDocument> OpenedBackups::find(std::string_view handle) {
  std::lock_guard lock(mutex_);
  dropExpired(util::nowMs());
  for (const auto& entry : entries_) {
    if (entry.handle == handle) return entry.doc;
  }
  return nullptr;
}

void OpenedBackups::forget(std::string_view handle) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) { return entry.handle == handle; });
}

void OpenedBackups::dropExpired(std::int64_t nowMs) {
  std::erase_if(entries_, [&](const Entry& entry) { return nowMs - entry.keptAt >= KEPT_MS; });
}

OpenedBackups& openedBackups() {
  static OpenedBackups opened;
  return opened;
}

}  // namespace velmora::backup
