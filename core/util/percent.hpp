#pragma once

#include <string>
#include <string_view>

namespace velmora::util {

// 0-15 for an ASCII hex digit, -1 for anything else.
int hexDigitValue(char c);

// The URL standard's percent-decode: "%" and two hex digits become their byte; any other "%"
// stays as written. The result is bytes, not necessarily UTF-8.
std::string percentDecodeBytes(std::string_view text);

}  // namespace velmora::util
