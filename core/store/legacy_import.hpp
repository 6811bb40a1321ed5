#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/backend/api_response.hpp"

namespace velmora::store {

// The "_meta" record whose presence means the old lists were imported.
inline constexpr std::string_view LEGACY_IMPORT_MARKER = "legacy-localstorage-imported";

struct LegacyStorageKey {
  std::string_view table;
  std::string_view key;  // where the interface finds the old list in local storage
};
inline constexpr std::array<LegacyStorageKey, 3> LEGACY_STORAGE_KEYS{{
    {"feedback", "tressly-feedback"},
    {"gallery_images", "tressly-gallery"},
    {"whatsapp_log", "tressly-whatsapp-log"},
}};

// The raw texts the interface read under LEGACY_STORAGE_KEYS; absent where the key held none.
struct LegacyStorageTexts {
  std::optional<std::string> feedback{};
  std::optional<std::string> galleryImages{};
  std::optional<std::string> whatsappLog{};
};

// Most text, in bytes, that one import request may carry; local storage holds far less.
inline constexpr std::size_t MAX_LEGACY_IMPORT_BYTES = std::size_t{16} * 1024 * 1024;

// Copies the old lists once into their tables as one write sequence and writes the marker
// last. Answers the number of rows written; 0 without looking at the texts once the marker
// exists. Throws StoreError when the store fails; the marker is then not written.
std::size_t importLegacyStorage(const LegacyStorageTexts& texts);

// Whether the marker exists.
bool legacyImportDone();

// GET /api/legacy/import answers { imported: legacyImportDone() }; POST with { feedback,
// gallery_images, whatsapp_log } (each a text or null) answers { imported: count }. Needs no
// session. Throws on store failure; the router answers that with its 500.
backend::ApiResponse handleLegacyImport(std::string_view method, const backend::Json& body);

}  // namespace velmora::store
