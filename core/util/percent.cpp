/*
 * Decodes percent escapes in a single pass, where the -1 from hexDigitValue marks a "%" to keep as
 * written.
 */
#include "core/util/percent.hpp"

namespace velmora::util {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecodeBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexDigitValue(text[i + 1]);
      const int low = hexDigitValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        // With the loop's own step this passes the whole escape, so output is never decoded again:
        // "%2541" gives "%41".
        i += 2;
        continue;
      }
    }
    // Only the "%" itself is copied, so an escape right after it still decodes: "%%41" gives "%A".
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace velmora::util
