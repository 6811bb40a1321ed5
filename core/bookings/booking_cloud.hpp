#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// What the booking sync asks of the cloud service and the sentences of its own failures.
namespace velmora::bookings {

inline constexpr std::string_view DEVICES_PATH = "/booking/devices";
inline constexpr std::string_view PAGE_PATH = "/booking/page";
inline constexpr std::string_view REQUESTS_PATH = "/booking/requests";
inline constexpr std::string_view ACK_PATH = "/booking/requests/ack";

inline constexpr std::string_view NOT_REGISTERED =
    "This device is not registered for online booking yet. Connect to the internet and try "
    "again.";
inline constexpr std::string_view UNEXPECTED_ANSWER =
    "The cloud service sent an unexpected answer.";

// A failure of the sync that is not the cloud client's own; the message is for the user.
class BookingSyncError : public std::runtime_error {
 public:
  explicit BookingSyncError(std::string_view sentence)
      : std::runtime_error(std::string(sentence)) {}
};

// Only an https address is ever kept, shown or opened as the booking page: no other scheme, no
// blanks or control characters, and a host after the scheme.
bool isHttpsAddress(std::string_view address);

}  // namespace velmora::bookings
