#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "embed/serving/content_policy.hpp"
#include "embed/serving/embedded_file_table.hpp"

namespace velmora::embed {

// What the desktop host and the loopback server send for a request of the app origin that is
// not a marked local API request.
struct ServedAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
  std::string allowOrigin;                           // Access-Control-Allow-Origin, on every answer
  std::optional<std::string> contentSecurityPolicy;  // HTML answers only
  std::string key;  // the file that answered; empty when even the start page failed
};

// Answers `url` (absolute, of `appOrigin`; any other URL counts as the empty path) from the
// table only, whatever the method. The path's key: query and fragment cut, one trailing "/"
// removed, percent escapes decoded, "/" and "\" both separating parts, empty and "." parts
// dropped; the empty path is "/index.html". Then that key with ".html", with "/index.html", and
// finally the start page. A stream that fails to decode counts as missing.
ServedAnswer serveEmbeddedFile(const EmbeddedFileTable& table, std::string_view appOrigin,
                               std::string_view url,
                               std::string_view policy = CONTENT_SECURITY_POLICY);

}  // namespace velmora::embed
