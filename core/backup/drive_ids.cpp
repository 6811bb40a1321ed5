/*
 * Makes random hex text, escapes text for use in a URL and checks the form of Drive file ids. No
 * function keeps state, and letters and digits are tested by ASCII range, so the locale has no
 * say.
 */
#include "core/backup/drive_ids.hpp"

#include <algorithm>
#include <cstdint>

#include "core/backup/drive_target.hpp"
#include "core/util/random.hpp"

namespace velmora::backup {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr std::size_t kRandomHexBytes = 24;
constexpr std::size_t kMaxFileIdLength = 200;

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string randomHex() {
  std::string hex;
  hex.reserve(kRandomHexBytes * 2);
  for (const std::uint8_t byte : util::randomBytes(kRandomHexBytes)) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

std::string percentEncodeComponent(std::string_view text) {
  static constexpr std::string_view kKept = "-_.!~*'()";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (isAsciiAlnum(c) || kKept.find(c) != kKept.npos) {
      out += c;
      continue;
    }
    // Through unsigned char first: a negative char would shift to a negative index. The byte 0xE9
    // gives %E9, and a UTF-8 character is escaped byte by byte.
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kUpperHex[byte >> 4];
    out += kUpperHex[byte & 0xF];
  }
  return out;
}

bool isValidDriveFileId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxFileIdLength &&
         std::all_of(id.begin(), id.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '-' || c == '_'; });
}

}  // namespace velmora::backup
