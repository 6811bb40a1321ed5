#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/record_store.hpp"

namespace velmora::store {

// The "_meta" record whose presence means the old lists were imported.
inline constexpr std::string_view LEGACY_IMPORT_MARKER = "legacy-localstorage-imported";

// The raw texts the interface read from its old local storage keys; absent where a key held none.
struct LegacyStorageTexts {
  std::optional<std::string> feedback{};
  std::optional<std::string> galleryImages{};
  std::optional<std::string> whatsappLog{};
};

// Each old list, the table it goes to and its text in LegacyStorageTexts.
struct LegacyList {
  std::string_view table;
  std::optional<std::string> LegacyStorageTexts::*text;
  bool newestFirst;  // the old page kept these lists newest first
};
inline constexpr std::array<LegacyList, 3> LEGACY_LISTS{{
    {"feedback", &LegacyStorageTexts::feedback, true},
    {"gallery_images", &LegacyStorageTexts::galleryImages, false},
    {"whatsapp_log", &LegacyStorageTexts::whatsappLog, true},
}};

// Most text, in bytes, that one import request may carry; local storage holds far less.
inline constexpr std::size_t MAX_LEGACY_IMPORT_BYTES = std::size_t{16} * 1024 * 1024;

// Copies the old lists once into their tables as one write sequence and writes the marker
// last. Answers the number of rows written; 0 without looking at the texts once the import is
// closed. Throws StoreError when the store fails; the marker is then not written.
std::size_t importLegacyStorage(const LegacyStorageTexts& texts);

// Whether the import is closed: the marker exists, or the store holds any record outside
// `_meta` (an account, salon data, the activity log). It takes writes without a session, so it
// is open only on a device that holds nothing yet.
bool legacyImportClosed(RecordStore& store);
bool legacyImportClosed();

// Writes the marker when it is missing, inside the caller's write sequence; a restore calls it so
// that a restored file never opens the import again.
void closeLegacyImport(RecordStore& store);

}  // namespace velmora::store
