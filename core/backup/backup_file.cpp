#include "core/backup/backup_file.hpp"

#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_document.hpp"
#include "core/util/base64.hpp"

namespace velmora::backup {
namespace {

bool isSlugCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Lower-cased as the page does it, then every run of other characters becomes one "-", with
// none left at either end. Only two characters outside ASCII lower-case into "a" to "z": the
// Kelvin sign and the dotted capital I (which becomes "i" and a combining dot).
std::string slugOf(std::string_view name) {
  std::string slug;
  bool pendingDash = false;
  const auto emit = [&](char c) {
    if (pendingDash && !slug.empty()) slug += '-';
    pendingDash = false;
    slug += c;
  };
  for (std::size_t i = 0; i < name.size();) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (isSlugCharacter(c)) {
      emit(c);
      ++i;
    } else if (name.substr(i, 3) == "\u212A") {
      emit('k');
      i += 3;
    } else if (name.substr(i, 2) == "\u0130") {
      emit('i');
      pendingDash = true;
      i += 2;
    } else {
      pendingDash = true;
      ++i;
    }
  }
  return slug;
}

}  // namespace

std::string backupFileName(const std::optional<std::string>& salonName, std::int64_t instantMs) {
  std::string slug = slugOf(salonName.value_or("salon"));
  if (slug.empty()) slug = "salon";
  return slug + "-" + util::isoFromMs(instantMs).substr(0, 10) + std::string(BACKUP_EXTENSION);
}

BackupFile buildBackupFile(std::string_view password) {
  BackupDocument doc = buildBackupDocument();
  const Json& salonName = doc["salonName"];
  std::string name = backupFileName(
      salonName.is_string() ? std::optional(salonName.get<std::string>()) : std::nullopt);
  Bytes bytes = encryptBackup(doc, password);
  return BackupFile{std::move(name), std::move(bytes), std::move(doc)};
}

std::string bytesToBase64(std::span<const std::uint8_t> bytes) { return util::base64Encode(bytes); }

}  // namespace velmora::backup
