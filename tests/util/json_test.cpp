/*
 * Checks that JSON is parsed, measured and written as JavaScript does it in the page, down to
 * member order, number format and broken surrogates. Most tests parse a text and compare what
 * toJson writes, since that shows both order and values. Others build values in code, merge
 * objects or push the nesting past its limit. Refusal is an empty optional from the parsers and
 * false from isJson, and the two must agree.
 */
#include "core/util/json.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace velmora::util {
namespace {

TEST(JsonRoundTrip, WritesWhatThePageWould) {
  // `written` is what JSON.stringify(JSON.parse(text)) gives.
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      // Structure: compact, member order kept, duplicates keep the first place and last value.
      {R"( { "b" : 1 , "a" : [ true , false , null ] } )", R"({"b":1,"a":[true,false,null]})"},
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"a":{"x":1},"b":2,"a":[5]})", R"({"a":[5],"b":2})"},
      {R"([{},[],""])", R"([{},[],""])"},
      // Keys that are array indices come first, in ascending order; "01", "-1" and 2^32 - 1 are
      // not.
      {R"({"b":1,"2":2,"1":3,"01":4,"4294967295":5,"4294967294":6,"-1":7,"10":8})",
       R"({"1":3,"2":2,"10":8,"4294967294":6,"b":1,"01":4,"4294967295":5,"-1":7})"},
      // Escapes.
      {R"("q\" b\\ \/ \b\f\n\r\t")", R"("q\" b\\ / \b\f\n\r\t")"},
      {R"("\u0000\u0001\u001F\u007f")", "\"\\u0000\\u0001\\u001f\x7f\""},
      {R"("\u00e9\u20b9\u2028")", "\"\u00e9\u20b9\u2028\""},
      {R"({"k\"\n":1})", R"({"k\"\n":1})"},
      // Surrogates: pairs join, lone halves become U+FFFD, an escaped backslash is no escape.
      {R"("\ud83d\ude00")", "\"\U0001F600\""},
      {R"("\uD83D\uDE00")", "\"\U0001F600\""},
      {R"("cut \ud83d")", "\"cut \uFFFD\""},
      {R"("\ude00\ud83d")", "\"\uFFFD\uFFFD\""},
      {R"("\ud83dA\ud83d\u0041")", "\"\uFFFDA\uFFFDA\""},
      {R"("\ud83d\ud83d\ude00")", "\"\uFFFD\U0001F600\""},
      {R"(["\\ud83d","\\\ud83d"])", "[\"\\\\ud83d\",\"\\\\\uFFFD\"]"},
      {R"({"\udc00":"\"[\ud800"})", "{\"\uFFFD\":\"\\\"[\uFFFD\"}"},
      // Numbers in ECMAScript form.
      {"[1.0,-0,-0.0,0.1,1.5e-7,1e-7,0.000001,1E2]", "[1,0,0,0.1,1.5e-7,1e-7,0.000001,100]"},
      {"[1e20,1e21,123456789012345680000,1.7976931348623157e308,5e-324]",
       "[100000000000000000000,1e+21,123456789012345680000,1.7976931348623157e+308,"
       "5e-324]"},
      {"[9007199254740993,18446744073709551615,18446744073709551616,"
       "-9223372036854775808,1e-400]",
       "[9007199254740992,18446744073709552000,18446744073709552000,"
       "-9223372036854776000,0]"},
      // Too large for a double: the page reads Infinity and writes null.
      {R"([1e400,-1e400,{"a":2E999},"1e400 \" 1e400"])",
       R"([null,null,{"a":null},"1e400 \" 1e400"])"},
  };
  // Integers pass through a double as well: 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so it is written as ...992. 18446744073709551615 rounds up to 2^64 and is written with
  // the fewest digits that identify it, filled up with zeros.
  for (const auto& c : cases) {
    const auto parsed = parseJson(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(toJson(*parsed), c.written) << c.text;
    // isJson has to accept what parseJson accepts, including numbers that end up as null.
    EXPECT_TRUE(isJson(c.text)) << c.text;
  }
}

