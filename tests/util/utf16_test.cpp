#include "core/util/utf16.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/json.hpp"

namespace velmora::util {
namespace {

TEST(Utf16, LengthCountsCodeUnits) {
  const struct {
    std::string text;
    std::size_t units;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\u00e9\u20b9", 2},  // two and three bytes, one unit each
      {"\U0001F600", 2},    // four bytes, a surrogate pair
      {"a\U0001F600b\uFFFF", 5},
      {"\xFF\x80", 2},  // each stray byte reads as one U+FFFD
      {"\xE2\x82", 1},  // a cut three-byte character is one U+FFFD
      {"\xF0\x9F\x98", 1},
      {"\xE2\x82"
       "a",
       2},                  // the breaking byte starts the next character
      {"\xED\xA0\xBD", 3},  // an encoded surrogate is not UTF-8
      {"\xC0\xAF", 2},      // nor is an overlong form
  };
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(Utf16, WellFormedUtf8ReplacesEachBadRunOnce) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"caf\u00e9 \U0001F600", "caf\u00e9 \U0001F600"},
      {fffd, fffd},  // a real U+FFFD stays one
      {"\xFF\x80", fffd + fffd},
      {"a\xE2\x82"
       "b",
       "a" + fffd + "b"},
      {"\xF0\x9F\x98", fffd},
      {"\xED\xA0\xBD", fffd + fffd + fffd},
      {"\xC0\xAF!", fffd + fffd + "!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wellFormedUtf8(c.bytes), c.text) << c.bytes;
    // Padded past eight bytes, so that the check's word-at-a-time pass is taken too.
    const std::string padded = "12345678" + c.bytes;
    EXPECT_EQ(isWellFormedUtf8(c.bytes), c.bytes == c.text) << c.bytes;
    EXPECT_EQ(isWellFormedUtf8(padded), c.bytes == c.text) << c.bytes;
  }
}

TEST(Utf16, CutNeverSplitsAPair) {
  const struct {
    std::string text;
    std::size_t max;
    std::string cut;
  } cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"a\U0001F600", 2, "a"},
      {"a\U0001F600", 3, "a\U0001F600"},
      {"\u20b9\u20b9", 1, "\u20b9"},
      {"\U0001F600\U0001F600", 3, "\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(cutUtf16(c.text, c.max), c.cut) << c.text << " " << c.max;
}

TEST(Utf16, WebTrimStripsTheEcmaScriptSpaceSet) {
  const std::string spaces =
      "\t\n\v\f\r \u00a0\u1680\u2000\u2001\u2005\u200a\u2028\u2029\u202f\u205f\u3000\uFEFF";
  EXPECT_EQ(webTrim(spaces + "a b" + spaces), "a b");
  EXPECT_EQ(webTrim(spaces), "");
  EXPECT_EQ(webTrim(""), "");
  // Look-alikes that String.prototype.trim keeps.
  for (const std::string kept : {"\u200b", "\u180e", "\u0085", "\u2060", "\x1c"}) {
    EXPECT_EQ(webTrim(" " + kept + "x" + kept + " "), kept + "x" + kept);
  }
}

TEST(Utf16, AsciiCaseFoldOnly) {
  EXPECT_EQ(asciiLower("Owner.AZ@x-9_\u00c9\u0130"), "owner.az@x-9_\u00c9\u0130");
  EXPECT_TRUE(equalsIgnoreAsciiCase("Anita.K", "aNITA.k"));
  EXPECT_FALSE(equalsIgnoreAsciiCase("\u00c9", "\u00e9"));
  EXPECT_FALSE(equalsIgnoreAsciiCase("abc", "abcd"));
  EXPECT_FALSE(equalsIgnoreAsciiCase("[", "{"));  // 0x5B and 0x7B differ only in bit 5
}

// Inputs and what the page's toLowerCase gives for them.
const std::vector<std::pair<std::string, std::string>> kLowerCases{
    {"Kate.M_01", "kate.m_01"},
    {"\u03a3\u03a3\u03a3\u03a3", "\u03c3\u03c3\u03c3\u03c2"},  // final sigma
    {"\u0391\u03a3.\u0392", "\u03b1\u03c3.\u03b2"},            // not final
    {"\u038c\u03a3\u039f\u03a3", "\u03cc\u03c3\u03bf\u03c2"},
    {"\u0130\u0130\u0130\u0130", "i\u0307i\u0307i\u0307i\u0307"},  // no Turkish rule
    {"\u212Aate.M", "kate.m"},                                     // Kelvin sign
    {"\u1E9E\u01C5\u216B", "\u00df\u01c6\u217b"},
    {"\U00010400x", "\U00010428x"},
    {"\u00c9t\u00c9", "\u00e9t\u00e9"},
};

TEST(Utf16, WebLowerIsThePagesToLowerCase) {
  for (const auto& [text, lower] : kLowerCases) EXPECT_EQ(webLower(text), lower) << text;
}

// The same table checked on the page's side, so that it says what the page says.
TEST(Utf16, WebLowerTableMatchesNode) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not here";
  Json inputs = Json::array();
  Json expected = Json::array();
  for (const auto& [text, lower] : kLowerCases) {
    inputs.push_back(text);
    expected.push_back(lower);
  }
  std::string argument = toJson(inputs);
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command =
      "node -e 'console.log(JSON.stringify(JSON.parse(process.argv[1]).map((s) => "
      "s.toLowerCase())))' " +
      quoted;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(parseJson(out), expected);
}

