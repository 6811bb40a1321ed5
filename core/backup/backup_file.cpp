/*
 * Makes a backup file from the store and names it after the salon and the day. makeBackupFile
 * streams the store's text through encryption into a staged file; buildBackupFile reads that file
 * back and decrypts it, so the document it returns comes from the finished bytes.
 */
#include "core/backup/backup_file.hpp"

#include <fstream>
#include <iterator>

#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/backup_text_writer.hpp"
#include "core/store/record_store.hpp"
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
    // A dash is written only once another kept character follows, which leaves none at the ends:
    // "Ana & Co." becomes "ana-co".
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
      // The combining dot left by lower-casing counts as another character, so this letter
      // followed by "z" gives "i-z".
      pendingDash = true;
      i += 2;
    } else {
      // Other multi-byte characters pass here byte by byte and still yield a single dash.
      pendingDash = true;
      ++i;
    }
  }
  return slug;
}

}  // namespace

std::string backupFileName(const std::optional<std::string>& salonName, std::int64_t instantMs) {
  std::string slug = slugOf(salonName.value_or("salon"));
  // A name made only of other characters, such as "***", leaves nothing to use.
  if (slug.empty()) slug = "salon";
  return slug + "-" + util::isoFromMs(instantMs).substr(0, 10) + std::string(BACKUP_EXTENSION);
}

StagedBackup makeBackupFile(std::string_view password) {
  const auto store = store::getStore();
  const auto tables = StagedFile::create("tables");
  const BackupTextWriter text(*store, tables->path());
  const Json& salonName = text.salonName();
  std::string name = backupFileName(
      salonName.is_string() ? std::optional(salonName.get<std::string>()) : std::nullopt);

  auto made = StagedFile::create("made");
  std::ofstream out(made->path(), std::ios::binary | std::ios::trunc);
  encryptBackupStream(
      password, [&text](const PlainSink& sink) { text.writeTo(sink); }, out);
  // Closing flushes the last buffered bytes, so the stream is tested afterwards; a disk that fills
  // at the very end would otherwise go unnoticed.
  out.close();
  if (!out) throw BackupError(cannotSaveSentence());
  return StagedBackup{std::move(name), std::move(made)};
}

BackupFile buildBackupFile(std::string_view password) {
  StagedBackup made = makeBackupFile(password);
  std::ifstream in(made.file->path(), std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  BackupDocument doc = decryptBackup(bytes, password);
  return BackupFile{std::move(made.name), std::move(bytes), std::move(doc)};
}

std::string bytesToBase64(std::span<const std::uint8_t> bytes) { return util::base64Encode(bytes); }

}  // namespace velmora::backup
