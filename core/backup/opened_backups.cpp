/*
 * Holds a limited number of files under random handles, each for a limited time, in three separate
 * stores. New entries go to the back, which keeps the oldest in front for eviction and for timing
 * the sweep. A background thread, started by the first file kept, drops expired entries even when
 * nobody calls; one mutex guards the list.
 */
#include "core/backup/opened_backups.hpp"

#include <algorithm>
#include <chrono>

#include "core/util/clock.hpp"
#include "core/util/random.hpp"

namespace velmora::backup {

KeptFiles::~KeptFiles() {
  // The sweep uses members of this object, so its thread must end before they are destroyed.
  if (sweeper_.joinable()) {
    sweeper_.request_stop();
    changed_.notify_all();
    sweeper_.join();
  }
}

std::string KeptFiles::keep(KeptFile kept) {
  const std::int64_t now = util::nowMs();
  auto shared = std::make_shared<const KeptFile>(std::move(kept));
  std::string handle = util::randomId(prefix_);
  std::lock_guard lock(mutex_);
  // Expired entries go first, so that a live one is pushed out only when the list is still full.
  dropExpired(now);
  if (entries_.size() >= KEPT) entries_.erase(entries_.begin());
  entries_.push_back({handle, now, std::move(shared)});
  if (!sweeper_.joinable()) {
    sweeper_ = std::jthread([this](const std::stop_token& stop) { sweep(stop); });
  }
  changed_.notify_all();
  return handle;
}

std::shared_ptr<const KeptFile> KeptFiles::find(std::string_view handle) {
  std::lock_guard lock(mutex_);
  dropExpired(util::nowMs());
  for (const auto& entry : entries_) {
    // The caller shares ownership, so the file outlives the removal of its entry.
    if (entry.handle == handle) return entry.kept;
  }
  return nullptr;
}

void KeptFiles::forget(std::string_view handle) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) { return entry.handle == handle; });
}

void KeptFiles::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::size_t KeptFiles::size() {
  std::lock_guard lock(mutex_);
  dropExpired(util::nowMs());
  return entries_.size();
}

void KeptFiles::dropExpired(std::int64_t nowMs) {
  std::erase_if(entries_, [&](const Entry& entry) { return nowMs - entry.keptAt >= KEPT_MS; });
}

void KeptFiles::sweep(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    dropExpired(util::nowMs());
    if (entries_.empty()) {
      changed_.wait(lock, stop, [this] { return !entries_.empty(); });
      continue;
    }
    // The clock of nowMs may be set by tests; look again at least every minute.
    const std::int64_t due = entries_.front().keptAt + KEPT_MS - util::nowMs();
    // With 600,000 ms left the wait is 60,000; the floor of 10 keeps an overdue entry from causing
    // a busy loop.
    const auto wait = std::chrono::milliseconds(std::clamp<std::int64_t>(due, 10, 60'000));
    // The condition is always false, so a notification does not end this wait; only the time or a
    // stop request does.
    changed_.wait_for(lock, stop, wait, [] { return false; });
  }
}

KeptFiles& receivedBackups() {
  static KeptFiles kept("received");
  return kept;
}

KeptFiles& openedBackups() {
  static KeptFiles kept("backup");
  return kept;
}

KeptFiles& madeBackups() {
  static KeptFiles kept("saved");
  return kept;
}

}  // namespace velmora::backup
