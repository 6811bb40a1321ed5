#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"

#include "embed/serving/content_policy.hpp"

namespace velmora::host::config {

// Everything below is fixed at build time; the program reads no file, variable or option of its
// own to change it.
inline constexpr std::string_view PRODUCT_NAME = "Velmora";
inline constexpr std::string_view APP_VERSION = "1.0.4";
// Names the per-user data folder.
inline constexpr std::string_view APP_IDENTIFIER = "com.velmorasalon.desktop";
inline constexpr std::string_view MAKER_NAME = "Velmora Salon Software";

// The page's origin: a scheme of our own, registered as secure and CORS-enabled.
inline constexpr std::string_view APP_SCHEME = "velmora";
inline constexpr std::string_view APP_ORIGIN = "velmora://localhost";
// Native commands travel as same-origin POSTs, so the command channel is the app origin itself.
inline constexpr std::string_view IPC_ORIGIN = APP_ORIGIN;

// Shared with the loopback server, which serves the same pages.
inline constexpr std::string_view CONTENT_SECURITY_POLICY = embed::CONTENT_SECURITY_POLICY;

inline constexpr std::string_view UPDATER_ENDPOINT =
    "https://updates.velmorasalon.com/updates/windows.json";
// A minisign public key file (comment line and key line), base64-encoded.
inline constexpr std::string_view UPDATER_PUBKEY =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMkFCNDlEOEYzMDE1MEI1QQpSV1JhQ3hVd2o1Mj"
    "BLcmYxVUpFM0ZIV3ZyakNaZXVUc0c5dFBxU0pWeXhOMS83UXh0VTZQSkRrbgo=";
inline constexpr std::string_view UPDATER_INSTALL_MODE = "passive";

inline constexpr std::string_view DEV_URL = "http://localhost:5173";
inline constexpr std::string_view FRONTEND_DIST = "../dist";

struct WindowConfig {
  std::string label;
  std::string url;  // a path inside the embedded files
  std::string title;
  int width = 800;
  int height = 600;
  int minWidth = 0;
  int minHeight = 0;
  bool center = false;
  bool create = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool fullscreen = false;
  bool maximized = false;
  bool alwaysOnTop = false;
  bool incognito = false;  // website data persists between runs
};

struct SecurityConfig {
  std::string csp;
  bool freezePrototype = false;
  bool assetProtocol = false;  // serving arbitrary local files to the page stays off
};

struct BuildConfig {
  std::string devUrl;
  std::string frontendDist;
  std::vector<std::string> bundleIcons;
};

struct AppConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  // Per plugin name; only "updater" has an entry.
  Json plugins = Json::object();
};

struct SemVer {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  std::string pre;
  std::string buildMeta;

  bool operator==(const SemVer&) const = default;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string packageName;
};

// The values a build compiles in, parsed by buildConfig; tests hand in others.
struct CompiledValues {
  std::string_view productName = PRODUCT_NAME;
  std::string_view version = APP_VERSION;
  std::string_view identifier = APP_IDENTIFIER;
  std::string_view devUrl = DEV_URL;
};

// Throws std::invalid_argument naming the text that is not a semantic version.
SemVer parseSemVer(std::string_view text);

// Throws std::invalid_argument when a compiled value does not parse.
AppConfig buildConfig(const CompiledValues& values = {});
PackageInfo buildPackageInfo(const CompiledValues& values = {});

// The window labelled "main".
const WindowConfig& mainWindow(const AppConfig& config);

}  // namespace velmora::host::config
