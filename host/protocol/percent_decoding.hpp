#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::host::protocol {

// Strict percent-decoding: every "%" starts two hex digits, and the result is UTF-8 without a
// NUL byte. Anything else answers nothing, so a malformed header can never name a path.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace velmora::host::protocol
