#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::util {

// Bytes from the system's secure random source; throws std::runtime_error when it fails.
std::vector<std::uint8_t> randomBytes(std::size_t count);

// The prefix, "-" and 24 lower-case hex digits from 12 secure random bytes.
std::string randomId(std::string_view prefix);

}  // namespace velmora::util
