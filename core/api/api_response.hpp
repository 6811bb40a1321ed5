#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/answer_text.hpp"
#include "core/util/json.hpp"

namespace velmora::api {

// A file sent as an answer's bytes, read from disk while it is sent.
struct FileAnswer {
  std::filesystem::path path;
  std::uint64_t size = 0;
  std::string contentType;
  std::string fileName;  // for Content-Disposition
  // Keeps the file on disk until the transport has opened it.
  std::shared_ptr<const void> owner;
};

// The answer of every local API route: a status and a JSON object payload.
struct ApiResponse {
  int status = 200;
  Json data = Json::object();
  // The payload already written as JSON text by the route; sent in place of `data`.
  std::optional<std::string> text = std::nullopt;
  // The same for a long text, which parallel readers of one table share; sent in place of both.
  std::shared_ptr<const AnswerText> sharedText = nullptr;
  // The answer's ETag, quotes included; empty when it has none.
  std::string etag = {};
  // When set, the answer is this file's bytes in place of any payload.
  std::shared_ptr<const FileAnswer> file = nullptr;
};

// The body a transport sends: none for a 304, else the payload's JSON text.
std::string answerBody(const ApiResponse& response);
// The same, taking the text out of the answer instead of copying it.
std::string answerBody(ApiResponse&& response);

ApiResponse okResponse(Json payload);
// { error: message, ...extra } where extra is an object of further fields.
ApiResponse errorResponse(int status, std::string_view message, const Json& extra = Json::object());

}  // namespace velmora::api
