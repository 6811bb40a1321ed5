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

// How many bytes of body to read together with `head` before anything answers it: its declared
// Content-Length when that is at most `limit`, else 0 (no body, or one to read only once the
// request has been checked: larger, or chunked).
std::size_t bodyBytesWithHead(std::string_view head, std::size_t limit);
// Whether `head` carries an Expect header: its client waits for "100 Continue" before sending
// the body (or for a while).
bool expectsContinue(std::string_view head);

}  // namespace velmora::server
