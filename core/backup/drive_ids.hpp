#pragma once

#include <string>
#include <string_view>

// The identifiers of the Drive target: sign-in state values, upload boundaries and file ids.
namespace velmora::backup {

// 24 secure random bytes as 48 lower-case hex digits.
std::string randomHex();

// encodeURIComponent: every byte but letters, digits and -_.!~*'() as %XX.
std::string percentEncodeComponent(std::string_view text);

}  // namespace velmora::backup
