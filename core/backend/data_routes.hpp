#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/backend/api_response.hpp"

namespace velmora::backend {

// The longest compact JSON text, in UTF-16 code units, one row of `table` may have.
std::size_t rowLimitFor(std::string_view table);

// GET, POST, PUT and DELETE of /api/data/<table>. `body` is the parsed body when
// it is a JSON object. A GET answer carries the table's ETag, and is a 304 without payload when
// `ifNoneMatch` names it. Store failures throw; the router answers them with 500.
ApiResponse handleData(std::string_view table, std::string_view method,
                       const std::optional<Json>& body, const QueryParams& query,
                       std::string_view bearerToken, std::string_view ifNoneMatch = {});

}  // namespace velmora::backend
