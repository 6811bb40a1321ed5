#include "core/util/json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <double-conversion/double-conversion.h>

#include "core/util/percent.hpp"

namespace velmora::util {
namespace {

// The code unit of a "\uXXXX" escape starting at pos, or -1 when there is none.
int escapedUnit(std::string_view text, std::size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// nlohmann refuses lone surrogate escapes and has no depth limit, so one pass over the text
// caps the nesting and rewrites each lone surrogate as \ufffd (same length, so in place).
// Answers false when the text nests too deep; `fixed` is filled only when a rewrite was needed.
bool prepare(std::string_view text, int maxDepth, std::string& fixed) {
  int depth = 0;
  bool inString = false;
  std::size_t i = 0;
  const auto replaceAt = [&](std::size_t pos) {
    if (fixed.empty()) fixed.assign(text);
    fixed.replace(pos + 2, 4, "fffd");
  };
  while (i < text.size()) {
    const char c = text[i];
    if (!inString) {
      if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        if (++depth > maxDepth) return false;
      } else if (c == ']' || c == '}') {
        --depth;
      }
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      ++i;
    } else if (c != '\\') {
      ++i;
    } else {
      const int unit = escapedUnit(text, i);
      if (unit < 0) {
        i += 2;  // any other escape, "\\" included, is two characters
      } else if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, i + 6))) {
        i += 12;
      } else {
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) replaceAt(i);
        i += 6;
      }
    }
  }
  return true;
}

void appendString(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, runStart, i - runStart);
    runStart = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(s, runStart, std::string::npos);
  out += '"';
}

void appendNumber(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buffer[64];
  double_conversion::StringBuilder builder(buffer, sizeof buffer);
  double_conversion::DoubleToStringConverter::EcmaScriptConverter().ToShortest(d, &builder);
  out.append(buffer, static_cast<std::size_t>(builder.position()));
}

// A key the page's objects hold as an array index: the canonical decimal form of a whole number
// below 2^32 - 1. JSON.stringify writes those keys first, in ascending order.
std::optional<std::uint32_t> arrayIndexOf(std::string_view key) {
  if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value >= 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

void append(std::string& out, const Json& value);

void appendMember(std::string& out, bool& first, const std::string& key, const Json& member) {
  if (!first) out += ',';
  first = false;
  appendString(out, key);
  out += ':';
  append(out, member);
}

void appendObject(std::string& out, const Json& value) {
  std::vector<std::pair<std::uint32_t, Json::const_iterator>> indexed;
  for (auto it = value.cbegin(); it != value.cend(); ++it) {
    if (const auto index = arrayIndexOf(it.key())) indexed.emplace_back(*index, it);
  }
  std::ranges::sort(indexed, {}, &std::pair<std::uint32_t, Json::const_iterator>::first);
  out += '{';
  bool first = true;
  for (const auto& [index, it] : indexed) appendMember(out, first, it.key(), it.value());
  for (auto it = value.cbegin(); it != value.cend(); ++it) {
    if (indexed.empty() || !arrayIndexOf(it.key())) appendMember(out, first, it.key(), it.value());
  }
  out += '}';
}

void append(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      appendObject(out, value);
      break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        append(out, element);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      appendString(out, value.get_ref<const std::string&>());
      break;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    // A page holds every number as a double, so big integers print as that double would.
    case Json::value_t::number_integer:
      appendNumber(out, static_cast<double>(value.get<std::int64_t>()));
      break;
    case Json::value_t::number_unsigned:
      appendNumber(out, static_cast<double>(value.get<std::uint64_t>()));
      break;
    case Json::value_t::number_float:
      appendNumber(out, value.get<double>());
      break;
    // Binary and discarded values never come from parsed text; null is the safe reading.
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
      out += "null";
      break;
  }
}

// The text with every number too large for a double written as null, which is what the page
// keeps of it (JSON.parse reads Infinity, JSON.stringify writes null). nlohmann refuses such
// numbers, so this runs only after a parse failed. Nothing when there was no such number.
std::optional<std::string> overflowsAsNull(std::string_view text) {
  static const double_conversion::StringToDoubleConverter converter(
      double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0, 0.0, "Infinity", "NaN");
  std::string out;
  bool changed = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, text.size());
      out.append(text.substr(start, i - start));
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      out += c;
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() &&
           std::string_view("0123456789+-.eE").find(text[i]) != std::string_view::npos) {
      ++i;
    }
    const std::string_view number = text.substr(start, i - start);
    int used = 0;
    const double value =
        converter.StringToDouble(number.data(), static_cast<int>(number.size()), &used);
    if (std::isinf(value) && used == static_cast<int>(number.size())) {
      out += "null";
      changed = true;
    } else {
      out.append(number);
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) { return parseJson(text, kMaxJsonDepth); }

std::optional<Json> parseJson(std::string_view text, int maxDepth) {
  // JSON.parse refuses a byte order mark, which nlohmann would skip.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  std::string fixed;
  if (!prepare(text, maxDepth, fixed)) return std::nullopt;
  const std::string_view input = fixed.empty() ? text : std::string_view(fixed);
  Json parsed = Json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    const auto retried = overflowsAsNull(input);
    if (!retried) return std::nullopt;
    parsed = Json::parse(*retried, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
  }
  return parsed;
}

std::string toJson(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace velmora::util
