#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::server {

// The request line and header lines, each ending in CRLF, up to and including the empty line.
inline constexpr std::size_t MAX_HEAD_BYTES = std::size_t{64} * 1024;

// Nothing when `head` is a well-formed HTTP/1.x request head, else the status that refuses it
// (400). Stricter than httplib, which skips lines it cannot parse: a header it skipped could
// mean something else to the core than to us, so such a request is refused whole.
std::optional<int> requestHeadProblem(std::string_view head);

}  // namespace velmora::server
