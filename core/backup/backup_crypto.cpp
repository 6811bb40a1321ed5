/*
 * Seals and opens backups protected by a password. A file is the magic, a salt and an IV in clear,
 * then AES-256-GCM cipher text with its tag at the very end. PBKDF2 makes the key from password
 * and salt, so the head has to be read before anything can be opened. Writing goes through one
 * streamed path, while reading can happen in memory, from file to file, or piece by piece through
 * BackupPlainReader. Because the tag comes last, the streamed ways give out text before it is
 * verified, and that text counts only once the end was reached without an error.
 */
#include "core/backup/backup_crypto.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/backup/backup_document.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/util/random.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {

// Outside the file's own names: the reader's cipher state holds one.
struct CipherContextFree {
  // Freeing the context also clears the key material that OpenSSL keeps in it.
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

namespace {
// A backup wraps each record's data in four levels (document, tables, list, record), and an
// audit entry holds a row one level down in `before`; rows the local API accepted must still
// parse inside it.
constexpr int kBackupJsonDepth = util::kMaxJsonDepth + 5;

// One sentence for both cases, because a GCM tag that does not match cannot tell a wrong key from
// changed bytes.
constexpr const char* kWrongPassword = "Wrong backup password, or the file is damaged.";
constexpr const char* kCipherFailed = "The backup could not be encrypted or decrypted.";
// EVP updates take an int length, so big files go through in pieces.
constexpr std::size_t kCipherPiece = std::size_t{1} << 30;
// What a file decryption holds at once, whatever the file's size.
constexpr std::size_t kStreamPiece = std::size_t{1} << 20;

CipherContext newContext() {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) throw std::runtime_error(kCipherFailed);
  return context;
}

// For OpenSSL steps that should not fail whatever the password is. It throws a plain
// runtime_error, so such a failure stays apart from the BackupError used for a wrong password or
// an unusable file.
void require(bool ok) {
  if (!ok) throw std::runtime_error(kCipherFailed);
}

}  // namespace

// The key bytes are copied, not handed over, so the source is wiped at once; otherwise a
// moved-from key would hold a second copy until its destructor ran.
BackupKey::BackupKey(BackupKey&& other) noexcept : bytes_(other.bytes_) {
  OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
}

BackupKey::~BackupKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

BackupKey deriveBackupKey(std::string_view password, std::span<const std::uint8_t> salt) {
  // OpenSSL takes both lengths as int, so a larger size has to be refused before the casts below
  // narrow it.
  require(password.size() <= INT_MAX && salt.size() <= INT_MAX);
  BackupKey key;
  require(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                            static_cast<int>(salt.size()), BACKUP_PBKDF2_ITERATIONS, EVP_sha256(),
                            static_cast<int>(key.bytes_.size()), key.bytes_.data()) == 1);
  return key;
}

// Gives the cipher text with the tag behind it, the layout that open expects. The same key must
// never be used twice with one IV, since GCM loses its protection then; this method cannot check
// that, so it is up to the caller.
Bytes BackupKey::seal(std::span<const std::uint8_t> iv, std::string_view plain) const {
  const CipherContext context = newContext();
  // The set-up takes three steps in this order: choose the cipher, set the IV length, then give
  // key and IV. The length must be known before the IV is read, or OpenSSL would take its default
  // length.
  require(EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                              nullptr) == 1);
  require(EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes_.data(), iv.data()) == 1);
  Bytes out(plain.size() + BACKUP_TAG_BYTES);
  std::size_t written = 0;
  // A text of 2.5 GiB goes through as 1 GiB, 1 GiB and 0.5 GiB. An empty text skips the loop and
  // yields the tag alone.
  for (std::size_t done = 0; done < plain.size();) {
    const std::size_t piece = std::min(plain.size() - done, kCipherPiece);
    int length = 0;
    require(EVP_EncryptUpdate(context.get(), out.data() + written, &length,
                              reinterpret_cast<const unsigned char*>(plain.data()) + done,
                              static_cast<int>(piece)) == 1);
    written += static_cast<std::size_t>(length);
    done += piece;
  }
  int length = 0;
  require(EVP_EncryptFinal_ex(context.get(), out.data() + written, &length) == 1);
  written += static_cast<std::size_t>(length);
  // The tag is stored at `written`, so this also makes sure that it lands in the last
  // BACKUP_TAG_BYTES of the buffer.
  require(written == plain.size());
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG,
                              static_cast<int>(BACKUP_TAG_BYTES), out.data() + written) == 1);
  return out;
}

