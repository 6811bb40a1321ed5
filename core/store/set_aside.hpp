#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::store {

// Moves a database file out of the way without losing it: `file` becomes
// "<name>.<why>-<UTC time>" in the same folder, and its -wal and -shm files move with it under the
// matching names, so the moved file still opens with everything it held. Answers the new path.
// Throws StoreError when the file cannot be moved.
std::filesystem::path setAside(const std::filesystem::path& file, std::string_view why);

}  // namespace velmora::store
