/*
 * Checks the length of random byte strings and the form and spread of random ids. The odds of a
 * chance failure are negligible if the source is uniform, so a failure points to the generator.
 */
#include "core/util/random.hpp"

#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace velmora::util {
namespace {

bool isLowerHex(const std::string& s) {
  // Also true for an empty string, so callers check the length first.
  return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(Random, BytesHaveTheAskedLength) {
  for (const std::size_t n : {0u, 1u, 32u, 100'000u}) EXPECT_EQ(randomBytes(n).size(), n);
  EXPECT_NE(randomBytes(32), randomBytes(32));
}

TEST(Random, IdIsPrefixDashAnd24LowerHexDigits) {
  for (const std::string prefix : {"user", "", "bill-x"}) {
    const std::string id = randomId(prefix);
    // One dash and 24 digits make 25. The size is asserted first because substr throws when it
    // starts past the end. An empty prefix still gets its dash.
    ASSERT_EQ(id.size(), prefix.size() + 25) << id;
    EXPECT_EQ(id.substr(0, prefix.size() + 1), prefix + "-");
    EXPECT_TRUE(isLowerHex(id.substr(prefix.size() + 1))) << id;
  }
}

TEST(Random, IdsDoNotRepeatAndEveryDigitVaries) {
  std::set<std::string> ids;
  std::array<std::set<char>, 24> digitsAt;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = randomId("user");
    ids.insert(id);
    // The digits start at index 5, after "user-".
    for (std::size_t d = 0; d < digitsAt.size(); ++d) digitsAt[d].insert(id[5 + d]);
  }
  EXPECT_EQ(ids.size(), 1000u);
  // Each position is one nibble; missing a value in 1000 draws has odds near 1e-27.
  for (const auto& seen : digitsAt) EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
}  // namespace velmora::util
