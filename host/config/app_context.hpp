#pragma once

#include <optional>

#include "embed/serving/embedded_file_table.hpp"
#include "host/config/app_config.hpp"
#include "host/config/permission_table.hpp"
#include "host/config/window_icon.hpp"

namespace velmora::host::config {

// What the host runs with, built once per start on the context thread.
struct ApplicationContext {
  AppConfig config;
  PackageInfo package;
  std::optional<WindowIcon> defaultWindowIcon;  // none: the platform's default icon
  embed::EmbeddedFileTable files;
  PermissionTable permissions;           // the main window's resolved capability
  const Manifests* manifests = nullptr;  // travel with the table
};

// Throws std::invalid_argument when a compiled value does not parse.
ApplicationContext build_app_context(embed::EmbeddedFileTable files);
ApplicationContext buildAppContextFrom(const CompiledValues& values,
                                       embed::EmbeddedFileTable files);

}  // namespace velmora::host::config