// Writes the same layout as seal without holding the whole text. `write` is called once and may
// call its sink as often as it likes, with pieces of any size; the cipher state runs on across
// those calls. The tag is written only after `write` returns, so an output cut short by a throw
// has no valid end.
void BackupKey::sealStream(std::span<const std::uint8_t> iv, const PlainWriter& write,
                           std::ostream& out) const {
  const CipherContext context = newContext();
  require(EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                              nullptr) == 1);
  require(EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes_.data(), iv.data()) == 1);
  std::vector<unsigned char> sealed(kStreamPiece + BACKUP_TAG_BYTES);
  const auto emit = [&](const unsigned char* data, int length) {
    out.write(reinterpret_cast<const char*>(data), length);
    if (!out) throw BackupError(cannotSaveSentence());
  };
  write([&](std::string_view plain) {
    for (std::size_t done = 0; done < plain.size();) {
      // Caps each update at the size of the buffer: a sink call with 2.5 MiB is sealed as 1 MiB, 1
      // MiB and 0.5 MiB.
      const std::size_t piece = std::min(plain.size() - done, kStreamPiece);
      int length = 0;
      require(EVP_EncryptUpdate(context.get(), sealed.data(), &length,
                                reinterpret_cast<const unsigned char*>(plain.data()) + done,
                                static_cast<int>(piece)) == 1);
      emit(sealed.data(), length);
      done += piece;
    }
  });
  int length = 0;
  // The tag exists only after this call, so asking for it earlier would fail.
  require(EVP_EncryptFinal_ex(context.get(), sealed.data(), &length) == 1);
  emit(sealed.data(), length);
  std::array<unsigned char, BACKUP_TAG_BYTES> tag{};
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG,
                              static_cast<int>(BACKUP_TAG_BYTES), tag.data()) == 1);
  emit(tag.data(), static_cast<int>(tag.size()));
}

// Gives nothing both for input too short to hold a tag and for a tag that does not match; an empty
// string is a valid result, from a sealed empty text.
std::optional<std::string> BackupKey::open(std::span<const std::uint8_t> iv,
                                           std::span<const std::uint8_t> sealed) const {
  if (sealed.size() < BACKUP_TAG_BYTES) return std::nullopt;
  const auto cipherText = sealed.first(sealed.size() - BACKUP_TAG_BYTES);
  // Copied because the control call below takes a pointer to non-const data.
  Bytes tag(sealed.end() - BACKUP_TAG_BYTES, sealed.end());
  const CipherContext context = newContext();
  require(EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                              nullptr) == 1);
  require(EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes_.data(), iv.data()) == 1);
  std::string plain(cipherText.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  std::size_t written = 0;
  for (std::size_t done = 0; done < cipherText.size();) {
    const std::size_t piece = std::min(cipherText.size() - done, kCipherPiece);
    int length = 0;
    require(EVP_DecryptUpdate(context.get(), out + written, &length, cipherText.data() + done,
                              static_cast<int>(piece)) == 1);
    written += static_cast<std::size_t>(length);
    done += piece;
  }
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG,
                              static_cast<int>(BACKUP_TAG_BYTES), tag.data()) == 1);
  int length = 0;
  // This is where the tag is compared. `plain` is already filled by now but leaves the method only
  // if the comparison succeeds.
  if (EVP_DecryptFinal_ex(context.get(), out + written, &length) != 1) return std::nullopt;
  return plain;
}

// Expects `in` to stand at the first cipher byte and `sealedSize` to count cipher text and tag
// together. Text reaches `out` before the tag is checked, so a caller must discard it when this
// throws; decryptBackupFile empties its file on a BackupError.
void BackupKey::openStream(std::span<const std::uint8_t> iv, std::istream& in,
                           std::uint64_t sealedSize, std::ostream& out) const {
  if (sealedSize < BACKUP_TAG_BYTES) throw BackupError(kWrongPassword);
  const CipherContext context = newContext();
  require(EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                              nullptr) == 1);
  require(EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes_.data(), iv.data()) == 1);
  std::vector<unsigned char> piece(kStreamPiece);
  std::vector<unsigned char> opened(kStreamPiece + BACKUP_TAG_BYTES);
  // The size check above keeps this subtraction from wrapping round to a huge count.
  for (std::uint64_t left = sealedSize - BACKUP_TAG_BYTES; left > 0;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (!in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(size))) {
      // A file that ends early is reported as damaged, like a wrong tag.
      throw BackupError(kWrongPassword);
    }
    int length = 0;
    require(EVP_DecryptUpdate(context.get(), opened.data(), &length, piece.data(),
                              static_cast<int>(size)) == 1);
    out.write(reinterpret_cast<const char*>(opened.data()), length);
    if (!out) throw BackupError(cannotSaveSentence());
    left -= size;
  }
  std::array<unsigned char, BACKUP_TAG_BYTES> tag{};
  if (!in.read(reinterpret_cast<char*>(tag.data()), tag.size())) throw BackupError(kWrongPassword);
  require(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG,
                              static_cast<int>(BACKUP_TAG_BYTES), tag.data()) == 1);
  int length = 0;
  if (EVP_DecryptFinal_ex(context.get(), opened.data(), &length) != 1) {
    throw BackupError(kWrongPassword);
  }
}

