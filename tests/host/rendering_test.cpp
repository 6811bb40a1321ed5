#include "host/webview/rendering.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/store/temp_folder.hpp"

namespace velmora::host::webview {
namespace {

TEST(Rendering, OnlyARenderNodeCountsAsAGpu) {
  const store::testing::TempFolder dri;
  EXPECT_FALSE(hasGpuRenderNode(dri.path() / "missing"));
  EXPECT_FALSE(hasGpuRenderNode(dri.path()));
  // A display-only card node is no GPU for drawing.
  std::ofstream(dri.path() / "card0").put('x');
  EXPECT_FALSE(hasGpuRenderNode(dri.path()));
  std::ofstream(dri.path() / "renderD128").put('x');
  EXPECT_TRUE(hasGpuRenderNode(dri.path()));
}

}  // namespace
}  // namespace velmora::host::webview
