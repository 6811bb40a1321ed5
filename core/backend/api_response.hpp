#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::backend {

using Json = nlohmann::ordered_json;

// The answer of every local API route: a status and a JSON object payload.
struct ApiResponse {
  int status = 200;
  Json data = Json::object();
  // The payload already written as JSON text by the route; sent in place of `data`.
  std::optional<std::string> text;
  // The answer's ETag, quotes included; empty when it has none.
  std::string etag;
};

// The body a transport sends: none for a 304, else the payload's JSON text.
std::string answerBody(const ApiResponse& response);

ApiResponse okResponse(Json payload);
// { error: message, ...extra } where extra is an object of further fields.
ApiResponse errorResponse(int status, std::string_view message, const Json& extra = Json::object());

// An object that is neither null nor a list.
inline bool isPlainObject(const Json& value) { return value.is_object(); }

// Query parameters in order, decoded by the URL standard's rules for queries.
class QueryParams {
 public:
  QueryParams() = default;
  explicit QueryParams(std::vector<std::pair<std::string, std::string>> entries)
      : entries_(std::move(entries)) {}

  // The first value of `name`, as URLSearchParams.get answers it.
  [[nodiscard]] std::optional<std::string> get(std::string_view name) const {
    for (const auto& [key, value] : entries_) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
  [[nodiscard]] const auto& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace velmora::backend
