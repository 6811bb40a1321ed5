/*
 * Judges an address by its text alone, without looking up or contacting the host.
 */
#include "core/bookings/booking_cloud.hpp"

#include <algorithm>

#include "core/util/utf16.hpp"

namespace velmora::bookings {

bool isHttpsAddress(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  if (address.size() <= kScheme.size() || address.size() > 2048) return false;
  if (!util::equalsIgnoreAsciiCase(address.substr(0, kScheme.size()), kScheme)) return false;
  // The cast keeps bytes above 0x7f from turning negative where char is signed, which would make
  // them count as blanks.
  const auto unsafe = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  };
  if (std::ranges::any_of(address, unsafe)) return false;
  const char first = address[kScheme.size()];
  return first != '/' && first != '?' && first != '#' && first != '@';
}

}  // namespace velmora::bookings
