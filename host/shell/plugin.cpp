/*
 * Looks up a request header by name without regard to ASCII case; the first match wins.
 */
#include "host/shell/plugin.hpp"

#include "core/util/utf16.hpp"

namespace velmora::host::shell {

std::optional<std::string> CommandCall::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (util::equalsIgnoreAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace velmora::host::shell
