#include "core/util/utf16.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace velmora::util {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct CodePoint {
  char32_t value;
  std::size_t bytes;
};

// One step of the WHATWG UTF-8 decoder: a bad sequence is one U+FFFD covering its maximal
// subpart, and the byte that broke it starts the next step.
CodePoint decodeAt(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(s[pos]);
  if (lead < 0x80) return {lead, 1};
  int needed = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;  // no encoded surrogates
    needed = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    value = lead & 0x07;
  } else {
    return {kReplacement, 1};
  }
  std::size_t next = pos + 1;
  for (int i = 0; i < needed; ++i, ++next) {
    if (next >= s.size()) return {kReplacement, next - pos};
    const auto byte = static_cast<std::uint8_t>(s[next]);
    if (byte < lower || byte > upper) return {kReplacement, next - pos};
    lower = 0x80;
    upper = 0xBF;
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, next - pos};
}

std::size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

char16_t firstUnit(char32_t cp) {
  return static_cast<char16_t>(cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp);
}

char16_t secondUnit(char32_t cp) {
  return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

bool isWebSpace(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Every character of these patterns is ASCII, so bytes and code units count alike.
template <typename Allowed>
bool matchesAll(std::string_view s, std::size_t minLength, std::size_t maxLength, Allowed allowed) {
  if (s.size() < minLength || s.size() > maxLength) return false;
  for (const char c : s) {
    if (!allowed(c)) return false;
  }
  return true;
}

// Whether the sequence decodeAt read after `lead` is malformed: a real U+FFFD is three bytes,
// so a shorter step to it marks a bad sequence.
bool isMalformed(std::uint8_t lead, const CodePoint& cp) {
  return cp.value == kReplacement && (lead != 0xEF || cp.bytes != 3);
}

}  // namespace

// Eight bytes of ASCII are passed over at once.
bool isWellFormedUtf8(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  for (std::size_t pos = 0; pos < text.size();) {
    if (pos + sizeof(std::uint64_t) <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & kHigh) == 0) {
        pos += sizeof word;
        continue;
      }
    }
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    const CodePoint cp = decodeAt(text, pos);
    if (isMalformed(lead, cp)) return false;
    pos += cp.bytes;
  }
  return true;
}

std::string wellFormedUtf8(std::string_view bytes) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto lead = static_cast<std::uint8_t>(bytes[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    const CodePoint cp = decodeAt(bytes, pos);
    if (isMalformed(lead, cp)) {
      if (out.empty()) out.reserve(bytes.size() + 16);
      out.append(bytes.substr(copied, pos - copied));
      out += "\xEF\xBF\xBD";
      copied = pos + cp.bytes;
    }
    pos += cp.bytes;
  }
  if (copied == 0) return std::string(bytes);
  out.append(bytes.substr(copied));
  return out;
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = decodeAt(utf8, pos);
    units += unitsOf(cp.value);
    pos += cp.bytes;
  }
  return units;
}

std::string cutUtf16(std::string_view utf8, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const CodePoint cp = decodeAt(utf8, pos);
    if (units + unitsOf(cp.value) > maxUnits) break;
    units += unitsOf(cp.value);
    pos += cp.bytes;
  }
  return std::string(utf8.substr(0, pos));
}

std::string webTrim(std::string_view utf8) {
  std::size_t start = std::string_view::npos;
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = decodeAt(utf8, pos);
    if (!isWebSpace(cp.value)) {
      if (start == std::string_view::npos) start = pos;
      end = pos + cp.bytes;
    }
    pos += cp.bytes;
  }
  if (start == std::string_view::npos) return {};
  return std::string(utf8.substr(start, end - start));
}

std::string webLower(std::string_view utf8) {
  if (std::ranges::all_of(utf8, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return asciiLower(utf8);
  }
  const std::string text = wellFormedUtf8(utf8);
  auto units = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale: no Turkish or Lithuanian rules, Final_Sigma as the page applies it.
  units.toLower(icu::Locale::getRoot());
  std::string out;
  units.toUTF8String(out);
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

int compareUtf16(std::string_view a, std::string_view b) {
  // Up to the first differing byte both decode alike, and a bad sequence never swallows an ASCII
  // byte; so when the bytes that differ (or the one after the shorter text) are ASCII, they
  // decide alone.
  const std::size_t common = std::min(a.size(), b.size());
  const auto differ =
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
  const auto at = static_cast<std::size_t>(differ.first - a.begin());
  const auto isAscii = [](std::string_view s, std::size_t pos) {
    return pos >= s.size() || static_cast<std::uint8_t>(s[pos]) < 0x80;
  };
  if (isAscii(a, at) && isAscii(b, at)) {
    if (at == a.size()) return at == b.size() ? 0 : -1;
    if (at == b.size()) return 1;
    return static_cast<std::uint8_t>(a[at]) < static_cast<std::uint8_t>(b[at]) ? -1 : 1;
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const CodePoint ca = decodeAt(a, i);
    const CodePoint cb = decodeAt(b, j);
    i += ca.bytes;
    j += cb.bytes;
    if (ca.value == cb.value) continue;
    // Decoded values are never surrogates, so the two unit sequences differ within the first
    // unit, or both are pairs with the same high half.
    char16_t ua = firstUnit(ca.value);
    char16_t ub = firstUnit(cb.value);
    if (ua == ub) {
      ua = secondUnit(ca.value);
      ub = secondUnit(cb.value);
    }
    return ua < ub ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool isRecordId(std::string_view s) {
  return matchesAll(s, 1, 100, [](char c) {
    return isAsciiAlnum(c) || c == '_' || c == ':' || c == '.' || c == '-';
  });
}

bool isUserId(std::string_view s) {
  return matchesAll(s, 3, 40, [](char c) {
    return isAsciiAlnum(c) || c == '.' || c == '_' || c == '@' || c == '-';
  });
}

}  // namespace velmora::util
