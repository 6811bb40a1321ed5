#include <gtest/gtest.h>

#include "host/webview/crash_window.hpp"

namespace velmora::host::webview {
namespace {

using std::chrono::seconds;

TEST(CrashWindow, ReloadsOccasionalEndsAndStopsOnRepeatedOnes) {
  CrashWindow crashes(3, seconds(30));
  const CrashWindow::Clock::time_point t0{};
  EXPECT_TRUE(crashes.record(t0));
  EXPECT_TRUE(crashes.record(t0 + seconds(10)));
  // The third end within the span: the page keeps dying, so no further reload.
  EXPECT_FALSE(crashes.record(t0 + seconds(20)));
}

TEST(CrashWindow, EndsOutsideTheSpanAreForgotten) {
  CrashWindow crashes(3, seconds(30));
  const CrashWindow::Clock::time_point t0{};
  EXPECT_TRUE(crashes.record(t0));
  EXPECT_TRUE(crashes.record(t0 + seconds(20)));
  // The first end is past the span by now; two within it still reload.
  EXPECT_TRUE(crashes.record(t0 + seconds(45)));
  EXPECT_FALSE(crashes.record(t0 + seconds(46)));
}

}  // namespace
}  // namespace velmora::host::webview
