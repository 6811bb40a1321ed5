#pragma once

#include <string_view>

namespace velmora::embed {

// The Content-Type of an answer from the key of the file that answers and its bytes: ".svg" by
// name, then what the bytes themselves show, then the extension; anything else is "text/html".
std::string_view contentTypeFor(std::string_view key, std::string_view body);

}  // namespace velmora::embed