// Defined here so that the class declaration needs no OpenSSL types. It keeps the cipher state
// between reads, with one reusable buffer for the sealed bytes.
struct BackupPlainReader::Cipher {
  CipherContext context = newContext();
  std::vector<unsigned char> sealed = std::vector<unsigned char>(kStreamPiece);
};

// Checks the head and prepares the cipher, but cannot tell yet whether the password is right: that
// shows only when read reaches the tag. The derived key is wiped as the constructor ends, as the
// context has taken what it needs.
BackupPlainReader::BackupPlainReader(const std::filesystem::path& file, std::string_view password)
    : in_(file, std::ios::binary), cipher_(std::make_unique<Cipher>()) {
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(file, sizeError);
  std::array<std::uint8_t, BACKUP_MAGIC.size() + BACKUP_SALT_BYTES + BACKUP_IV_BYTES> head{};
  if (!in_ || sizeError || size < BACKUP_MIN_FILE_BYTES ||
      !in_.read(reinterpret_cast<char*>(head.data()), head.size()) ||
      std::memcmp(head.data(), BACKUP_MAGIC.data(), BACKUP_MAGIC.size()) != 0) {
    throw BackupError(NOT_A_BACKUP);
  }
  const auto salt = std::span(head).subspan(BACKUP_MAGIC.size(), BACKUP_SALT_BYTES);
  const auto iv = std::span(head).subspan(BACKUP_MAGIC.size() + BACKUP_SALT_BYTES);
  const BackupKey key = deriveBackupKey(password, salt);
  EVP_CIPHER_CTX* context = cipher_->context.get();
  require(EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
  require(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                              nullptr) == 1);
  require(EVP_DecryptInit_ex(context, nullptr, nullptr, key.bytes_.data(), iv.data()) == 1);
  // What is left is the cipher text alone. BACKUP_MIN_FILE_BYTES must not be less than head plus
  // tag, or this would wrap.
  left_ = size - head.size() - BACKUP_TAG_BYTES;
}

// Defaulted here and not in the class, because deleting the Cipher needs its full definition.
BackupPlainReader::~BackupPlainReader() = default;

// Gives the next piece of text, or 0 once the tag was verified; further calls then stay at 0. With
// 2.5 MiB left and a capacity of 4 MiB, the calls return 1 MiB, 1 MiB, 0.5 MiB and then 0.
// `capacity` must be above 0, since a call with 0 would return 0 before the end.
std::size_t BackupPlainReader::read(char* out, std::size_t capacity) {
  if (verified_) return 0;
  if (left_ == 0) {
    std::array<unsigned char, BACKUP_TAG_BYTES> tag{};
    if (!in_.read(reinterpret_cast<char*>(tag.data()), tag.size())) {
      throw BackupError(kWrongPassword);
    }
    EVP_CIPHER_CTX* context = cipher_->context.get();
    require(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                                tag.data()) == 1);
    int length = 0;
    unsigned char last[BACKUP_TAG_BYTES];
    if (EVP_DecryptFinal_ex(context, last, &length) != 1) throw BackupError(kWrongPassword);
    // Set only after the tag matched, so a 0 from here tells the caller that all text given out
    // before was genuine.
    verified_ = true;
    return 0;
  }
  // GCM gives out as many bytes as it takes in.
  const auto size =
      static_cast<std::size_t>(std::min<std::uint64_t>({left_, capacity, cipher_->sealed.size()}));
  if (!in_.read(reinterpret_cast<char*>(cipher_->sealed.data()),
                static_cast<std::streamsize>(size))) {
    throw BackupError(kWrongPassword);
  }
  int length = 0;
  require(EVP_DecryptUpdate(cipher_->context.get(), reinterpret_cast<unsigned char*>(out), &length,
                            cipher_->sealed.data(), static_cast<int>(size)) == 1);
  left_ -= size;
  return static_cast<std::size_t>(length);
}

// Reads and drops whatever is left, so that the tag is checked even when the consumer stopped
// before the end. Throws as read does if the check fails, and does nothing more if the end was
// already reached.
void BackupPlainReader::finish() {
  std::vector<char> rest(kStreamPiece);
  while (read(rest.data(), rest.size()) > 0) {
  }
}

// Runs the streamed path with a single sink call for the whole JSON, so both ways share one file
// layout and one password rule. The complete file is held in memory.
Bytes encryptBackup(const BackupDocument& doc, std::string_view password) {
  std::ostringstream out;
  encryptBackupStream(
      password, [&doc](const PlainSink& sink) { sink(util::toJson(doc)); }, out);
  const std::string file = std::move(out).str();
  return Bytes(file.begin(), file.end());
}

