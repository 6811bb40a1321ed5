#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "host/plugins/updater/updater.hpp"
#include "host/shell/plugin.hpp"

namespace velmora::host::plugins {

struct UpdaterPluginOptions {
  // Where the verified installer is stored; private to this user.
  std::filesystem::path downloadFolder;
  // Lets a test point the updater at its loopback server; the program sets nothing here.
  std::function<void(updater::UpdaterConfig&)> adjust;
};

// The user's cache folder with "updates".
UpdaterPluginOptions defaultUpdaterOptions();

// "updater": check and download_and_install, with the "updater" entry of the plugin settings.
// Once the installer has started, the loop ends with exit code 0, which drains pending writes and
// closes the data before the process ends.
std::unique_ptr<shell::Plugin> makeUpdaterPlugin(UpdaterPluginOptions options);

}  // namespace velmora::host::plugins
