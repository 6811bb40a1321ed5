#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers that count and compare the way the page's JavaScript does (UTF-16 code units),
// over our UTF-8 strings. A byte sequence that is not UTF-8 counts as U+FFFD, one per maximal
// bad subsequence, as the web's UTF-8 decoder reads it.
namespace velmora::util {

// Length in UTF-16 code units (what JavaScript's `length` says).
std::size_t utf16Length(std::string_view utf8);

// The text the web's UTF-8 decoder reads from these bytes: each maximal bad subsequence becomes
// one U+FFFD. Well-formed input comes back unchanged.
std::string wellFormedUtf8(std::string_view bytes);

// Whether `wellFormedUtf8` would give these bytes back unchanged.
bool isWellFormedUtf8(std::string_view text);

// The longest prefix of at most maxUnits code units that does not split a character.
std::string cutUtf16(std::string_view utf8, std::size_t maxUnits);

// String.prototype.trim: strips ECMAScript white space and line terminators from both ends.
std::string webTrim(std::string_view utf8);

// String.prototype.toLowerCase: full Unicode lower-casing, the same in every locale ("ΣΣ" gives
// "σς", "İ" gives "i̇", the Kelvin sign gives "k"). For user IDs and PINs compared without
// regard to case.
std::string webLower(std::string_view utf8);

// Lower-casing of protocol names and headers: only A-Z change.
std::string asciiLower(std::string_view s);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Order by UTF-16 code units, as JavaScript's `<` on strings: negative, zero or positive.
int compareUtf16(std::string_view a, std::string_view b);

// ^[\w:.-]{1,100}$ and ^[A-Za-z0-9._@-]{3,40}$ as JavaScript matches them.
bool isRecordId(std::string_view s);
bool isUserId(std::string_view s);

}  // namespace velmora::util
