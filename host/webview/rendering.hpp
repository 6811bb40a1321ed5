#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace velmora::host::webview {

// Whether the folder holds a GPU render node (renderD128...), the device a hardware GL driver
// draws through.
bool hasGpuRenderNode(const std::filesystem::path& driFolder);

// Without a GPU, GL is a software rasterizer: composited layers then cost the CPU shader
// compiles and a full-window composite on every frame, far more than painting the page
// directly, so the view paints without them. With a GPU the web view's own choice stands.
void choosePainting(WebKitSettings* settings, const std::filesystem::path& driFolder = "/dev/dri");

}  // namespace velmora::host::webview