void encryptBackupStream(std::string_view password, const PlainWriter& write, std::ostream& out) {
  // Checked before the first byte is written. The length counts UTF-16 units, so an emoji outside
  // the basic plane counts as two.
  if (util::utf16Length(password) < MIN_BACKUP_PASSWORD_UNITS)
    throw BackupError(SHORT_BACKUP_PASSWORD);
  // Both are drawn anew for each backup: the same password then gives a different key each time,
  // and no pair of key and IV is used again.
  const Bytes salt = util::randomBytes(BACKUP_SALT_BYTES);
  const Bytes iv = util::randomBytes(BACKUP_IV_BYTES);
  const BackupKey key = deriveBackupKey(password, salt);
  out.write(BACKUP_MAGIC.data(), static_cast<std::streamsize>(BACKUP_MAGIC.size()));
  out.write(reinterpret_cast<const char*>(salt.data()), static_cast<std::streamsize>(salt.size()));
  out.write(reinterpret_cast<const char*>(iv.data()), static_cast<std::streamsize>(iv.size()));
  // One check covers the three writes, because a failed stream stays failed.
  if (!out) throw BackupError(cannotSaveSentence());
  key.sealStream(iv, write, out);
}

// Opens a backup held in memory. The size and magic come first, so the slow key derivation is not
// spent on a file of another kind, and the content is parsed only after the tag matched.
BackupDocument decryptBackup(std::span<const std::uint8_t> file, std::string_view password) {
  if (file.size() < BACKUP_MIN_FILE_BYTES ||
      std::memcmp(file.data(), BACKUP_MAGIC.data(), BACKUP_MAGIC.size()) != 0) {
    throw BackupError(NOT_A_BACKUP);
  }
  const auto salt = file.subspan(BACKUP_MAGIC.size(), BACKUP_SALT_BYTES);
  const auto iv = file.subspan(BACKUP_MAGIC.size() + BACKUP_SALT_BYTES, BACKUP_IV_BYTES);
  const auto sealed = file.subspan(BACKUP_MAGIC.size() + BACKUP_SALT_BYTES + BACKUP_IV_BYTES);

  std::optional<std::string> plain = deriveBackupKey(password, salt).open(iv, sealed);
  if (!plain) throw BackupError(kWrongPassword);
  std::optional<Json> doc = util::parseJson(util::wellFormedUtf8(*plain), kBackupJsonDepth);
  // Not a BackupError: the tag has matched, so neither the password nor damage to the file
  // explains this.
  if (!doc) throw std::runtime_error("The backup's content is not valid JSON.");
  validateBackupDocument(*doc);
  return std::move(*doc);
}

// Decrypts to the file `plain` without holding the whole text in memory. The head is checked
// before `plain` is opened, so a file that is no backup leaves an existing `plain` untouched.
void decryptBackupFile(const std::filesystem::path& file, std::string_view password,
                       const std::filesystem::path& plain) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BackupError(NOT_A_BACKUP);
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(file, sizeError);
  std::array<std::uint8_t, BACKUP_MAGIC.size() + BACKUP_SALT_BYTES + BACKUP_IV_BYTES> head{};
  if (sizeError || size < BACKUP_MIN_FILE_BYTES ||
      !in.read(reinterpret_cast<char*>(head.data()), head.size()) ||
      std::memcmp(head.data(), BACKUP_MAGIC.data(), BACKUP_MAGIC.size()) != 0) {
    throw BackupError(NOT_A_BACKUP);
  }
  const auto salt = std::span(head).subspan(BACKUP_MAGIC.size(), BACKUP_SALT_BYTES);
  const auto iv = std::span(head).subspan(BACKUP_MAGIC.size() + BACKUP_SALT_BYTES);
  const BackupKey key = deriveBackupKey(password, salt);

  std::ofstream out(plain, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(kCipherFailed);
  // Closes first, so that no buffered text is written after the file was emptied. The error code
  // of the resize is ignored, so the caller still gets the sentence for the real failure.
  const auto fail = [&](const char* sentence) {
    out.close();
    std::filesystem::resize_file(plain, 0, sizeError);
    throw BackupError(sentence);
  };
  try {
    // The stream already stands behind the head, so the size passed on covers cipher text and tag.
    key.openStream(iv, in, size - head.size(), out);
  } catch (const BackupError& error) {
    fail(error.what());
  }
  // Brings out write errors that are still hidden in the buffer; the destructor would swallow them
  // and a cut file would pass for a complete one.
  out.flush();
  if (!out) fail(kCipherFailed);
}

}  // namespace velmora::backup
