/*
 * Looks up a request header by a linear search that returns a copy of the first match.
 */
#include "core/util/utf16.hpp"
#include "host/webview/runtime.hpp"

namespace velmora::host::webview {

std::optional<std::string> Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (util::equalsIgnoreAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace velmora::host::webview
