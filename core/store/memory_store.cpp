/*
 * Keeps each table as a map of rows by id behind one mutex and numbers changes from one counter
 * shared by all tables. Private helpers expect the mutex to be held already; it is not recursive,
 * so they must not call a public method that locks it. put and remove leave those numbers on rows
 * and removals, and changesSince compares them with the number a reader holds. A write sequence
 * keeps a copy of the tables to go back to, while the counter only moves forward.
 */
#include "core/store/memory_store.hpp"

#include <algorithm>

#include "core/store/table_changes.hpp"

namespace velmora::store {

// Makes a missing table even for a mere read; tables() leaves such empty ones out. The reference
// holds until another table is added, since data_ is a vector and may then move its elements.
MemoryStore::Table& MemoryStore::table(std::string_view name) {
  auto it =
      std::find_if(data_.begin(), data_.end(), [&](const auto& t) { return t.first == name; });
  if (it != data_.end()) return it->second;
  return data_.emplace_back(std::string(name), Table{}).second;
}

std::vector<StoredRecord> MemoryStore::sortedRecords(std::string_view name) {
  std::vector<StoredRecord> out;
  for (const auto& [id, row] : table(name).rows) out.push_back(row.record);
  std::sort(out.begin(), out.end(),
            [](const StoredRecord& a, const StoredRecord& b) { return compareRecords(a, b) < 0; });
  return out;
}

std::vector<StoredRecord> MemoryStore::all(std::string_view name) {
  std::lock_guard lock(mutex_);
  return sortedRecords(name);
}

std::optional<StoredRecord> MemoryStore::get(std::string_view name, std::string_view id) {
  std::lock_guard lock(mutex_);
  auto& rows = table(name).rows;
  auto it = rows.find(id);
  if (it == rows.end()) return std::nullopt;
  return it->second.record;
}

void MemoryStore::put(std::string_view name, const StoredRecord& record) {
  std::lock_guard lock(mutex_);
  auto& t = table(name);
  const std::uint64_t version = changed(name);
  auto it = t.rows.find(record.id);
  if (it == t.rows.end()) {
    // With the counter at 7, a new row gets 8 in both stamps; an overwrite that keeps createdAt
    // then sets changed to 9 and leaves placed at 8. An id removed earlier stays in `removed`, so
    // a reader still holding the old row drops it before appending this one.
    t.rows.emplace(record.id, Row{record, version, version});
    return;
  }
  Row& row = it->second;
  if (row.record.createdAt != record.createdAt) {
    // A move reads as a removal and a new record.
    row.placed = version;
    noteRemoval(name, t, record.id, version);
  }
  row.record = record;
  row.changed = version;
}

void MemoryStore::remove(std::string_view name, std::string_view id) {
  std::lock_guard lock(mutex_);
  auto& t = table(name);
  if (auto it = t.rows.find(id); it != t.rows.end()) {
    t.rows.erase(it);
    noteRemoval(name, t, std::string(id), changed(name));
  }
}

void MemoryStore::noteRemoval(std::string_view name, Table& t, const std::string& id,
                              std::uint64_t version) {
  t.removed.insert_or_assign(id, version);
  // Without this the unsigned subtraction below could wrap round.
  if (version <= static_cast<std::uint64_t>(KEPT_REMOVAL_VERSIONS)) return;
  const std::uint64_t floor = version - static_cast<std::uint64_t>(KEPT_REMOVAL_VERSIONS);
  // If 10 versions were kept, a removal at 15 would give floor 5: removals up to 5 go, and a
  // reader at 5 can still be answered, needing just those above 5. Writes to other tables use up
  // this span too.
  std::erase_if(t.removed, [&](const auto& removal) { return removal.second <= floor; });
  auto& kept = floors_[std::string(name)];
  kept = std::max(kept, floor);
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
    // The versions must move before the floors are set to them, so that readers of a table that
    // held rows fall below its floor.
    if (!t.rows.empty()) changed(name);
  }
  data_.clear();
  forgetChangesLocked();
}

void MemoryStore::forgetChanges() {
  std::lock_guard lock(mutex_);
  forgetChangesLocked();
}

void MemoryStore::forgetChangesLocked() {
  for (const auto& [name, version] : versions_) floors_[name] = version;
  for (auto& [name, t] : data_) t.removed.clear();
}

