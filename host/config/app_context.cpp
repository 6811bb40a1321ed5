/*
 * Gathers the configuration, package record, window icon, embedded files and permissions into the
 * one context the host runs with; a compiled value that does not parse throws before any context
 * exists.
 */
#include "host/config/app_context.hpp"

#include <utility>

namespace velmora::host::config {

ApplicationContext build_app_context(embed::EmbeddedFileTable files) {
  return buildAppContextFrom(CompiledValues{}, files);
}

ApplicationContext buildAppContextFrom(const CompiledValues& values,
                                       embed::EmbeddedFileTable files) {
  auto appConfig = buildConfig(values);
  auto icon = decodeWindowIcon(embeddedIconPng(), largeIconSize());
  auto package = buildPackageInfo(values);
  return ApplicationContext{std::move(appConfig), std::move(package), std::move(icon), files,
                            appPermissionTable(), &pluginManifests()};
}

}  // namespace velmora::host::config
