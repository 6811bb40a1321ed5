#pragma once

#include <filesystem>

// Files the user chose in the desktop's open dialog during this run: the only files outside the
// data folder that the core reads because the page asked. The loopback server has no dialog, so
// there nothing is ever chosen.
namespace velmora::files {

void grantChosenFile(const std::filesystem::path& file);
// Compared absolute and normalised; a path with a ".." part is never chosen.
[[nodiscard]] bool isChosenFile(const std::filesystem::path& file);

}  // namespace velmora::files
