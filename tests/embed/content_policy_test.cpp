/*
 * Checks the configured content security policy and the function that adds script hashes to a
 * policy. Most comparisons go through parsePolicy, which maps a directive to its sources, so
 * spacing does not matter but a missing or additional source does.
 */
#include "embed/serving/content_policy.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/embed/policy_parser.hpp"

namespace velmora::embed {
namespace {

constexpr std::array<std::string_view, 2> kHashes{"'sha256-a'", "'sha256-b'"};

TEST(ContentPolicy, ConfiguredPolicyHasTheNineDirectives) {
  const PolicyMap expected{
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:", "https:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", {"'self'", "ipc:", "velmora://localhost", "https:"}},
      {"frame-ancestors", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'self'"}},
  };
  EXPECT_EQ(parsePolicy(CONTENT_SECURITY_POLICY), expected);
}

struct Case {
  std::string policy;
  std::string scriptSrc;  // expected sources of script-src, space separated
};

class ScriptHashes : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptHashes, AreAppendedToScriptSrcWithSelf) {
  const auto merged = parsePolicy(policyWithScriptHashes(GetParam().policy, kHashes));
  auto expected = parsePolicy(GetParam().policy);
  // Only script-src may differ from the input, so a change to another directive fails the test.
  expected["script-src"] = parsePolicy("script-src " + GetParam().scriptSrc)["script-src"];
  EXPECT_EQ(merged, expected);
}

// A policy without script-src gets one that starts with 'self', since browsers no longer consult
// default-src for scripts once script-src exists. Sources already there, such as https:, stay in
// front, and the empty directive between two semicolons is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptHashes,
    ::testing::Values(Case{std::string(CONTENT_SECURITY_POLICY), "'self' 'sha256-a' 'sha256-b'"},
                      Case{"default-src 'self'", "'self' 'sha256-a' 'sha256-b'"},
                      Case{"script-src https:;  img-src *",
                           "https: 'self' 'sha256-a' 'sha256-b'"}));

// Compared as text and not parsed, because here the spacing is the point.
TEST(ContentPolicy, WithoutHashesOnlyTheSpacingChanges) {
  EXPECT_EQ(policyWithScriptHashes(" default-src  'self' ;script-src 'self';", {}),
            "default-src 'self'; script-src 'self'");
}

}  // namespace
}  // namespace velmora::embed
