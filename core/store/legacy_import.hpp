#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Longest old row id taken over, in UTF-16 code units.
inline constexpr std::size_t MAX_LEGACY_ID_LENGTH = 100;

// Copies the old lists once into their tables as one write sequence and writes the marker
// last. Answers the number of rows written; 0 without looking at the texts once the marker
// exists. Throws StoreError when the store fails; the marker is then not written.
std::size_t importLegacyStorage(const LegacyStorageTexts& texts);

// Whether the marker exists.
bool legacyImportDone();

}  // namespace velmora::store
