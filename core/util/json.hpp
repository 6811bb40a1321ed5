#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora {
// Member order matters: answers must come out in the order the page wrote them.
using Json = nlohmann::ordered_json;
}  // namespace velmora

namespace velmora::util {

// Deepest nesting of arrays and objects a parsed text may have.
inline constexpr int kMaxJsonDepth = 64;

// Parses a JSON text as the web's JSON.parse does: a duplicate member keeps its first position
// with its last value, and a lone surrogate escape becomes U+FFFD. Answers nothing for text that
// is not JSON or nests deeper than kMaxJsonDepth; never throws for bad input.
std::optional<Json> parseJson(std::string_view text);
// The same with another depth cap, for texts that wrap records in a few more levels.
std::optional<Json> parseJson(std::string_view text, int maxDepth);
// Whether the text holds an escaped lone surrogate, which parseJson reads as U+FFFD.
bool hasLoneSurrogate(std::string_view text);

// A parse for values that are measured as the page measures them before they are used. The page
// keeps a lone surrogate and JSON.stringify writes it as its six-character escape, where
// parseJson has U+FFFD, one character. Here each lone surrogate is `marker` instead, a
// character the text holds nowhere (empty when there was no lone surrogate).
struct MarkedJson {
  Json value;
  std::string marker;  // UTF-8
};
std::optional<MarkedJson> parseJsonMarked(std::string_view text, int maxDepth = kMaxJsonDepth);
// The length in UTF-16 units of the page's JSON.stringify of a marked value.
std::size_t pageJsonLength(const Json& value, std::string_view marker);
// The marked value as parseJson reads the same text.
Json withoutMarker(Json value, std::string_view marker);

// Whether parseJson would answer a value, without building it.
bool isJson(std::string_view text);

// The compact text JSON.stringify writes for the same value.
std::string toJson(const Json& value);
// Appends the JSON.stringify text of one string, quotes included.
void appendJsonString(std::string& out, std::string_view text);
// Appends the JSON.stringify text of one number (null when it is not finite).
void appendJsonNumber(std::string& out, double number);
// The index a key names when the page's objects hold it as an array index (the canonical decimal
// form of a whole number below 2^32 - 1); toJson writes those members first, in ascending order.
std::optional<std::uint32_t> arrayIndexOf(std::string_view key);

// Sets each member of the object `source` on the object `target` in order, as `target[key] =
// value` one by one would (a key already there keeps its place), in time linear in both sizes.
void assignMembers(Json& target, const Json& source);

// The member of that name when `object` is an object holding it with a value other than null;
// else nothing.
const Json* presentMember(const Json& object, std::string_view name);

}  // namespace velmora::util
