/*
 * Checks the configuration built into the desktop program, the parsers that read it and the
 * decoding of the window icon. Most tests build the configuration or package data through the
 * program's own functions and compare the result with literals, so an intended change of version,
 * window size or policy has to be made here too. The others feed in malformed versions, addresses
 * and images and expect an exception or an empty result.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/config/app_config.hpp"
#include "host/config/app_context.hpp"
#include "host/config/window_icon.hpp"
#include "host/plugins/updater_settings.hpp"

namespace velmora::host::config {
namespace {

// Splits a policy at the semicolons and each directive at white space, so "img-src 'self' data:"
// becomes the key img-src with the list 'self', data:. An entry is created by its first source, so
// a directive without sources leaves no trace, and sources of a repeated name join one list.
std::map<std::string, std::vector<std::string>> directives(std::string_view policy) {
  std::map<std::string, std::vector<std::string>> parsed;
  std::stringstream all{std::string(policy)};
  std::string directive;
  while (std::getline(all, directive, ';')) {
    std::stringstream words(directive);
    std::string name;
    std::string source;
    words >> name;
    while (words >> source) parsed[name].push_back(source);
  }
  return parsed;
}

TEST(AppConfig, MainWindowAsConfigured) {
  const auto config = buildConfig();
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& main = mainWindow(config);
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Velmora");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.minWidth, 900);
  EXPECT_EQ(main.minHeight, 600);
  EXPECT_TRUE(main.center);
  EXPECT_TRUE(main.resizable);
  EXPECT_TRUE(main.create);
  EXPECT_FALSE(main.incognito);
  EXPECT_EQ(config.productName, "Velmora");
  EXPECT_EQ(config.version, "1.0.4");
  EXPECT_EQ(config.identifier.size(), 24u);
}

// Whole maps are compared, so an additional directive fails the test just as a missing one does.
// The order of directives does not matter, but the order of sources within one does.
TEST(AppConfig, ContentSecurityPolicyHasTheNineDirectives) {
  const auto parsed = directives(buildConfig().security.csp);
  const std::map<std::string, std::vector<std::string>> expected{
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:", "https:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", {"'self'", "ipc:", std::string(IPC_ORIGIN), "https:"}},
      {"frame-ancestors", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'self'"}},
  };
  EXPECT_EQ(parsed, expected);
}

TEST(AppConfig, UpdaterEntryIsReadableByTheUpdater) {
  const auto config = buildConfig();
  // The entry is indexed through a const object below, which needs the key to exist, so the test
  // stops here if it does not.
  ASSERT_TRUE(config.plugins.contains("updater"));
  EXPECT_EQ(config.plugins.size(), 1u);
  const auto settings = plugins::parseUpdaterSettings(config.plugins["updater"]);
  ASSERT_EQ(settings.endpoints.size(), 1u);
  EXPECT_TRUE(settings.endpoints[0].ends_with("/updates/windows.json"));
  EXPECT_EQ(settings.installMode, "passive");
  EXPECT_EQ(std::string(UPDATER_PUBKEY).size(), 152u);
}

TEST(AppConfig, PackageInformation) {
  const auto info = buildPackageInfo();
  EXPECT_EQ(info.name, "Velmora");
  EXPECT_EQ(info.version, (SemVer{1, 0, 4, "", ""}));
  EXPECT_EQ(info.description, "Velmora desktop app (offline-first)");
  EXPECT_EQ(info.packageName, "velmora");
}

TEST(AppConfig, SemanticVersions) {
  EXPECT_EQ(parseSemVer("1.0.4-beta.2+build.7"), (SemVer{1, 0, 4, "beta.2", "build.7"}));
  // Refused are too few or too many numbers, a leading zero, a letter as a number, an empty part
  // after the hyphen or plus, and a leading v.
  for (const char* bad : {"", "1.0", "1.0.4.5", "01.0.4", "1.0.x", "1.0.4-", "1.0.4+", "v1.0.4"}) {
    EXPECT_THROW(parseSemVer(bad), std::invalid_argument) << bad;
  }
}

// Each case spoils one compiled value and leaves the others at their defaults, so the exception is
// owed to that value.
TEST(AppConfig, CompiledValuesThatDoNotParseFailTheContext) {
  const embed::EmbeddedFileTable none({}, {}, {});
  CompiledValues badVersion;
  badVersion.version = "1.0";
  EXPECT_THROW(buildAppContextFrom(badVersion, none), std::invalid_argument);
  CompiledValues badAddress;
  badAddress.devUrl = "not an address";
  EXPECT_THROW(buildAppContextFrom(badAddress, none), std::invalid_argument);
}

TEST(WindowIcon, DecodesTheLogoAtTheRequestedSize) {
  const auto icon = decodeWindowIcon(embeddedIconPng(), 48);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 48);
  EXPECT_EQ(icon->height, 48);
  // Four bytes for each pixel and no padding between rows: 48 * 48 * 4 = 9216 bytes.
  EXPECT_EQ(icon->rgba.size(), 48u * 48u * 4u);
}

TEST(WindowIcon, BrokenImageGivesNoIcon) {
  // Begins like a PNG and then breaks off, so a glance at the first four bytes is not enough to
  // refuse it. Empty input has to give no icon as well.
  const std::vector<std::uint8_t> notPng{0x89, 'P', 'N', 'G', 0, 1, 2};
  EXPECT_FALSE(decodeWindowIcon(notPng, 48).has_value());
  EXPECT_FALSE(decodeWindowIcon({}, 48).has_value());
}

}  // namespace
}  // namespace velmora::host::config
