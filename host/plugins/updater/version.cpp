/*
 * Parses and orders semantic versions. Parsing cuts from the end inwards: build metadata first,
 * then the pre-release, then the three numbers, and malformed text yields nothing instead of a
 * partial result. Comparing relies on what parsing has refused, such as leading zeros, so a
 * Version filled in by hand must keep to the same rules.
 */
#include "host/plugins/updater/version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace velmora::updater {
namespace {

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
  });
}

// No leading zeros, and small enough to hold.
std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!isDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // 18446744073709551616 is one above the 64-bit range, so from_chars reports an error and the
  // text is refused.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Gives at least one part and keeps empty ones: "1..2" becomes "1", "" and "2". Callers refuse the
// empty part.
std::vector<std::string_view> split(std::string_view s, char at) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto next = s.find(at);
    parts.push_back(s.substr(0, next));
    if (next == std::string_view::npos) return parts;
    s.remove_prefix(next + 1);
  }
}

std::strong_ordering compareIdentifiers(const std::string& a, const std::string& b) {
  const bool aNumber = isDigits(a);
  const bool bNumber = isDigits(b);
  // Compared as text, so no size limit applies: 9 comes before 10 because it is shorter, while 10
  // and 12 have equal length and the digits decide.
  if (aNumber && bNumber) {
    // Leading zeros are refused when parsing, so length orders first.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (aNumber != bNumber)
    return aNumber ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<Version> parseVersion(std::string_view text) {
  // Cut first, as build metadata may hold dashes: in "1.2.3+a-b" the dash does not begin a
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.')) {
      if (!isIdentifier(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // The first dash ends the numbers and later ones belong to the pre-release, so "1.0.0-rc-1.2"
  // has the identifiers "rc-1" and "2".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = numeric(core[0]);
  const auto minor = numeric(core[1]);
  const auto patch = numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;

  Version version{*major, *minor, *patch, {}};
  if (!pre.empty()) {
    for (const auto part : split(pre, '.')) {
      // An identifier made of digits must also pass numeric, so "rc.01" is refused. One such as
      // "01a" is not all digits and is accepted.
      if (!isIdentifier(part) || (isDigits(part) && !numeric(part))) return std::nullopt;
      version.pre.emplace_back(part);
    }
  }
  return version;
}

std::strong_ordering compareVersions(const Version& a, const Version& b) {
  if (const auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      std::is_neq(c)) {
    return c;
  }
  if (a.pre.empty() || b.pre.empty()) {
    // Compares two truth values, with false before true: 1.0.0-rc gives false and 1.0.0 gives
    // true, so the pre-release is less. Two releases come out equal.
    return a.pre.empty() <=> b.pre.empty();
  }
  const auto count = std::min(a.pre.size(), b.pre.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto c = compareIdentifiers(a.pre[i], b.pre[i]); std::is_neq(c)) return c;
  }
  // The shared identifiers are all equal here, so the longer list is greater: alpha comes before
  // alpha.1.
  return a.pre.size() <=> b.pre.size();
}

}  // namespace velmora::updater
