#include "core/util/percent.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmora::util {
namespace {

TEST(Percent, DecodesOnlyWholeEscapes) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"", ""},         {"%41%62", "Ab"},   {"%e2%82%B9", "\xE2\x82\xB9"},
      {"100%", "100%"},                      // cut escape stays
      {"%4", "%4"},     {"%zz%41", "%zzA"},  // bad escape stays, the next one decodes
      {"%2541", "%41"},                      // decoded once, not twice
      {"a+b", "a+b"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentDecodeBytes(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace velmora::util