TEST(JsonParse, RefusesWhatJsonParseRefuses) {
  // The less obvious ones are a leading zero, a surrogate escape with three hex digits, a raw line
  // break inside a string, and a byte order mark before the object.
  for (const char* text :
       {"", " ", "{", "[1,]", "{'a':1}", "{\"a\" 1}", "01", "1.", "-", "NaN", "undefined", "[1] x",
        "\"\\x41\"", "\"\\ud83\"", "\"raw\nline\"", "\xEF\xBB\xBF{}"}) {
    EXPECT_FALSE(parseJson(text).has_value()) << text;
    EXPECT_FALSE(isJson(text)) << text;
  }
}

TEST(JsonParse, WideObjectsKeepOrderAndDuplicatesAsSmallOnesDo) {
  // Past the first few members keys are found by hash; duplicates there must behave the same.
  constexpr int kKeys = 2000;
  // Both texts are built side by side. The input gets the late duplicates at its end, while the
  // expected text already has their values in the places of the first occurrences.
  std::string text = R"([{"k0":"first")";
  std::string written = R"([{"k0":"last")";
  for (int n = 1; n < kKeys; ++n) {
    const std::string member = R"("k)" + std::to_string(n) + R"(":)" + std::to_string(n);
    text += "," + member;
    // k1500 keeps its place between k1499 and k1501 but takes the later value, an object in place
    // of a number.
    written += "," + (n == 1500 ? std::string(R"("k1500":{"again":true})") : member);
  }
  // The second object uses k1 again, so key lookups of the wide object must not leak into the next
  // one.
  text += R"(,"k1500":{"again":true},"k0":"last"},{"k1":1,"k1":2}])";
  written += R"(},{"k1":2}])";
  const auto parsed = parseJson(text);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(toJson(*parsed), written);
  // The two duplicates replace values and add no members.
  EXPECT_EQ((*parsed)[0].size(), static_cast<std::size_t>(kKeys));
}

// The page's measure is JSON.stringify(value).length, where a lone surrogate is its escape.
TEST(JsonParse, MarkedValuesMeasureAsThePageDoesAndSettleAsParseJsonReads) {
  std::string allPrivateUse;
  // Encodes U+E000 to U+F8FF by hand as three bytes each, for example EE 80 80 for the first. That
  // makes 6400 characters, each one UTF-16 unit long.
  for (char32_t cp = 0xE000; cp <= 0xF8FF; ++cp) {
    allPrivateUse +=
        {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
         static_cast<char>(0x80 | (cp & 0x3F))};
  }
  const struct {
    std::string text;
    std::size_t pageLength;
  } cases[] = {
      {R"(["x"])", 5},
      {R"(["\ud800"])", 10},
      {R"(["\udfff\ud800"])", 16},
      {R"(["\ud83d\ude00"])", 6},  // a pair: two units, written as itself
      {R"(["\ufffd","\ud800"])", 14},
      {R"(["\ue000","\uE001","\ud800"])", 18},  // private-use characters taken already
      {"[\"\xEE\x80\x80\",\"\\ud800\"]", 14},
      {R"({"\ud800":1,"\ufffd":2})", 18},
      {R"({"a":[{"\udc00":"\ud800"}]})", 27},
      // With every private-use character taken, each U+FFFD counts six: at worst a refusal.
      {"[\"" + allPrivateUse + R"(","\ud800","\ufffd"])", 6400 + 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto marked = parseJsonMarked(c.text);
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(pageJsonLength(marked->value, marked->marker), c.pageLength);
    // Once the marker is resolved, the value must be written just as parseJson's result is, with
    // U+FFFD for each lone half.
    const Json settled = withoutMarker(marked->value, marked->marker);
    EXPECT_EQ(toJson(settled), toJson(parseJson(c.text).value()));
    // The marker is empty when there was nothing to mark, so it also tells whether the text had a
    // lone surrogate.
    EXPECT_EQ(hasLoneSurrogate(c.text), !marked->marker.empty());
  }
  EXPECT_FALSE(parseJsonMarked(R"(["\ud800")").has_value());
}

