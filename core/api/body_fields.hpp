#pragma once

#include <string>
#include <string_view>

#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

// Reading fields of a request body the way the routes do.
namespace velmora::api {

// An object that is neither null nor a list.
inline bool isPlainObject(const Json& value) { return value.is_object(); }

// A body that is not an object counts as one without fields.
inline const Json* bodyField(const Json& body, std::string_view name) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find(name);
  return found == body.end() ? nullptr : &*found;
}

// The field trimmed when it is a text, else empty.
inline std::string trimmedText(const Json& body, std::string_view name) {
  const Json* value = bodyField(body, name);
  if (value == nullptr || !value->is_string()) return {};
  return util::webTrim(value->get_ref<const std::string&>());
}

inline const Json& fieldOrNull(const Json& body, std::string_view name) {
  static const Json kNull;
  const Json* value = bodyField(body, name);
  return value == nullptr ? kNull : *value;
}

}  // namespace velmora::api
