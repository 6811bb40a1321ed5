/*
 * Draws bytes from OpenSSL's generator and builds prefixed hex identifiers from them.
 */
#include "core/util/random.hpp"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include <openssl/rand.h>

namespace velmora::util {

// A count of zero gives an empty vector without calling RAND_bytes. A failed chunk throws, so
// partly filled bytes are never returned.
std::vector<std::uint8_t> randomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  // RAND_bytes takes an int, so very large requests go in chunks.
  for (std::size_t done = 0; done < count;) {
    const std::size_t chunk = std::min<std::size_t>(count - done, INT_MAX);
    if (RAND_bytes(bytes.data() + done, static_cast<int>(chunk)) != 1) {
      throw std::runtime_error("The system could not provide secure random numbers.");
    }
    done += chunk;
  }
  return bytes;
}

std::string randomId(std::string_view prefix) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(prefix);
  id += '-';
  // The high half goes first, so byte 0x0f becomes "0f".
  for (const std::uint8_t byte : randomBytes(12)) {
    id += kHex[byte >> 4];
    id += kHex[byte & 0xF];
  }
  return id;
}

}  // namespace velmora::util
