/*
 * Checks that version texts are read strictly and that the parsed versions are ordered by semantic
 * version precedence. Texts go through parseVersion, which gives an empty result for a malformed
 * one, and only parsed values reach compareVersions.
 */
#include "host/plugins/updater/version.hpp"

#include <gtest/gtest.h>

namespace velmora::updater {
namespace {

TEST(Version, ReadsOnlySemanticVersions) {
  for (const char* text :
       {"1.0.4", "0.0.0", "10.20.30", "1.0.5-beta.2", "1.0.5-rc-1+build.7", "1.0.5+20240101"}) {
    EXPECT_TRUE(parseVersion(text)) << text;
  }
  // Among the refused are leading zeros, also in a numeric pre-release part ("-01"), empty parts
  // after "-", "+" or between dots, and outer spaces. The last text has a twenty-digit number, too
  // large for 64 bits.
  for (const char* text :
       {"", "1", "1.0", "1.0.4.0", "v1.0.4", "01.0.4", "1.0.4-", "1.0.4-01", "1.0.4+",
        "1.0.4-beta..1", "1.0.x", " 1.0.4", "1.0.4 ", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parseVersion(text)) << text;
  }
}

TEST(Version, OrdersByPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering expected;
  };
  // Numbers compare by value, so beta.11 comes after beta.2. A numeric part ranks below a word,
  // and a longer pre-release above its own prefix.
  const Case cases[] = {
      {"1.0.5", "1.0.4", std::strong_ordering::greater},
      {"1.0.10", "1.0.9", std::strong_ordering::greater},
      {"1.1.0", "1.0.99", std::strong_ordering::greater},
      {"2.0.0", "10.0.0", std::strong_ordering::less},
      {"1.0.4", "1.0.4", std::strong_ordering::equal},
      {"1.0.3", "1.0.4", std::strong_ordering::less},
      {"1.0.4+build.9", "1.0.4", std::strong_ordering::equal},
      {"1.0.5-beta", "1.0.5", std::strong_ordering::less},
      {"1.0.5-beta", "1.0.4", std::strong_ordering::greater},
      {"1.0.4-rc.1", "1.0.4", std::strong_ordering::less},
      {"1.0.5-alpha", "1.0.5-alpha.1", std::strong_ordering::less},
      {"1.0.5-alpha.1", "1.0.5-alpha.beta", std::strong_ordering::less},
      {"1.0.5-beta.2", "1.0.5-beta.11", std::strong_ordering::less},
      {"1.0.5-beta.11", "1.0.5-rc.1", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const auto a = parseVersion(c.a);
    const auto b = parseVersion(c.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(compareVersions(*a, *b), c.expected);
    // Swapping the arguments must mirror the result: comparing 0 with the expected order turns
    // greater into less and leaves equal alone.
    EXPECT_EQ(compareVersions(*b, *a), 0 <=> (c.expected <=> 0));
  }
}

}  // namespace
}  // namespace velmora::updater