std::uint64_t MemoryStore::changed(std::string_view name) {
  const auto it = versions_.find(name);
  if (it == versions_.end()) {
    versions_.emplace(std::string(name), ++writes_);
  } else {
    it->second = ++writes_;
  }
  return writes_;
}

std::uint64_t MemoryStore::versionOf(std::string_view name) const {
  const auto it = versions_.find(name);
  // The counter is raised before use, so 0 is left for tables without a write.
  return it == versions_.end() ? 0 : it->second;
}

std::string MemoryStore::versionText(std::string_view name) const {
  return identity_ + "-" + std::to_string(versionOf(name));
}

std::string MemoryStore::tableVersion(std::string_view name) {
  std::lock_guard lock(mutex_);
  return versionText(name);
}

std::string MemoryStore::eachTextAtVersion(std::string_view name,
                                           const std::function<void(const RecordTextView&)>& each,
                                           const std::function<void()>& /*restart*/) {
  // Through all(), as eachText reads; a version that stayed put across the read is the one
  // the records belong to, since every write moves it.
  for (;;) {
    const std::string version = tableVersion(name);
    std::vector<RecordText> texts = allTexts(name);
    if (tableVersion(name) != version) continue;
    // The mutex is free here, so `each` may call the store. The version is settled by now, so no
    // record has to be taken back through `restart`.
    for (const auto& record : texts) each({record.id, record.createdAt, record.data});
    return version;
  }
}

std::optional<TableChanges> MemoryStore::changesSince(std::string_view name,
                                                      std::string_view since) {
  std::lock_guard lock(mutex_);
  const auto parsed = versionCounter(since, identity_);
  if (!parsed) return std::nullopt;
  const auto held = static_cast<std::uint64_t>(*parsed);
  const auto floor = floors_.find(name);
  if (held > versionOf(name) || (floor != floors_.end() && held < floor->second)) {
    return std::nullopt;
  }
  auto& t = table(name);
  std::vector<const Row*> changedRows;
  for (const auto& [id, row] : t.rows) {
    if (row.changed > held) changedRows.push_back(&row);
  }
  std::sort(changedRows.begin(), changedRows.end(),
            [](const Row* a, const Row* b) { return compareRecords(a->record, b->record) < 0; });
  // The rows the reader appends must all sort after the rows it keeps in place.
  const auto firstAppended = std::find_if(changedRows.begin(), changedRows.end(),
                                          [&](const Row* row) { return row->placed > held; });
  // A reader holding rows of days 1 and 3 would append a new row of day 2 after 3, so it gets no
  // changes; a row of day 4 can be appended. Testing the first appended row is enough, since
  // changedRows is sorted.
  if (firstAppended != changedRows.end()) {
    for (const auto& [id, row] : t.rows) {
      if (row.placed <= held && compareRecords(row.record, (*firstAppended)->record) > 0) {
        return std::nullopt;
      }
    }
  }
  TableChanges out;
  out.version = versionText(name);
  for (const Row* row : changedRows) {
    out.changed.push_back({row->record.id, row->record.createdAt, util::toJson(row->record.data)});
  }
  std::vector<std::pair<std::uint64_t, std::string>> removals;
  for (const auto& [id, version] : t.removed) {
    if (version > held) removals.emplace_back(version, id);
  }
  std::sort(removals.begin(), removals.end());
  for (auto& [version, id] : removals) out.removed.push_back(std::move(id));
  return out;
}

void MemoryStore::beginWriteSequence() {
  std::lock_guard lock(mutex_);
  // The copy includes stamps and removals. The mutex is held for the copy alone, not for the whole
  // sequence.
  snapshot_ = data_;
}

void MemoryStore::commitWriteSequence() {
  std::lock_guard lock(mutex_);
  snapshot_.reset();
}

void MemoryStore::rollbackWriteSequence() noexcept {
  std::lock_guard lock(mutex_);
  if (snapshot_) {
    data_ = std::move(*snapshot_);
    // The versions stay where the sequence moved them, so the records are no longer what those
    // versions held: readers read the tables whole again.
    for (const auto& [name, version] : versions_) floors_[name] = version;
  }
  snapshot_.reset();
}

}  // namespace velmora::store
