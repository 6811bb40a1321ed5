#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/backup/backup_format.hpp"

namespace velmora::backup {

// Takes the plain text of a backup piece by piece.
using PlainSink = std::function<void(std::string_view piece)>;
// Hands the whole plain text to the sink, in pieces of any size.
using PlainWriter = std::function<void(const PlainSink& sink)>;

// An AES-256-GCM key made for one file. Its bytes never leave it: it only seals and opens, and
// wipes itself when it goes.
class BackupKey {
 public:
  BackupKey(const BackupKey&) = delete;
  BackupKey& operator=(const BackupKey&) = delete;
  BackupKey(BackupKey&& other) noexcept;
  BackupKey& operator=(BackupKey&&) = delete;
  ~BackupKey();

  // The ciphertext followed by the 16-byte tag; no additional data.
  Bytes seal(std::span<const std::uint8_t> iv, std::string_view plain) const;
  // The same over the text `write` hands over, written to `out` piece by piece as it comes, the
  // tag last; throws BackupError when `out` fails.
  void sealStream(std::span<const std::uint8_t> iv, const PlainWriter& write,
                  std::ostream& out) const;
  // The plain bytes, or nothing when the tag does not verify.
  std::optional<std::string> open(std::span<const std::uint8_t> iv,
                                  std::span<const std::uint8_t> sealed) const;
  // The same over `sealedSize` bytes of `in` (ciphertext and tag), written to `out` piece by
  // piece; throws BackupError when the tag does not verify or the input ends early.
  void openStream(std::span<const std::uint8_t> iv, std::istream& in, std::uint64_t sealedSize,
                  std::ostream& out) const;

 private:
  BackupKey() = default;
  friend BackupKey deriveBackupKey(std::string_view password, std::span<const std::uint8_t> salt);
  friend class BackupPlainReader;

  std::array<std::uint8_t, 32> bytes_{};
};

// PBKDF2-HMAC-SHA-256 over the password's UTF-8 bytes, BACKUP_PBKDF2_ITERATIONS rounds.
BackupKey deriveBackupKey(std::string_view password, std::span<const std::uint8_t> salt);

// The whole file: magic, fresh salt, fresh IV, ciphertext and tag. Refuses a password shorter
// than 6 UTF-16 code units.
Bytes encryptBackup(const BackupDocument& doc, std::string_view password);

// The same file written to `out` as the plain text comes from `write`, holding only a bounded
// piece of it at a time. The password is checked before `write` runs.
void encryptBackupStream(std::string_view password, const PlainWriter& write, std::ostream& out);

// The checked document of a file. Refusals are BackupErrors; text that is not JSON throws a
// plain std::runtime_error.
BackupDocument decryptBackup(std::span<const std::uint8_t> file, std::string_view password);

// Decrypts the file at `file` into `plain` in bounded pieces, whatever the file's size, and checks
// the tag at the end. On any refusal (a BackupError, as decryptBackup gives) `plain` is left
// empty, so nothing unchecked is ever read from it.
void decryptBackupFile(const std::filesystem::path& file, std::string_view password,
                       const std::filesystem::path& plain);

// The plain text of a backup file, decrypted piece by piece as it is read, so that a file of any
// size is read once and never written out in the clear. The tag is checked when the end is
// reached: until read() has answered 0, nothing read may be acted on.
class BackupPlainReader {
 public:
  // Throws BackupError "This is not a Velmora backup file." for a file too short or without the
  // magic; derives the key.
  BackupPlainReader(const std::filesystem::path& file, std::string_view password);
  BackupPlainReader(const BackupPlainReader&) = delete;
  BackupPlainReader& operator=(const BackupPlainReader&) = delete;
  ~BackupPlainReader();

  // Up to `capacity` plain bytes; 0 at the end, once the tag verified. Throws BackupError
  // "Wrong backup password, or the file is damaged." when it does not, or the file ends early.
  std::size_t read(char* out, std::size_t capacity);
  // Reads what is left without handing it out, checking the tag.
  void finish();

 private:
  struct Cipher;
  std::ifstream in_;
  std::uint64_t left_ = 0;  // ciphertext bytes not read yet
  std::unique_ptr<Cipher> cipher_;
  bool verified_ = false;
};

}  // namespace velmora::backup
