/*
 * Checks the raw text of an HTTP/1.x request head and works out from it how the body is to be
 * fetched. requestHeadProblem walks the CRLF-ended lines, applies the small character tests above
 * it and refuses the head at the first rule broken. bodyBytesWithHead and expectsContinue make
 * passes of their own without checking the head's form, so they also give an answer for text not
 * yet checked. Nothing is kept between calls.
 */
#include "server/request_head.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/util/utf16.hpp"

namespace velmora::server {
namespace {

bool isTokenChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= '0' && u <= '9') return true;
  // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61. The neighbours stay
  // outside the range: '@' gives 0x60 and '[' gives 0x7B.
  if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// Visible characters, spaces, tabs and bytes above 0x7F; no other control character.
bool isFieldValue(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
  });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isRequestLine(std::string_view line) {
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters between
  // them. Any further space lands inside the target, where the visibility test refuses it.
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return false;
  const auto method = line.substr(0, first);
  const auto target = line.substr(first + 1, last - first - 1);
  const auto version = line.substr(last + 1);
  const bool visible = !target.empty() && std::all_of(target.begin(), target.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F;
  });
  return isToken(method) && visible && (version == "HTTP/1.1" || version == "HTTP/1.0");
}

}  // namespace

std::optional<int> requestHeadProblem(std::string_view head) {
  constexpr int kBad = 400;
  if (!head.ends_with("\r\n\r\n")) return kBad;
  // The last header line keeps its CRLF, so what remains ends in CRLF on each pass and the find
  // below cannot miss.
  head.remove_suffix(2);  // the empty line

  std::optional<std::string> contentLength;
  bool chunked = false;
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const auto line = head.substr(0, end);
    head.remove_prefix(end + 2);
    // A bare CR or LF would end a line for some readers and not for others.
    if (line.find_first_of("\r\n") != std::string_view::npos) return kBad;
    if (first) {
      if (!isRequestLine(line)) return kBad;
      first = false;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return kBad;
    const auto name = line.substr(0, colon);  // no space may stand before the colon
    const auto value = trimmed(line.substr(colon + 1));
    if (!isToken(name) || !isFieldValue(value)) return kBad;

    if (util::equalsIgnoreAsciiCase(name, "Content-Length")) {
      if (value.empty() ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return kBad;
      }
      // Repeats must agree as text: "5" twice passes, "5" and "05" does not.
      if (contentLength && *contentLength != value) return kBad;
      contentLength = std::string(value);
    } else if (util::equalsIgnoreAsciiCase(name, "Transfer-Encoding")) {
      if (!util::equalsIgnoreAsciiCase(value, "chunked")) return kBad;
      chunked = true;
    }
  }
  if (first) return kBad;
  if (chunked && contentLength) return kBad;  // two lengths for one body
  return std::nullopt;
}

std::size_t bodyBytesWithHead(std::string_view head, std::size_t limit) {
  std::size_t length = 0;
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    if (end == std::string_view::npos) break;
    const auto line = head.substr(0, end);
    head.remove_prefix(end + 2);
    const auto colon = line.find(':');
    if (first || colon == std::string_view::npos) {
      first = false;
      continue;
    }
    const auto name = line.substr(0, colon);
    const auto value = trimmed(line.substr(colon + 1));
    if (util::equalsIgnoreAsciiCase(name, "Transfer-Encoding")) return 0;
    if (!util::equalsIgnoreAsciiCase(name, "Content-Length")) continue;
    // At most twelve digits keeps stoull within range, so it cannot throw; a longer value, even a
    // zero-padded one, counts as 0.
    if (value.empty() || value.size() > 12 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 0;
    }
    length = std::stoull(std::string(value));
  }
  return length <= limit ? length : 0;
}

bool expectsContinue(std::string_view head) {
  constexpr std::string_view kName = "\r\nExpect:";
  // Matching from the CRLF onwards ties the name to the start of a line, so the same word inside a
  // value does not count. Adding to `at` instead of subtracting from the size avoids wrap-around
  // when the head is shorter than the name.
  for (std::size_t at = 0; at + kName.size() <= head.size(); ++at) {
    if (util::equalsIgnoreAsciiCase(head.substr(at, kName.size()), kName)) return true;
  }
  return false;
}

}  // namespace velmora::server
