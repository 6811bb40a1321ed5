#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::updater {

// A semantic version; build metadata is kept out, as it takes no part in ordering.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

// Nothing when the text is not MAJOR.MINOR.PATCH[-PRE][+BUILD].
std::optional<Version> parseVersion(std::string_view text);

// Precedence: a pre-release comes before its release; numeric identifiers order as numbers and
// before alphanumeric ones.
std::strong_ordering compareVersions(const Version& a, const Version& b);

}  // namespace velmora::updater
