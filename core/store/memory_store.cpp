#include "core/store/memory_store.hpp"

#include <algorithm>

namespace velmora::store {

MemoryStore::Table& MemoryStore::table(std::string_view name) {
  auto it =
      std::find_if(data_.begin(), data_.end(), [&](const auto& t) { return t.first == name; });
  if (it != data_.end()) return it->second;
  return data_.emplace_back(std::string(name), Table{}).second;
}

std::vector<StoredRecord> MemoryStore::all(std::string_view name) {
  std::lock_guard lock(mutex_);
  std::vector<StoredRecord> out;
  for (const auto& [id, record] : table(name).rows) out.push_back(record);
  std::sort(out.begin(), out.end(),
            [](const StoredRecord& a, const StoredRecord& b) { return compareRecords(a, b) < 0; });
  return out;
}

std::optional<StoredRecord> MemoryStore::get(std::string_view name, std::string_view id) {
  std::lock_guard lock(mutex_);
  auto& rows = table(name).rows;
  auto it = rows.find(id);
  if (it == rows.end()) return std::nullopt;
  return it->second;
}

void MemoryStore::put(std::string_view name, const StoredRecord& record) {
  std::lock_guard lock(mutex_);
  table(name).rows.insert_or_assign(record.id, record);
  changed(name);
}

void MemoryStore::remove(std::string_view name, std::string_view id) {
  std::lock_guard lock(mutex_);
  auto& rows = table(name).rows;
  if (auto it = rows.find(id); it != rows.end()) {
    rows.erase(it);
    changed(name);
  }
}

std::vector<std::string> MemoryStore::tables() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [name, t] : data_) {
    if (!t.rows.empty()) out.push_back(name);
  }
  return out;
}

void MemoryStore::clearAll() {
  std::lock_guard lock(mutex_);
  for (const auto& [name, t] : data_) {
    if (!t.rows.empty()) changed(name);
  }
  data_.clear();
}

void MemoryStore::changed(std::string_view name) {
  const auto it = versions_.find(name);
  if (it == versions_.end()) {
    versions_.emplace(std::string(name), ++writes_);
  } else {
    it->second = ++writes_;
  }
}

std::string MemoryStore::tableVersion(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto it = versions_.find(name);
  return identity_ + "-" + std::to_string(it == versions_.end() ? 0 : it->second);
}

void MemoryStore::beginWriteSequence() {
  std::lock_guard lock(mutex_);
  snapshot_ = data_;
}

void MemoryStore::commitWriteSequence() {
  std::lock_guard lock(mutex_);
  snapshot_.reset();
}

void MemoryStore::rollbackWriteSequence() noexcept {
  std::lock_guard lock(mutex_);
  if (snapshot_) data_ = std::move(*snapshot_);
  snapshot_.reset();
}

}  // namespace velmora::store
