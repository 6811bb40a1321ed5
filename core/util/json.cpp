#include "core/util/json.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include <double-conversion/double-conversion.h>

#include "core/util/percent.hpp"
#include "core/util/utf16.hpp"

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
// caps the nesting and rewrites each lone surrogate as the escape of `replacement`, four hex
// digits (same length, so in place). Answers false when the text nests too deep; `fixed` is
// filled only when a rewrite was needed.
bool prepare(std::string_view text, int maxDepth, std::string& fixed,
             std::string_view replacement = "fffd") {
  int depth = 0;
  bool inString = false;
  std::size_t i = 0;
  const auto replaceAt = [&](std::size_t pos) {
    if (fixed.empty()) fixed.assign(text);
    fixed.replace(pos + 2, 4, replacement);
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

// Whether a text holds a byte a JSON string escapes: a control character, '"' or '\\'. Eight
// bytes are looked at in one go; the last eight overlap the ones before, or a short text is
// padded with a byte that is never escaped.
bool needsEscape(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const auto escapes = [](std::uint64_t word) {
    const auto below = [](std::uint64_t bytes, std::uint64_t byte) {
      return (bytes - kOnes * byte) & ~bytes & kHigh;
    };
    return (below(word, 0x20) | below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1)) !=
           0;
  };
  std::uint64_t word = kOnes * 'a';
  if (text.size() < sizeof word) {
    std::memcpy(&word, text.data(), text.size());
    return escapes(word);
  }
  for (std::size_t i = 0; i + sizeof word < text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (escapes(word)) return true;
  }
  std::memcpy(&word, text.data() + text.size() - sizeof word, sizeof word);
  return escapes(word);
}

void appendString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Most texts need no escape: they are found so a word at a time and copied in one go.
  if (!needsEscape(s)) {
    out += s;
    out += '"';
    return;
  }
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

using Members = Json::object_t;

// The members of one object, found by key in constant time. Small objects are searched in
// place; a hash of the keys is made once an object grows past a handful of members.
class MemberIndex {
 public:
  // The member named `key`, or nullptr.
  Json* find(Members& members, const std::string& key) {
    if (byKey_.empty() && members.size() < kScanLimit) {
      for (auto& [name, value] : members) {
        if (name == key) return &value;
      }
      return nullptr;
    }
    if (byKey_.empty()) {
      std::size_t i = 0;
      for (const auto& member : members) byKey_.emplace(member.first, i++);
    }
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) return nullptr;
    return &(members.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
  }

  // Appends a member that find() did not find.
  Json& append(Members& members, const std::string& key, Json value) {
    // Past ordered_map's own emplace, whose duplicate check walks every earlier member.
    members.Members::Container::emplace_back(key, std::move(value));
    if (!byKey_.empty()) byKey_.emplace(key, members.size() - 1);
    return members.back().second;
  }

 private:
  static constexpr std::size_t kScanLimit = 16;
  std::unordered_map<std::string, std::size_t> byKey_;
};

// Builds the parsed value as nlohmann's own DOM parser would (a duplicate key keeps its first
// place and takes its last value), but in time linear in the text however many members an
// object has.
class LinearBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return add(Json(nullptr)) != nullptr; }
  bool boolean(bool value) { return add(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) { return add(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return add(Json(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t& /*text*/) {
    return add(Json(value)) != nullptr;
  }
  bool string(string_t& value) { return add(Json(std::move(value))) != nullptr; }
  bool binary(binary_t& value) { return add(Json::binary(std::move(value))) != nullptr; }
  bool start_object(std::size_t /*size*/) {
    open_.push_back({add(Json::object()), MemberIndex{}});
    return true;
  }
  bool key(string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t /*size*/) {
    open_.push_back({add(Json::array()), MemberIndex{}});
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    return false;
  }

  Json& result() { return root_; }

 private:
  struct Open {
    Json* value;
    MemberIndex index;
  };

  // Places a new value in the innermost open array or object and answers where it went; it
  // stays there, since only that container grows until the value itself is closed.
  Json* add(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    auto& [parent, index] = open_.back();
    if (parent->is_array()) {
      auto& elements = parent->get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    auto& members = parent->get_ref<Members&>();
    if (Json* existing = index.find(members, key_)) {
      *existing = std::move(value);
      return existing;
    }
    return &index.append(members, key_, std::move(value));
  }

  Json root_;
  std::vector<Open> open_;
  std::string key_;
};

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

std::optional<Json> parsePrepared(std::string_view input) {
  LinearBuilder builder;
  if (Json::sax_parse(input, &builder)) return std::move(builder.result());
  const auto retried = overflowsAsNull(input);
  if (!retried) return std::nullopt;
  LinearBuilder again;
  if (!Json::sax_parse(*retried, &again)) return std::nullopt;
  return std::move(again.result());
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// A private-use character that `text` holds nowhere, as itself or escaped; 0 when it holds them
// all. An escaped backslash before "u" may count a character as held that is not: harmless.
char32_t unusedPrivateUse(std::string_view text) {
  constexpr char32_t kFirst = 0xE000;
  constexpr char32_t kLast = 0xF8FF;
  std::vector<bool> used(kLast - kFirst + 1);
  const auto mark = [&](char32_t cp) {
    if (cp >= kFirst && cp <= kLast) used[cp - kFirst] = true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte == 0xEE || byte == 0xEF) && i + 2 < text.size()) {
      mark(static_cast<char32_t>((byte & 0x0F) << 12 |
                                 (static_cast<std::uint8_t>(text[i + 1]) & 0x3F) << 6 |
                                 (static_cast<std::uint8_t>(text[i + 2]) & 0x3F)));
    } else if (byte == '\\') {
      if (const int unit = escapedUnit(text, i); unit >= 0) mark(static_cast<char32_t>(unit));
    }
  }
  for (char32_t cp = kFirst; cp <= kLast; ++cp) {
    if (!used[cp - kFirst]) return cp;
  }
  return 0;
}

std::string utf8Of(char32_t cp) {
  // Only ever a character of the Basic Multilingual Plane here.
  return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
}

bool replaceAll(std::string& text, std::string_view from, std::string_view to) {
  bool changed = false;
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
    text.replace(pos, from.size(), to);
    pos += to.size();
    changed = true;
  }
  return changed;
}

void unmark(Json& value, std::string_view marker) {
  if (value.is_string()) {
    replaceAll(value.get_ref<std::string&>(), marker, kReplacementUtf8);
  } else if (value.is_array()) {
    for (auto& element : value) unmark(element, marker);
  } else if (value.is_object()) {
    auto& members = value.get_ref<Members&>();
    bool keysMarked = false;
    for (auto& [key, member] : members) {
      unmark(member, marker);
      keysMarked = keysMarked || key.find(marker) != std::string::npos;
    }
    if (!keysMarked) return;
    // Keys that differed only by the marker are now one, and merge as duplicates do.
    Json merged = Json::object();
    auto& into = merged.get_ref<Members&>();
    MemberIndex index;
    for (auto& [key, member] : members) {
      std::string name = key;
      replaceAll(name, marker, kReplacementUtf8);
      if (Json* existing = index.find(into, name)) {
        *existing = std::move(member);
      } else {
        index.append(into, name, std::move(member));
      }
    }
    value = std::move(merged);
  }
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) { return parseJson(text, kMaxJsonDepth); }

std::optional<Json> parseJson(std::string_view text, int maxDepth) {
  // JSON.parse refuses a byte order mark, which nlohmann would skip.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  std::string fixed;
  if (!prepare(text, maxDepth, fixed)) return std::nullopt;
  return parsePrepared(fixed.empty() ? text : std::string_view(fixed));
}

bool hasLoneSurrogate(std::string_view text) {
  if (text.find("\\u") == std::string_view::npos) return false;
  std::string fixed;
  prepare(text, std::numeric_limits<int>::max(), fixed);
  return !fixed.empty();
}

std::optional<MarkedJson> parseJsonMarked(std::string_view text, int maxDepth) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  const char32_t marker = hasLoneSurrogate(text) ? unusedPrivateUse(text) : 0;
  std::string fixed;
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string replacement =
      marker == 0 ? std::string("fffd")
                  : std::string{kHex[(marker >> 12) & 0xF], kHex[(marker >> 8) & 0xF],
                                kHex[(marker >> 4) & 0xF], kHex[marker & 0xF]};
  if (!prepare(text, maxDepth, fixed, replacement)) return std::nullopt;
  auto value = parsePrepared(fixed.empty() ? text : std::string_view(fixed));
  if (!value) return std::nullopt;
  MarkedJson out{std::move(*value), {}};
  // With every private-use character taken, each U+FFFD counts as an escape: at worst a
  // refusal of a text made to hold them all.
  if (!fixed.empty()) out.marker = marker == 0 ? std::string(kReplacementUtf8) : utf8Of(marker);
  return out;
}

std::size_t pageJsonLength(const Json& value, std::string_view marker) {
  const std::string text = toJson(value);
  std::size_t units = utf16Length(text);
  if (marker.empty()) return units;
  // JSON.stringify writes a lone surrogate as its six-character escape.
  for (auto pos = text.find(marker); pos != std::string::npos;
       pos = text.find(marker, pos + marker.size())) {
    units += 5;
  }
  return units;
}

Json withoutMarker(Json value, std::string_view marker) {
  if (!marker.empty() && marker != kReplacementUtf8) unmark(value, marker);
  return value;
}

bool isJson(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return false;
  std::string fixed;
  if (!prepare(text, kMaxJsonDepth, fixed)) return false;
  const std::string_view input = fixed.empty() ? text : std::string_view(fixed);
  if (Json::accept(input)) return true;
  const auto retried = overflowsAsNull(input);
  return retried && Json::accept(*retried);
}

std::string toJson(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) { appendString(out, text); }

void appendJsonNumber(std::string& out, double number) { appendNumber(out, number); }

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

void assignMembers(Json& target, const Json& source) {
  auto& members = target.get_ref<Members&>();
  MemberIndex index;
  for (const auto& [key, value] : source.get_ref<const Members&>()) {
    if (Json* existing = index.find(members, key)) {
      *existing = value;
    } else {
      index.append(members, key, value);
    }
  }
}

const Json* presentMember(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

}  // namespace velmora::util
