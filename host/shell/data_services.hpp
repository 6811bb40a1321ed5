#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmora::host::shell {

// The core's files the host opens at start and closes before every exit.
struct DataServices {
  // Throws std::runtime_error with the reason when a database cannot be opened (store::StartRefused
  // when the reason is a sentence for the user). Answers a sentence to show before the window
  // when the program starts with a record file the page offers a way out of.
  std::function<std::optional<std::string>(const std::filesystem::path& folder)> open;
  // Drains pending writes, then closes. Harmless when open failed or never ran.
  std::function<void()> close;
  // Work worth having done before the first request but not worth delaying the window for; run
  // off the main thread once the window exists. May be empty.
  std::function<void()> warm;
};

// The record store (velmora.db) and the remembered-session table of the core.
DataServices coreDataServices();

// $XDG_DATA_HOME (or ~/.local/share) and $XDG_CACHE_HOME (or ~/.cache), each with the
// application identifier.
std::filesystem::path userDataFolder();
std::filesystem::path userCacheFolder();

}  // namespace velmora::host::shell
