#pragma once

#include <filesystem>

namespace velmora::store {

// The application's data folder (database, session table, device key,
// granted folders). Set once at start by the program; tests set their own.
void setDataFolder(std::filesystem::path folder);
// Throws StoreError while none is set.
std::filesystem::path dataFolder();

}  // namespace velmora::store
