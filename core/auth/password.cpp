#include "core/auth/password.hpp"

#include <crypt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "core/util/base64.hpp"
#include "core/util/random.hpp"
#include "core/util/utf16.hpp"

namespace velmora::auth {
namespace {

constexpr std::array<std::string_view, 16> kWeakPasswords{
    "0000",   "1111", "1234", "12345", "123456", "1234567",   "12345678",   "4321",
    "654321", "2222", "9999", "1212",  "0123",   "qwerty123", "letmein123", "welcome123"};

constexpr std::array<std::string_view, 8> kWeakWords{
    "admin", "administrator", "owner", "staff", "salon", "velmora", "password", "passw0rd"};

constexpr std::size_t kBcryptLength = 60;
constexpr std::size_t kSaltBytes = 16;
// bcrypt reads no more than this many bytes of its input.
constexpr std::size_t kBcryptInputBytes = 72;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Byte length of the UTF-8 sequence that starts with `lead` (input is valid UTF-8).
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

bool allSameCharacter(std::string_view text) {
  if (text.empty()) return false;
  const std::size_t width =
      std::min(sequenceLength(static_cast<unsigned char>(text[0])), text.size());
  const std::string_view first = text.substr(0, width);
  if (text.size() % width != 0) return false;
  for (std::size_t at = width; at < text.size(); at += width) {
    if (text.substr(at, width) != first) return false;
  }
  return true;
}

// ^(word)[\W_]?\d*$ where \W and the optional character are one UTF-16 code unit.
bool matchesWeakPattern(std::string_view text) {
  return std::ranges::any_of(kWeakWords, [&](std::string_view word) {
    if (!text.starts_with(word)) return false;
    std::string_view rest = text.substr(word.size());
    if (!rest.empty() && !isAsciiAlnum(rest[0])) {
      const std::size_t width = sequenceLength(static_cast<unsigned char>(rest[0]));
      if (width < 4) rest.remove_prefix(std::min(width, rest.size()));
    }
    return std::ranges::all_of(rest, isAsciiDigit);
  });
}

// libxcrypt's scratch space is large and holds key material: heap it and wipe it.
struct CryptScratch {
  std::unique_ptr<crypt_data> data = std::make_unique<crypt_data>();
  ~CryptScratch() { OPENSSL_cleanse(data.get(), sizeof(crypt_data)); }
};

// What bcrypt is given for a secret. Up to 72 bytes it is the secret itself, so every hash made
// before stays valid; a longer one (non-ASCII text within the 72-character rule, or anything
// typed at sign-in) is first reduced to the base-64 text of its SHA-256, so that no byte of it
// is ignored and no length reaches the library's own limit.
std::string bcryptInput(std::string_view password) {
  if (password.size() <= kBcryptInputBytes) return std::string(password);
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest.data());
  std::string encoded = util::base64Encode(digest);
  OPENSSL_cleanse(digest.data(), digest.size());
  return encoded;
}

// bcrypt of `password` with the salt and cost of `setting`; nothing for a malformed setting.
std::optional<std::string> bcrypt(std::string_view password, const std::string& setting) {
  std::string input = bcryptInput(password);
  CryptScratch scratch;
  const char* out = crypt_rn(input.c_str(), setting.c_str(), scratch.data.get(),
                             static_cast<int>(sizeof(crypt_data)));
  OPENSSL_cleanse(input.data(), input.size());
  if (out == nullptr || out[0] == '*') return std::nullopt;
  return std::string(out);
}

// The cost of a "$2x$NN$..." text, or nothing when it has none.
std::optional<int> costOf(std::string_view hash) {
  if (hash.size() < 7 || hash[0] != '$' || hash[1] != '2' || hash[3] != '$' || hash[6] != '$' ||
      !isAsciiDigit(hash[4]) || !isAsciiDigit(hash[5])) {
    return std::nullopt;
  }
  return (hash[4] - '0') * 10 + (hash[5] - '0');
}

void spendOneComparison(std::string_view password) { (void)bcrypt(password, noAccountHash()); }

}  // namespace

