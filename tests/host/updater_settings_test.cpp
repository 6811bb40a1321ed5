/*
 * Checks the updater settings parser against the endpoint and public key compiled into the app:
 * the full settings must parse, and variants spoiled in one place must throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/config/app_config.hpp"
#include "host/plugins/updater_settings.hpp"

namespace velmora::host::plugins {
namespace {

Json validSettings() {
  // The inner braces around the endpoint make a one-element JSON array, while the key and value
  // pairs become objects.
  return {{"endpoints", {std::string(config::UPDATER_ENDPOINT)}},
          {"pubkey", std::string(config::UPDATER_PUBKEY)},
          {"windows", {{"installMode", "passive"}}}};
}

TEST(UpdaterSettings, ReadsTheKeyOfTheCompiledPublicKey) {
  const auto settings = parseUpdaterSettings(validSettings());
  // The key id in the comment line is the little-endian id, written in hex.
  EXPECT_EQ(settings.pubkey.keyId[0], 0x5A);
  EXPECT_EQ(settings.pubkey.keyId[7], 0x2A);
}

TEST(UpdaterSettings, UnreadableSettingsAreRefused) {
  struct Case {
    const char* what;
    Json settings;
  };
  auto without = [](const char* key) {
    auto s = validSettings();
    s.erase(key);
    return s;
  };
  auto with = [](const char* key, Json value) {
    auto s = validSettings();
    s[key] = std::move(value);
    return s;
  };
  // Apart from the null first case, each entry differs from the valid settings in one key, so a
  // missing throw points at that key's check.
  const Case cases[] = {
      {"no settings", Json()},
      {"no endpoints", without("endpoints")},
      {"empty endpoints", with("endpoints", Json::array())},
      {"plain http", with("endpoints", {"http://updates.example.com/updates/windows.json"})},
      {"no key", without("pubkey")},
      {"key not base64", with("pubkey", "%%%")},
      {"key without comment line", with("pubkey", "UldSYUN4VXdqNTIwS3JmMVVKRTNGSFd2cmpD")},
      {"unknown install mode", with("windows", {{"installMode", "silent"}})},
      {"windows not an object", with("windows", "passive")},
  };
  for (const auto& c : cases) {
    // Another exception type also fails the case, such as the JSON library's own type error, which
    // does not derive from std::runtime_error; the loop still runs the remaining cases.
    EXPECT_THROW(parseUpdaterSettings(c.settings), std::runtime_error) << c.what;
  }
}

}  // namespace
}  // namespace velmora::host::plugins
