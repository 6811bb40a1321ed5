#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora::embed {

// The policy every HTML answer starts from. Native commands travel to the app origin's own
// /__ipc/ path, so the command channel's origin is the desktop app origin itself. No page may
// frame the app: a page on another loopback port is the same site and shares its storage.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; "
    "connect-src 'self' ipc: velmora://localhost https:; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'self'";

// `policy` with the hash sources appended to script-src (which is added, and given 'self', when
// it lacks either). Directives are re-written as name, space, sources joined by single spaces,
// separated by "; "; without hash sources only that spacing changes.
std::string policyWithScriptHashes(std::string_view policy,
                                   std::span<const std::string_view> hashSources);

}  // namespace velmora::embed
