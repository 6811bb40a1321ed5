#pragma once

#include <string>

#include "embed/serving/embedded_file_table.hpp"
#include "host/protocol/asset_protocol.hpp"

namespace velmora::host::protocol {

// Answers from the embedded files by the shared serving rules, with `policy` on HTML answers.
ServeFile serveEmbeddedFiles(const embed::EmbeddedFileTable& files, std::string policy);

}  // namespace velmora::host::protocol
