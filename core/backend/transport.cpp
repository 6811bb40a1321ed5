/*
 * Reads the marker, target and token of a request, and builds the header that names a file answer.
 */
#include "core/backend/transport.hpp"

#include "core/util/utf16.hpp"

namespace velmora::backend {

bool isMarkedApiRequest(std::string_view markerValue, std::string_view target) {
  return markerValue == "1" && target.starts_with("/api/");
}

std::string bearerTokenOf(std::string_view authorization) {
  constexpr std::string_view scheme = "Bearer ";
  // "Bearer " alone is no longer than the scheme, so it gives an empty token.
  if (authorization.size() <= scheme.size() ||
      !util::equalsIgnoreAsciiCase(authorization.substr(0, scheme.size()), scheme)) {
    return {};
  }
  return util::webTrim(authorization.substr(scheme.size()));
}

std::string attachmentDisposition(std::string_view fileName) {
  std::string safe;
  for (const char c : fileName) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    // Goes byte by byte, so a letter of two UTF-8 bytes becomes two underscores: "Tür 1.txt" gives
    // "T__r_1.txt".
    safe += kept ? c : '_';
  }
  return "attachment; filename=\"" + safe + "\"";
}

}  // namespace velmora::backend
