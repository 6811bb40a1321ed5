/*
 * Decodes percent escapes in one pass, then checks the result as a whole, since one UTF-8
 * character may span several escapes, as in "%C3%A9".
 */
#include "host/protocol/percent_decoding.hpp"

#include <glib.h>

#include "core/util/percent.hpp"

namespace velmora::host::protocol {
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = util::hexDigitValue(text[i + 1]);
    const int low = util::hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a slash; a "+" is left as it stands.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (out.find('\0') != std::string::npos) return std::nullopt;
  if (g_utf8_validate_len(out.data(), out.size(), nullptr) == FALSE) return std::nullopt;
  return out;
}

}  // namespace velmora::host::protocol
