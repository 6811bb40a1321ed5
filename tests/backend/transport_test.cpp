/*
 * Checks how a bearer token is read from a header and which requests count as marked API calls,
 * using plain literal inputs.
 */
#include "core/backend/transport.hpp"

#include <gtest/gtest.h>

namespace velmora::backend {
namespace {

TEST(Transport, BearerTokenIsReadAlikeByBothTransports) {
  struct Case {
    std::string_view header;
    std::string_view token;
  };
  // Letter case of the scheme is ignored, a space must follow it, and outer whitespace goes while
  // inner spaces stay.
  const Case cases[] = {
      {"Bearer abc", "abc"}, {"bEaReR abc", "abc"}, {"Bearer  \tabc \f\r\n", "abc"},
      {"Bearer a b", "a b"}, {"Bearer ", ""},       {"Bearer \t ", ""},
      {"Bearerabc", ""},     {"Basic abc", ""},     {"", ""},
      {" Bearer abc", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(bearerTokenOf(c.header), c.token) << c.header;
}

TEST(Transport, OnlyMarkedApiPathsReachTheCore) {
  EXPECT_TRUE(isMarkedApiRequest("1", "/api/health"));
  EXPECT_FALSE(isMarkedApiRequest("1", "/api"));
  EXPECT_FALSE(isMarkedApiRequest("1", "/index.html"));
  EXPECT_FALSE(isMarkedApiRequest("", "/api/health"));
  EXPECT_FALSE(isMarkedApiRequest("true", "/api/health"));
}

}  // namespace
}  // namespace velmora::backend
