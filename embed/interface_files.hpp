#pragma once

#include "embed/serving/embedded_file_table.hpp"

namespace velmora::embed {

// The interface of this build (target velmora_interface_files), generated from app/dist.
const EmbeddedFileTable& interfaceFiles();

}  // namespace velmora::embed