TEST(JsonWrite, AssignMembersSetsEachInOrderKeepingPlaces) {
  // Both members exist already, so they take new values but stay in front, although the source
  // lists them last. The forty new ones follow in source order.
  Json target = {{"id", "row-1"}, {"a", 0}};
  Json source = Json::object();
  for (int n = 0; n < 40; ++n) source["m" + std::to_string(n)] = n;
  source["id"] = "inner";
  source["a"] = 1;
  assignMembers(target, source);
  std::string expected = R"({"id":"inner","a":1)";
  for (int n = 0; n < 40; ++n)
    expected += R"(,"m)" + std::to_string(n) + R"(":)" + std::to_string(n);
  EXPECT_EQ(toJson(target), expected + "}");
}

TEST(JsonParse, CapsNestingDepth) {
  const auto nested = [](int depth, char open, char close) {
    return std::string(static_cast<std::size_t>(depth), open) +
           std::string(static_cast<std::size_t>(depth), close);
  };
  EXPECT_TRUE(parseJson(nested(kMaxJsonDepth, '[', ']')).has_value());
  EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, '[', ']')).has_value());

  std::string objects;
  // Alternates objects and arrays up to the limit, so that both kinds must count toward the same
  // depth.
  for (int i = 0; i < kMaxJsonDepth; ++i) objects += i % 2 ? "[" : "{\"k\":";
  const auto closeAll = [](std::string text) {
    // Closes from the innermost level outward, the reverse of the order of opening. The text is
    // taken by value, so the same openings serve both checks below.
    for (int i = kMaxJsonDepth - 1; i >= 0; --i) text += i % 2 ? "]" : "}";
    return text;
  };
  // A number adds no level, so this sits exactly at the limit; the extra array in the next check
  // goes one past it.
  EXPECT_TRUE(parseJson(closeAll(objects + "1")).has_value());
  EXPECT_FALSE(parseJson(closeAll(objects + "[1]")).has_value());

  // Must be refused without exhausting the stack.
  EXPECT_FALSE(parseJson(std::string(1'000'000, '[')).has_value());
  // This one is balanced, so depth is the only reason to refuse it, unlike the unclosed text
  // before it.
  EXPECT_FALSE(parseJson(nested(1'000'000, '[', ']')).has_value());
}

TEST(JsonParse, BracketsInsideStringsDoNotCount) {
  const std::string deep(1000, '[');
  EXPECT_EQ(toJson(*parseJson("\"" + deep + "\"")), "\"" + deep + "\"");
  // An escaped quote comes before the brackets. A scan that took it for the end of the string
  // would count them as nesting.
  EXPECT_EQ(toJson(*parseJson("[\"\\\"" + deep + "\"]")), "[\"\\\"" + deep + "\"]");
}

// Values made in code can hold what no JSON text yields, such as NaN. Infinities and NaN become
// null, minus zero loses its sign, and 64-bit integers are rounded to a double first.
TEST(JsonWrite, ValuesBuiltInCode) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Json value;
    const char* written;
  } cases[] = {
      {Json(std::numeric_limits<double>::quiet_NaN()), "null"},
      {Json::array({inf, -inf, 1.0, -0.0}), "[null,null,1,0]"},
      {Json(std::int64_t{9007199254740993}), "9007199254740992"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709552000"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854776000"},
      {Json(0.1 + 0.2), "0.30000000000000004"},
      {Json{{"z", 1}, {"a", Json::object()}, {"m", "x"}}, R"({"z":1,"a":{},"m":"x"})"},
      {Json(std::string("a\0b", 3)), R"("a\u0000b")"},
      {Json(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(toJson(c.value), c.written);
}

}  // namespace
}  // namespace velmora::util