std::optional<std::string> validatePassword(const Json& candidate, std::string_view userId) {
  if (!candidate.is_string()) return "PIN / password must be at least 4 characters.";
  const auto& text = candidate.get_ref<const std::string&>();
  const std::string trimmed = util::webTrim(text);
  if (util::utf16Length(trimmed) < 4) return "PIN / password must be at least 4 characters.";
  // bcrypt would stop reading at this character and ignore the rest.
  if (text.find('\0') != std::string::npos) return "PIN / password cannot contain that character.";
  if (util::utf16Length(text) > MAX_PASSWORD_LENGTH) {
    return "PIN / password must be at most " + std::to_string(MAX_PASSWORD_LENGTH) + " characters.";
  }
  if (text.size() > 8 && std::ranges::all_of(text, isAsciiDigit)) {
    return "A numeric PIN can be at most 8 digits \u2014 use letters for anything longer.";
  }
  if (isWeakPassword(text)) return "That PIN / password is too easy to guess. Choose another.";
  if (!userId.empty() && util::webLower(trimmed) == util::webLower(util::webTrim(userId))) {
    return "PIN / password cannot be the same as the user ID.";
  }
  return std::nullopt;
}

bool isWeakPassword(std::string_view password) {
  const std::string folded = util::webLower(util::webTrim(password));
  if (std::ranges::find(kWeakPasswords, folded) != kWeakPasswords.end()) return true;
  if (matchesWeakPattern(folded)) return true;
  return util::utf16Length(folded) >= 2 && allSameCharacter(folded);
}

std::string hashPassword(std::string_view password) {
  if (password.find('\0') != std::string_view::npos) {
    throw std::invalid_argument("A PIN / password with U+0000 cannot be hashed.");
  }
  const auto salt = util::randomBytes(kSaltBytes);
  std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
  if (crypt_gensalt_rn("$2b$", BCRYPT_COST, reinterpret_cast<const char*>(salt.data()),
                       static_cast<int>(salt.size()), setting.data(),
                       static_cast<int>(setting.size())) == nullptr) {
    throw std::runtime_error("bcrypt could not make a salt.");
  }
  auto hash = bcrypt(password, setting.data());
  if (!hash || hash->size() != kBcryptLength) throw std::runtime_error("bcrypt failed.");
  return *hash;
}

const std::string& noAccountHash() {
  // A hash of a random secret nobody keeps, made with the cost of every new hash.
  static const std::string hash = [] {
    const auto secret = util::randomBytes(kSaltBytes);
    return hashPassword(util::base64Encode(secret));
  }();
  return hash;
}

bool verifyPassword(std::string_view password, const Json& storedHash) {
  const bool looksLikeBcrypt =
      storedHash.is_string() && storedHash.get_ref<const std::string&>().starts_with("$2");
  // New secrets never hold U+0000, and bcrypt would ignore everything after it.
  if (!looksLikeBcrypt || storedHash.get_ref<const std::string&>().size() != kBcryptLength ||
      password.find('\0') != std::string_view::npos) {
    spendOneComparison(password);
    return false;
  }
  const auto& stored = storedHash.get_ref<const std::string&>();
  // A cost this program never writes (a restored file can hold any) could take days per try.
  const auto cost = costOf(stored);
  if (!cost || *cost < MIN_STORED_BCRYPT_COST || *cost > BCRYPT_COST) {
    throw std::runtime_error("A stored PIN / password hash is malformed.");
  }
  const auto computed = bcrypt(password, stored);
  if (!computed) throw std::runtime_error("A stored PIN / password hash is malformed.");
  return computed->size() == stored.size() &&
         CRYPTO_memcmp(computed->data(), stored.data(), stored.size()) == 0;
}

}  // namespace velmora::auth
