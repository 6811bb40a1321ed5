#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/api/query_params.hpp"

namespace velmora::backend {

// A request target read as a path of a fixed http base: the non-empty path
// segments (still percent-encoded, dot segments resolved) and the decoded query.
struct RequestTarget {
  std::vector<std::string> pieces;
  api::QueryParams query;
};

RequestTarget parseRequestTarget(std::string_view target);

// application/x-www-form-urlencoded parsing, as URLSearchParams reads a query.
api::QueryParams parseQuery(std::string_view query);

}  // namespace velmora::backend
