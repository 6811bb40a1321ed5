#pragma once

#include <optional>
#include <string>

#include "core/api/api_response.hpp"

namespace velmora::backend {

// One marked request under /api/ as the transport received it.
struct LocalRequest {
  std::string method = "GET";  // upper case
  std::string path;            // with its query, beginning "/api/"
  std::optional<std::string> body;
  std::string bearerToken;       // empty when the request carries none
  std::string ifNoneMatch = {};  // the If-None-Match header; empty when the request has none
};

// The single entry point of the local API. Never throws: every outcome,
// failures included, is an ApiResponse. Safe to call from several threads.
api::ApiResponse handleLocalRequest(const LocalRequest& request);

}  // namespace velmora::backend
