#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::util {

// Standard base64 with "=" padding.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// The web's forgiving decoder (atob): ASCII white space is ignored and the closing "=" may be
// missing; any other deviation answers nothing.
std::optional<std::vector<std::uint8_t>> base64ToBytes(std::string_view text);

// The URL-safe alphabet without padding, as session tokens travel.
std::string base64UrlEncode(std::span<const std::uint8_t> bytes);

// Strict inverse of base64UrlEncode: no padding, no white space, only the text it would write.
std::optional<std::vector<std::uint8_t>> base64UrlDecode(std::string_view text);

}  // namespace velmora::util
