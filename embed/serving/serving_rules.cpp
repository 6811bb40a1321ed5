/*
 * Answers a URL from the embedded files. The URL is reduced to a relative path, the path is turned
 * into candidate keys, and the first one the table can deliver becomes the answer. The start page
 * is the last candidate, so an unknown path gets that page, and an error arises only when it
 * cannot be read either.
 */
#include "embed/serving/serving_rules.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "core/util/percent.hpp"
#include "core/util/utf16.hpp"
#include "embed/serving/content_type.hpp"

namespace velmora::embed {
namespace {

constexpr std::string_view kStartPage = "/index.html";

// "/" and the parts of a relative path, "/" and "\" both separating, empty and "." dropped.
std::string keyOfRelative(std::string_view path) {
  // For example, "a//./b\c" becomes "/a/b/c". A ".." is kept as an ordinary part, since the result
  // is a key to look up in the table.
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
  // Cutting comes before decoding, so an encoded "%3F" stays in the path instead of starting a
  // query.
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  // The next character must be "/", or an origin ending in port 80 would also match port 8080. Any
  // other URL leaves the path empty and leads to index.html.
  if (url.starts_with(appOrigin) &&
      (url.size() == appOrigin.size() || url[appOrigin.size()] == '/')) {
    path = url.substr(appOrigin.size());
  }
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = util::wellFormedUtf8(util::percentDecodeBytes(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

bool endsWithHtml(std::string_view key) { return key.ends_with(".html"); }

}  // namespace

ServedAnswer serveEmbeddedFile(const EmbeddedFileTable& table, std::string_view appOrigin,
                               std::string_view url, std::string_view policy) {
  ServedAnswer answer;
  // Set before the early return, so the 500 answer carries it too.
  answer.allowOrigin = std::string(appOrigin);

  const std::string path = relativePath(url, appOrigin);
  // For "docs/setup" the keys are "/docs/setup", "/docs/setup.html", "/docs/setup/index.html" and
  // "/index.html".
  const std::array<std::string, 4> candidates{keyOfRelative(path), keyOfRelative(path + ".html"),
                                              keyOfRelative(path + "/index.html"),
                                              std::string(kStartPage)};
  std::optional<std::string> bytes;
  for (const auto& key : candidates) {
    // An entry that fails to decompress counts as missing, and the next candidate is tried.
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

  // Must run before the bytes are moved into the body below.
  answer.contentType = std::string(contentTypeFor(answer.key, *bytes));
  if (endsWithHtml(answer.key)) {
    answer.body = util::wellFormedUtf8(*bytes);
    const auto hashes = table.pageHashSources(answer.key);
    answer.contentSecurityPolicy = policyWithScriptHashes(policy, hashes);
  } else {
    answer.body = std::move(*bytes);
  }
  return answer;
}

}  // namespace velmora::embed
