#include "core/backend/request_target.hpp"

#include <cstdint>

#include "core/util/percent.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backend {
namespace {

bool isAsciiTabOrNewline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// What the URL parser keeps of the input: no leading or trailing C0 control or
// space, and no tab or newline anywhere.
std::string cleanInput(std::string_view input) {
  const auto isC0OrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t start = 0;
  std::size_t end = input.size();
  while (start < end && isC0OrSpace(input[start])) ++start;
  while (end > start && isC0OrSpace(input[end - 1])) --end;
  std::string out;
  out.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    if (!isAsciiTabOrNewline(input[i])) out += input[i];
  }
  return out;
}

bool inPathPercentEncodeSet(unsigned char c) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (c) {
    case ' ':
    case '"':
    case '#':
    case '<':
    case '>':
    case '?':
    case '`':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

void appendPercentEncoded(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

bool equalsAsciiCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

bool isSingleDot(std::string_view s) { return s == "." || equalsAsciiCaseless(s, "%2e"); }

bool isDoubleDot(std::string_view s) {
  return s == ".." || equalsAsciiCaseless(s, ".%2e") || equalsAsciiCaseless(s, "%2e.") ||
         equalsAsciiCaseless(s, "%2e%2e");
}

// The path state of the URL parser for an http URL; `path` is what follows the
// leading slash. A backslash separates segments like a slash.
std::vector<std::string> parsePathSegments(std::string_view path) {
  std::vector<std::string> segments;
  std::string buffer;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const bool atEnd = i == path.size();
    const bool slash = !atEnd && (path[i] == '/' || path[i] == '\\');
    if (atEnd || slash) {
      if (isDoubleDot(buffer)) {
        if (!segments.empty()) segments.pop_back();
        if (!slash) segments.emplace_back();
      } else if (isSingleDot(buffer)) {
        if (!slash) segments.emplace_back();
      } else {
        segments.push_back(buffer);
      }
      buffer.clear();
      continue;
    }
    const auto c = static_cast<unsigned char>(path[i]);
    if (inPathPercentEncodeSet(c)) {
      appendPercentEncoded(buffer, c);
    } else {
      buffer += static_cast<char>(c);
    }
  }
  return segments;
}

// '+' is a space, then percent escapes are bytes; anything else stays as written.
std::string decodeFormComponent(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  return util::wellFormedUtf8(util::percentDecodeBytes(spaced));
}

}  // namespace

api::QueryParams parseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view sequence = query.substr(start, end - start);
    if (!sequence.empty()) {
      const std::size_t eq = sequence.find('=');
      const std::string_view name = sequence.substr(0, eq);
      const std::string_view value =
          eq == std::string_view::npos ? std::string_view{} : sequence.substr(eq + 1);
      entries.emplace_back(decodeFormComponent(name), decodeFormComponent(value));
    }
    start = end + 1;
  }
  return api::QueryParams(std::move(entries));
}

// The transports pass origin-form targets, so the target is always read as a
// path of the base: a leading "//" names no host, and repeated slashes only
// make empty segments.
RequestTarget parseRequestTarget(std::string_view target) {
  const std::string input = cleanInput(target);
  std::string_view rest = input;
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    rest = rest.substr(0, hash);
  }
  std::string_view query;
  bool hasQuery = false;
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark + 1);
    rest = rest.substr(0, mark);
    hasQuery = true;
  }
  if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);

  RequestTarget out;
  for (auto& segment : parsePathSegments(rest)) {
    if (!segment.empty()) out.pieces.push_back(std::move(segment));
  }
  if (hasQuery) out.query = parseQuery(query);
  return out;
}

}  // namespace velmora::backend
