#pragma once

#include <string>
#include <string_view>

// What both transports (the loopback server and the desktop host's asset protocol) read from a
// request before it reaches handleLocalRequest, so the two can never disagree.
namespace velmora::backend {

inline constexpr std::string_view API_MARKER_HEADER = "X-Velmora-Api";

// Whether the request goes to the local API: the marker header's value is "1" and the target's
// path lies under /api/. Any other request is served as a file, /api/ paths included.
bool isMarkedApiRequest(std::string_view markerValue, std::string_view target);

// The token of an Authorization value "Bearer <token>" (the scheme in any letter case, the
// token trimmed of web white space); empty for any other value. An absent header is "".
std::string bearerTokenOf(std::string_view authorization);

// The Content-Disposition of a file answer: an attachment under `fileName`, each character
// outside letters, digits, ".", "-" and "_" as "_" (the page names the saved file itself).
std::string attachmentDisposition(std::string_view fileName);

}  // namespace velmora::backend
