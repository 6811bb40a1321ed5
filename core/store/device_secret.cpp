/*
 * Seals text with AES-256-GCM under a key kept in the data folder, and opens it again. Both
 * directions get the key from deviceKey, which tries its cache, then the file, and makes a new key
 * only for sealing. Opening checks the object's shape and lengths before asking for the key, and
 * returns text only once the tag has matched. A mutex makes threads agree on one key; linking the
 * finished file into place does the same between processes.
 */
#include "core/store/device_secret.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/store/data_folder.hpp"
#include "core/store/record_store.hpp"
#include "core/store/set_aside.hpp"
#include "core/util/base64.hpp"
#include "core/util/random.hpp"

namespace velmora::store {
namespace {

constexpr std::size_t kKeyBytes = 32;
// This is OpenSSL's default IV length for GCM, so no call below sets it; another length would need
// one.
constexpr std::size_t kIvBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr const char* kKeyFileName = "device.key";
// Binds every sealed value to this use of the key.
constexpr std::string_view kPurpose = "velmora-device-secret-1";
constexpr const char* kKeyUnusable = "This device's key file could not be made or read.";
constexpr const char* kSealFailed = "A secret could not be sealed on this device.";

using Key = std::array<std::uint8_t, kKeyBytes>;

// Copying is disabled so that no second, unwiped copy arises from this type. OPENSSL_cleanse is
// used because a plain memset just before destruction may be optimised away.
struct WipedKey {
  Key bytes{};
  WipedKey() = default;
  WipedKey(const WipedKey&) = delete;
  WipedKey& operator=(const WipedKey&) = delete;
  ~WipedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    // A failed open is held as a negative number and not closed.
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// One write may take only part of the data: of 32 bytes, 20 may go first and 12 on the next round.
// An interrupted call is repeated; a result of 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Nothing when the file is not there; throws when it is there but unusable.
std::optional<Key> readKeyFile(const std::filesystem::path& path) {
  // With O_NOFOLLOW a symbolic link under this name fails to open with an error other than ENOENT,
  // so it counts as unusable, not as missing.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw StoreError(kKeyUnusable);
  }
  Key key{};
  std::size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // A folder can be opened read-only but not read, so it ends here with got at 0 and is refused
    // below.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The file must end right after the key: this extra read has to return 0, so a 33-byte file is
  // refused like a 31-byte one.
  std::uint8_t extra = 0;
  if (got != key.size() || ::read(fd.get(), &extra, 1) != 0) throw StoreError(kKeyUnusable);
  return key;
}

// The key is written whole into a private temporary file and then linked under its name, so a
// second process never reads a half-written key; the link fails if another one won the race.
Key makeKeyFile(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> fresh = util::randomBytes(kKeyBytes);
  const std::filesystem::path temporary =
      path.parent_path() / (std::string(kKeyFileName) + "." + util::randomId("new") + ".tmp");
  {
    const FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) throw StoreError(kKeyUnusable);
    // The bytes are flushed to disk before the link gives them their final name, so a crash should
    // not leave that name on an incomplete key.
    if (!writeAll(fd.get(), fresh.data(), fresh.size()) || ::fsync(fd.get()) != 0) {
      ::unlink(temporary.c_str());
      throw StoreError(kKeyUnusable);
    }
  }
  const int linked = ::link(temporary.c_str(), path.c_str());
  // Saved at once, because the unlink below may overwrite errno.
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (linked != 0) {
    if (linkError != EEXIST) throw StoreError(kKeyUnusable);
    // Another process linked its key first, so that one is used and the fresh one dropped;
    // otherwise the two would seal with different keys.
    if (auto existing = readKeyFile(path)) return *existing;
    throw StoreError(kKeyUnusable);
  }
  Key key{};
  std::copy(fresh.begin(), fresh.end(), key.begin());
  return key;
}

std::mutex keyMutex;

// Keys by data folder: tests and restarts switch folders within one process.
std::map<std::filesystem::path, std::shared_ptr<const WipedKey>>& keyCache() {
  static std::map<std::filesystem::path, std::shared_ptr<const WipedKey>> cache;
  return cache;
}

// With create false, a missing key gives null and an unusable file throws, since a new key could
// not open anything sealed earlier.
std::shared_ptr<const WipedKey> deviceKey(bool create) {
  const std::filesystem::path path = dataFolder() / kKeyFileName;
  // Held through reading and making the file, so two threads cannot both find no key and create
  // one.
  std::lock_guard lock(keyMutex);
  auto& cache = keyCache();
  if (const auto found = cache.find(path); found != cache.end()) return found->second;
  std::optional<Key> key;
  try {
    key = readKeyFile(path);
  } catch (const StoreError&) {
    if (!create) throw;
    // An empty file, one of the wrong size or a folder holds no key that any secret could still
    // be opened with: it is kept aside and a new key takes its place.
    setAside(path, "damaged");
  }
  // The absence is not cached, so a later seal can still make the key.
  if (!key && !create) return nullptr;
  if (!key) key = makeKeyFile(path);
  // Callers share this copy and may use it after the lock is released. It is wiped when its last
  // owner goes; the local copy is wiped below.
  auto held = std::make_shared<WipedKey>();
  held->bytes = *key;
  OPENSSL_cleanse(key->data(), key->size());
  cache.emplace(path, held);
  return held;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Passed to GCM as additional authenticated data: neither encrypted nor stored, but covered by the
// tag. Changing the text makes all values sealed before fail to open.
const auto* purposeBytes() { return reinterpret_cast<const unsigned char*>(kPurpose.data()); }

}  // namespace

Json sealForDevice(std::string_view plain) {
  const auto key = deviceKey(true);
  // A new IV for each call, because GCM loses its protection when one key and IV pair is used for
  // two texts.
  const std::vector<std::uint8_t> iv = util::randomBytes(kIvBytes);
  // The EVP calls take lengths as int.
  if (plain.size() > static_cast<std::size_t>(INT32_MAX)) throw StoreError(kSealFailed);
  // GCM ciphertext is as long as its text, and the tag follows it: 5 bytes of text give 21, with
  // the tag at offset 5.
  std::vector<std::uint8_t> out(plain.size() + kTagBytes);
  const CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  int tail = 0;
  // The order is fixed: purpose before text, and the tag can be fetched only after the final call.
  // The chain stops at the first failure.
  const bool ok = context &&
                  EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->bytes.data(),
                                     iv.data()) == 1 &&
                  EVP_EncryptUpdate(context.get(), nullptr, &length, purposeBytes(),
                                    static_cast<int>(kPurpose.size())) == 1 &&
                  EVP_EncryptUpdate(context.get(), out.data(), &length,
                                    reinterpret_cast<const unsigned char*>(plain.data()),
                                    static_cast<int>(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(context.get(), out.data() + length, &tail) == 1 &&
                  EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG,
                                      static_cast<int>(kTagBytes), out.data() + plain.size()) == 1;
  if (!ok) throw StoreError(kSealFailed);
  Json sealed = Json::object();
  // openOnDevice demands exactly these three members and this number, so a change here must be
  // matched there.
  sealed["sealed"] = 1;
  sealed["iv"] = util::base64Encode(iv);
  sealed["data"] = util::base64Encode(out);
  OPENSSL_cleanse(out.data(), out.size());
  return sealed;
}

std::optional<std::string> openOnDevice(const Json& sealed) {
  if (!sealed.is_object() || sealed.size() != 3 || sealed.value("sealed", Json()) != 1) {
    return std::nullopt;
  }
  const auto ivText = sealed.find("iv");
  const auto dataText = sealed.find("data");
  if (ivText == sealed.end() || dataText == sealed.end() || !ivText->is_string() ||
      !dataText->is_string()) {
    return std::nullopt;
  }
  const auto iv = util::base64ToBytes(ivText->get_ref<const std::string&>());
  auto data = util::base64ToBytes(dataText->get_ref<const std::string&>());
  // Fewer bytes than a tag would make the subtraction below wrap round. Exactly 16 is valid and
  // opens as an empty secret.
  if (!iv || iv->size() != kIvBytes || !data || data->size() < kTagBytes ||
      data->size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  const auto key = deviceKey(false);
  if (!key) return std::nullopt;
  const std::size_t cipherBytes = data->size() - kTagBytes;
  std::string plain(cipherBytes, '\0');
  const CipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  int tail = 0;
  const bool ok =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->bytes.data(),
                         iv->data()) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, purposeBytes(),
                        static_cast<int>(kPurpose.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                        data->data(), static_cast<int>(cipherBytes)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                          data->data() + cipherBytes) == 1 &&
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + length,
                          &tail) == 1;
  // Decryption writes text before the tag is checked in the final call, so on failure the buffer
  // may hold unverified bytes and is wiped.
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

}  // namespace velmora::store
