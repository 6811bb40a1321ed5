/*
 * Turns the compiled-in values into the configuration and package records that the host starts
 * from. buildConfig and buildPackageInfo take the same CompiledValues and share no state, so
 * either can run first. buildConfig stores the version as plain text and checks the development
 * address, while buildPackageInfo is the one that parses the version. mainWindow later looks up
 * the window that buildConfig labels "main".
 */
#include "host/config/app_config.hpp"

#include <charconv>
#include <stdexcept>

#include <glib.h>

namespace velmora::host::config {
namespace {

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Walks the text dot by dot. An empty part fails, so "rc..1" and "rc." are refused while "rc.1"
// passes.
bool isIdentifierList(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part.empty() || part.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"
                                               "opqrstuvwxyz-") != std::string_view::npos) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

unsigned parseNumber(std::string_view part, std::string_view whole) {
  const auto bad = [&] {
    return std::invalid_argument("not a semantic version: " + std::string(whole));
  };
  // Zero may stand alone but not lead: "0" and "10" pass, "01" fails.
  if (!isDigits(part) || (part.size() > 1 && part[0] == '0')) throw bad();
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The part is known to be digits by now, so this catches a number too large for unsigned.
  if (ec != std::errc() || end != part.data() + part.size()) throw bad();
  return value;
}

void checkAddress(std::string_view text) {
  GError* error = nullptr;
  // g_uri_parse needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  GUri* uri = g_uri_parse(copy.c_str(), G_URI_FLAGS_NONE, &error);
  if (uri == nullptr) {
    std::string message = error != nullptr ? error->message : "invalid";
    g_clear_error(&error);
    throw std::invalid_argument("not a valid address: " + copy + " (" + message + ")");
  }
  // The scheme is copied and the host tested before the unref, because both pointers belong to the
  // GUri.
  const std::string scheme = g_uri_get_scheme(uri);
  const bool hasHost = g_uri_get_host(uri) != nullptr && *g_uri_get_host(uri) != '\0';
  g_uri_unref(uri);
  if ((scheme != "http" && scheme != "https") || !hasHost) {
    throw std::invalid_argument("not a valid address: " + copy);
  }
}

}  // namespace

SemVer parseSemVer(std::string_view text) {
  const auto bad = [&] {
    return std::invalid_argument("not a semantic version: " + std::string(text));
  };
  SemVer version;
  std::string_view core = text;
  // Build metadata is cut off before the search for '-', since it may contain one: "1.0.0+a-b" has
  // metadata "a-b" and no pre-release.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    version.buildMeta = std::string(core.substr(plus + 1));
    if (!isIdentifierList(version.buildMeta)) throw bad();
    core = core.substr(0, plus);
  }
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(core.substr(dash + 1));
    if (!isIdentifierList(version.pre)) throw bad();
    core = core.substr(0, dash);
  }
  const auto first = core.find('.');
  const auto second = first == std::string_view::npos ? first : core.find('.', first + 1);
  if (second == std::string_view::npos) throw bad();
  version.major = parseNumber(core.substr(0, first), text);
  version.minor = parseNumber(core.substr(first + 1, second - first - 1), text);
  version.patch = parseNumber(core.substr(second + 1), text);
  return version;
}

AppConfig buildConfig(const CompiledValues& values) {
  AppConfig config;
  config.productName = values.productName;
  config.version = values.version;
  config.identifier = values.identifier;

  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = values.productName;
  main.width = 1280;
  main.height = 800;
  main.minWidth = 900;
  main.minHeight = 600;
  main.center = true;
  config.windows.push_back(std::move(main));

  config.security.csp = CONTENT_SECURITY_POLICY;

  checkAddress(values.devUrl);
  config.build.devUrl = values.devUrl;
  config.build.frontendDist = FRONTEND_DIST;
  config.build.bundleIcons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                              "icons/icon.icns", "icons/icon.ico"};

  config.plugins["updater"] = {
      {"endpoints", Json::array({UPDATER_ENDPOINT})},
      {"pubkey", UPDATER_PUBKEY},
      {"windows", {{"installMode", UPDATER_INSTALL_MODE}}},
  };
  return config;
}

PackageInfo buildPackageInfo(const CompiledValues& values) {
  PackageInfo info;
  info.name = values.productName;
  info.version = parseSemVer(values.version);
  info.authors = MAKER_NAME;
  info.description = "Velmora desktop app (offline-first)";
  info.packageName = "velmora";
  return info;
}

// The reference points into `config`, so it lasts no longer than that object and its unchanged
// window list.
const WindowConfig& mainWindow(const AppConfig& config) {
  for (const auto& window : config.windows) {
    if (window.label == "main") return window;
  }
  throw std::logic_error("the configuration has no window \"main\"");
}

}  // namespace velmora::host::config
