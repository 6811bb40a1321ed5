#include "core/util/json.hpp"

#include <cmath>
#include <cstdint>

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

void append(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        append(out, member);
      }
      out += '}';
      break;
    }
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

}  // namespace

std::optional<Json> parseJson(std::string_view text) { return parseJson(text, kMaxJsonDepth); }

std::optional<Json> parseJson(std::string_view text, int maxDepth) {
  // JSON.parse refuses a byte order mark, which nlohmann would skip.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  std::string fixed;
  if (!prepare(text, maxDepth, fixed)) return std::nullopt;
  const std::string_view input = fixed.empty() ? text : std::string_view(fixed);
  Json parsed = Json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::string toJson(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace velmora::util
