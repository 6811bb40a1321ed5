#include "core/store/legacy_import.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/store/row_limits.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

namespace velmora::store {
namespace {

// Only these photo sources can be shown without running anything or reaching a plain address.
bool isGallerySource(const Json& element) {
  const auto url = element.find("url");
  if (url == element.end() || !url->is_string()) return false;
  const std::string lower = util::asciiLower(url->get_ref<const std::string&>().substr(0, 11));
  return lower.starts_with("data:image/") || lower.starts_with("https:");
}

// The route needs no session, so what it writes keeps the bounds the data routes keep, their id
// rule included. `marked` is the element as the page holds it, measured as the page measures it.
bool isImportable(std::string_view table, const std::string& id, Json marked,
                  std::string_view marker) {
  if (!util::isRecordId(id)) return false;
  if (table == "gallery_images" && !isGallerySource(marked)) return false;
  marked.erase("id");
  return util::pageJsonLength(marked, marker) <= rowLimitFor(table);
}

std::size_t importList(RecordStore& store, std::string_view table, const Json& list,
                       std::string_view marker, bool newestFirst) {
  std::vector<const Json*> ordered;
  ordered.reserve(list.size());
  for (const auto& element : list) ordered.push_back(&element);
  if (newestFirst) std::reverse(ordered.begin(), ordered.end());

  // Stamps rise by one millisecond per position, skipped positions included, so the rows keep
  // the order in which they were processed.
  const std::int64_t base = util::nowMs() - static_cast<std::int64_t>(ordered.size());
  std::size_t written = 0;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (!ordered[i]->is_object()) continue;
    const Json element = util::withoutMarker(*ordered[i], marker);
    const auto id = element.find("id");
    if (id == element.end() || !id->is_string()) continue;
    const auto& idText = id->get_ref<const std::string&>();
    if (store.get(table, idText)) continue;
    if (!isImportable(table, idText, *ordered[i], marker)) continue;
    Json data = element;
    data.erase("id");
    const auto stamp = util::isoFromMs(base + static_cast<std::int64_t>(i));
    store.put(table, {idText, std::move(data), stamp, stamp});
    ++written;
  }
  return written;
}

}  // namespace

std::size_t importLegacyStorage(const LegacyStorageTexts& texts) {
  const std::size_t imported = withWriteLock([&]() -> std::size_t {
    auto store = getStore();
    if (legacyImportClosed(*store)) return 0;
    std::size_t count = 0;
    for (const auto& source : LEGACY_LISTS) {
      const auto& text = texts.*source.text;
      const auto list = util::parseJsonMarked(text ? *text : std::string_view("[]"));
      if (!list || !list->value.is_array()) continue;
      count += importList(*store, source.table, list->value, list->marker, source.newestFirst);
    }
    const auto now = util::nowIso();
    store->put(META_TABLE,
               {std::string(LEGACY_IMPORT_MARKER), Json{{"imported", count}}, now, now});
    // A page that read the empty tables before reads them whole again.
    if (count > 0) store->forgetChanges();
    return count;
  });
  // The whole import went through the log at once.
  if (imported > 0) getStore()->truncateLog();
  return imported;
}

bool legacyImportClosed(RecordStore& store) {
  if (store.get(META_TABLE, LEGACY_IMPORT_MARKER)) return true;
  const auto tables = store.tables();
  return std::ranges::any_of(tables, [](const std::string& table) { return table != META_TABLE; });
}

bool legacyImportClosed() { return legacyImportClosed(*getStore()); }

void closeLegacyImport(RecordStore& store) {
  if (store.get(META_TABLE, LEGACY_IMPORT_MARKER)) return;
  const auto now = util::nowIso();
  store.put(META_TABLE, {std::string(LEGACY_IMPORT_MARKER), Json{{"imported", 0}}, now, now});
}

}  // namespace velmora::store
