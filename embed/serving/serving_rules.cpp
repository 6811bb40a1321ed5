#include "embed/serving/serving_rules.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "embed/serving/content_type.hpp"

namespace velmora::embed {
namespace {

constexpr std::string_view kStartPage = "/index.html";
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 character at `pos`, or the length of the maximal bad
// subpart (negated) that the web's decoder turns into one U+FFFD.
int utf8Step(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(s[pos]);
  if (lead < 0x80) return 1;
  int needed = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return -1;
  }
  std::size_t next = pos + 1;
  for (int i = 0; i < needed; ++i, ++next) {
    if (next >= s.size()) return -static_cast<int>(next - pos);
    const auto byte = static_cast<std::uint8_t>(s[next]);
    if (byte < lower || byte > upper) return -static_cast<int>(next - pos);
    lower = 0x80;
    upper = 0xBF;
  }
  return static_cast<int>(next - pos);
}

std::string wellFormedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const int step = utf8Step(s, pos);
    if (step > 0) {
      out.append(s.substr(pos, static_cast<std::size_t>(step)));
      pos += static_cast<std::size_t>(step);
    } else {
      out.append(kReplacementChar);
      pos += static_cast<std::size_t>(-step);
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hex digits become their byte; any other "%" stays as it is.
std::string percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hexValue(s[i + 1]);
      const int lo = hexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// "/" and the parts of a relative path, "/" and "\" both separating, empty and "." dropped.
std::string keyOfRelative(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

// Steps up to the relative path: cut, origin removed, trailing "/" removed, decoded.
std::string relativePath(std::string_view url, std::string_view appOrigin) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  if (url.starts_with(appOrigin) &&
      (url.size() == appOrigin.size() || url[appOrigin.size()] == '/')) {
    path = url.substr(appOrigin.size());
  }
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = wellFormedUtf8(percentDecode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

bool endsWithHtml(std::string_view key) { return key.ends_with(".html"); }

}  // namespace

ServedAnswer serveEmbeddedFile(const EmbeddedFileTable& table, std::string_view appOrigin,
                               std::string_view url, std::string_view policy) {
  ServedAnswer answer;
  answer.allowOrigin = std::string(appOrigin);

  const std::string path = relativePath(url, appOrigin);
  const std::array<std::string, 4> candidates{keyOfRelative(path), keyOfRelative(path + ".html"),
                                              keyOfRelative(path + "/index.html"),
                                              std::string(kStartPage)};
  std::optional<std::string> bytes;
  for (const auto& key : candidates) {
    bytes = table.getFile(key);
    if (bytes) {
      answer.key = key;
      break;
    }
  }
  if (!bytes) {
    answer.status = 500;
    answer.contentType = "text/plain";
    answer.body = "The start page of the interface is missing from this build or damaged.";
    return answer;
  }

  answer.contentType = std::string(contentTypeFor(answer.key, *bytes));
  if (endsWithHtml(answer.key)) {
    answer.body = wellFormedUtf8(*bytes);
    const auto hashes = table.pageHashSources(answer.key);
    answer.contentSecurityPolicy = policyWithScriptHashes(policy, hashes);
  } else {
    answer.body = std::move(*bytes);
  }
  return answer;
}

}  // namespace velmora::embed
