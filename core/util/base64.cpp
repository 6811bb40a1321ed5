/*
 * Turns bytes into base64 text and back, in the standard and the URL-safe alphabet. The URL form
 * is made from the standard text by swapping two characters and dropping the padding. Both
 * decoders end in decodeDigits and differ in what they strip first, in their table and in whether
 * leftover bits must be zero.
 */
#include "core/util/base64.hpp"

#include <algorithm>
#include <array>

#include <openssl/evp.h>

namespace velmora::util {
namespace {

constexpr std::uint8_t kNotADigit = 0xFF;
using Table = std::array<std::uint8_t, 256>;

constexpr Table makeTable(char plus, char slash) {
  Table table{};
  table.fill(kNotADigit);
  const std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    table[static_cast<unsigned char>(letters[i])] = static_cast<std::uint8_t>(i);
  }
  table[static_cast<unsigned char>(plus)] = 62;
  table[static_cast<unsigned char>(slash)] = 63;
  return table;
}

constexpr Table kStandard = makeTable('+', '/');
constexpr Table kUrl = makeTable('-', '_');

// Decodes unpadded base64 digits. With `canonical`, bits left over in the last digit must be
// zero, so that each byte string has exactly one text.
std::optional<std::vector<std::uint8_t>> decodeDigits(std::string_view digits, const Table& table,
                                                      bool canonical) {
  // A digit carries 6 bits, so one digit beyond the groups of four cannot fill a byte; two give
  // one byte, three give two.
  if (digits.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(digits.size() / 4 * 3 + 2);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : digits) {
    const std::uint8_t value = table[static_cast<unsigned char>(c)];
    if (value == kNotADigit) return std::nullopt;
    buffer = (buffer << 6) | value;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  // "TQ" and "TR" both decode to the byte 77, but "TR" leaves a 1 in the buffer and is refused
  // when canonical.
  if (canonical && buffer != 0) return std::nullopt;
  return out;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  // EVP_EncodeBlock takes an int length; whole groups of three keep the chunks joinable.
  constexpr std::size_t kChunk = std::size_t{3} << 20;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  const std::size_t length = (bytes.size() + 2) / 3 * 4;
  std::string out(length + 1, '\0');  // room for the terminator EVP_EncodeBlock writes
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t chunk = std::min(kChunk, bytes.size() - done);
    // The returned length leaves out the terminator, so the next chunk overwrites it.
    target += EVP_EncodeBlock(target, bytes.data() + done, static_cast<int>(chunk));
    done += chunk;
  }
  out.resize(length);
  return out;
}

std::optional<std::vector<std::uint8_t>> base64ToBytes(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ') digits += c;
  }
  // Padding comes off only when it completes a group: "TQ==" becomes "TQ", while "TQ=" keeps its
  // "=" and fails as a non-digit.
  if (digits.size() % 4 == 0) {
    for (int i = 0; i < 2 && !digits.empty() && digits.back() == '='; ++i) digits.pop_back();
  }
  return decodeDigits(digits, kStandard, /*canonical=*/false);
}

std::string base64UrlEncode(std::span<const std::uint8_t> bytes) {
  std::string out = base64Encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64UrlDecode(std::string_view text) {
  return decodeDigits(text, kUrl, /*canonical=*/true);
}

}  // namespace velmora::util
