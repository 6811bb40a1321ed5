/*
 * Checks what a page can set in motion: the verdict a navigation gets from its address and kind,
 * and the name a download gets on disk. The first two tests are plain tables. The third works in a
 * real temp folder, where each reservation changes what the next call finds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/webview/downloads.hpp"
#include "host/webview/navigation.hpp"

namespace velmora::host::webview {
namespace {

TEST(Navigation, WhereEachAddressGoes) {
  using enum NavigationVerdict;
  using enum NavigationKind;
  struct Case {
    const char* uri;
    NavigationKind kind;
    NavigationVerdict expected;
  };
  const Case cases[] = {
      {"velmora://localhost/index.html", Other, Stay},
      {"velmora://localhost/", LinkClick, Stay},
      {"velmora://localhost", Other, Stay},
      {"velmora://localhost.evil.example/", Other, Drop},
      {"velmora://localhost/", NewWindow, Drop},
      {"https://wa.me/919800000000?text=Hi", LinkClick, External},
      {"https://wa.me/919800000000?text=Hi", NewWindow, External},
      {"HTTP://example.com/", NewWindow, External},
      {"mailto:salon@example.com", LinkClick, External},
      {"tel:+919800000000", NewWindow, External},
      {"https://example.com/", Other, Drop},  // scripted, redirect or frame: not the user's click
      {"file:///etc/passwd", NewWindow, Drop},
      {"file:///etc/passwd", LinkClick, Drop},
      {"javascript:alert(1)", LinkClick, Drop},
      {"ftp://example.com/", LinkClick, Drop},
      {"blob:velmora://localhost/0b6c-11", LinkClick, Download},
      {"blob:velmora://localhost/0b6c-11", NewWindow, Download},
      {"blob:https://example.com/0b6c-11", LinkClick, Drop},
      {"data:image/png;base64,iVBORw0KGgo=", LinkClick, Download},
      {"about:blank", Other, Stay},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decideNavigation(c.uri, c.kind), c.expected) << c.uri;
  }
}

TEST(Downloads, SuggestedNamesStayInsideTheFolder) {
  // Slash and backslash both separate folders, and leading dots go, so ../../.bashrc becomes
  // bashrc. A name with nothing left falls back to download.
  const std::pair<const char*, const char*> cases[] = {
      {"bill-2025-0001.pdf", "bill-2025-0001.pdf"},
      {"../../.bashrc", "bashrc"},
      {"a/b\\report.csv", "report.csv"},
      {"..", "download"},
      {"", "download"},
      {"line\nbreak.png", "linebreak.png"},
  };
  for (const auto& [suggested, expected] : cases) {
    EXPECT_EQ(safeDownloadName(suggested), expected) << suggested;
  }
}

TEST(Downloads, TakenNamesGetANumberBeforeTheExtension) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "velmora-downloads";
  // A report (1).csv left by an interrupted run would shift the numbers expected below.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "report.csv") << "kept";

  EXPECT_EQ(reserveDownloadPath(folder, "report.csv"), folder / "report (1).csv");
  // The test writes no file between these calls, so the first one must itself have claimed report
  // (1).csv.
  EXPECT_EQ(reserveDownloadPath(folder, "report.csv"), folder / "report (2).csv");
  EXPECT_EQ(reserveDownloadPath(folder, "poster"), folder / "poster");
  EXPECT_EQ(reserveDownloadPath(folder, "poster"), folder / "poster (1)");
  std::ifstream kept(folder / "report.csv");
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "kept");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora::host::webview
