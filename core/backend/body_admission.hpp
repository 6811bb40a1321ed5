#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/api/api_response.hpp"

// What a transport may read of a request's body before any route sees it. A body up to
// SMALL_BODY_BYTES is read with the request's head, whoever sends it; a larger one, or one of
// unknown length, is read only once the route and the caller have been checked here, so that
// nobody can make the program hold a large body it would refuse.
namespace velmora::backend {

inline constexpr std::uint64_t SMALL_BODY_BYTES = 64 * 1024;

struct BodyAdmission {
  // Answered without reading the body, when set.
  std::optional<api::ApiResponse> refusal;
  // Otherwise the body may be this large; a larger one is refused with 413.
  std::uint64_t maxBytes = SMALL_BODY_BYTES;
};

// For a marked request to `target` (path and query) sending a body larger than
// SMALL_BODY_BYTES. Never throws.
BodyAdmission admitLargeBody(std::string_view method, std::string_view target,
                             std::string_view bearerToken);

// The largest body that can carry a row of `table`: the page's compact JSON takes at most six
// bytes for each UTF-16 unit the row is measured in (an escaped control character).
std::uint64_t rowBodyCap(std::string_view table);

}  // namespace velmora::backend
