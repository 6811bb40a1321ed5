#pragma once

#include <cstddef>

namespace velmora::backend {

// Largest request body the transports accept (answered 413 beyond it).
inline constexpr std::size_t MAX_BODY_BYTES = std::size_t{64} * 1024 * 1024;

}  // namespace velmora::backend
