/*
 * Turns hardware acceleration off in the web view's settings when the given folder has no entry
 * whose name starts with "renderD".
 */
#include "host/webview/rendering.hpp"

#include <string_view>
#include <system_error>

namespace velmora::host::webview {

bool hasGpuRenderNode(const std::filesystem::path& driFolder) {
  std::error_code error;
  // The error_code forms do not throw: a missing or unreadable folder ends the loop and counts as
  // having no GPU.
  for (std::filesystem::directory_iterator entry(driFolder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (std::string_view(entry->path().filename().native()).starts_with("renderD")) return true;
  }
  return false;
}

void choosePainting(WebKitSettings* settings, const std::filesystem::path& driFolder) {
  if (hasGpuRenderNode(driFolder)) return;
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace velmora::host::webview