TEST(Utf16, ComparesByCodeUnits) {
  const struct {
    std::string a;
    std::string b;
    int sign;
  } cases[] = {
      {"", "", 0},
      {"a", "a", 0},
      {"", "a", -1},
      {"a-10", "a-9", -1},
      {"B", "a", -1},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      // Bytes put U+1F600 (F0..) after U+FF5E (EF..); UTF-16 puts D83D before FF5E.
      {"\U0001F600", "\uFF5E", -1},
      {"x\U0001F600", "x\uE000", -1},
      {"\U0001F600", "\U0001F601", -1},  // same high surrogate, low one decides
      {"\U0001F600", "\U00010000", 1},
      {"\uD7FF", "\U00010000", -1},
      {"caf\u00E9", "cafz", 1},
      // A bad sequence is one U+FFFD and never takes the ASCII byte after it.
      {"x\xC3",
       "x\xC3"
       "a",
       -1},
      {"x\xC3", "x\xC3\xA9", 1},  // U+FFFD after U+00E9
      {"\xE2\x82x", "\xE2\x82y", -1},
      {"\xFF", "\xFE", 0},
  };
  for (const auto& c : cases) {
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(compareUtf16(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(compareUtf16(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(Utf16, RecordIdPattern) {
  const std::string hundred(100, 'a');
  const std::string good[] = {"a", "user-0a1b", "bill-counter-2025", "A_b:c.d-9", hundred};
  for (const auto& ok : good) {
    EXPECT_TRUE(isRecordId(ok)) << ok;
  }
  const std::string refused[] = {"",      hundred + "a", "abc\n",
                                 "\nabc", "a b",         "a/b",
                                 "a@b",   "caf\u00e9",   std::string("a\0b", 3)};
  for (const auto& bad : refused) {
    EXPECT_FALSE(isRecordId(bad)) << bad;
  }
}

TEST(Utf16, UserIdPattern) {
  const std::string forty(40, 'z');
  const std::string good[] = {"abc", "Anita.K", "a_b@salon-1", forty};
  for (const auto& ok : good) {
    EXPECT_TRUE(isUserId(ok)) << ok;
  }
  const std::string refused[] = {"ab", forty + "z", "abc\n", "ab c", "ab:c", "a+b", "ab\u00e9"};
  for (const auto& bad : refused) {
    EXPECT_FALSE(isUserId(bad)) << bad;
  }
}

}  // namespace
}  // namespace velmora::util
