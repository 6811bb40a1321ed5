/*
 * Checks how secrets are sealed with a key kept in the data folder, and when they open again. Each
 * test points the process at a fresh folder with setDataFolder(), which decides the key that
 * sealForDevice() and openOnDevice() use. Three outcomes are told apart: a missing or different
 * key, or an altered value, opens to nothing; a damaged key file throws; and sealing creates a key
 * where no usable one exists.
 */
#include "core/store/device_secret.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/data_folder.hpp"
#include "core/store/record_store.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

using testing::TempFolder;

TEST(DeviceSecret, SealsIntoAnObjectThatOpensOnlyHere) {
  TempFolder folder;
  setDataFolder(folder.path());
  const Json sealed = sealForDevice("refresh-token-123");
  ASSERT_TRUE(sealed.is_object());
  EXPECT_EQ(sealed.dump().find("refresh-token-123"), std::string::npos);
  EXPECT_EQ(openOnDevice(sealed), "refresh-token-123");
  // Sealing the same text twice must give different results, so that equal secrets can't be
  // recognised by their sealed form.
  EXPECT_NE(sealForDevice("refresh-token-123")["iv"], sealed["iv"]);

  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / "device.key").c_str(), &info), 0);
  // The mask keeps the nine permission bits; 0600 lets only the owner read and write the key.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(info.st_size, 32);

  TempFolder other;
  setDataFolder(other.path());
  EXPECT_EQ(openOnDevice(sealed), std::nullopt) << "no key here yet, and none is made";
  EXPECT_FALSE(std::filesystem::exists(other.path() / "device.key"));
  // Sealing creates a key in the second folder, so the next check meets a wrong key instead of a
  // missing one.
  sealForDevice("x");
  EXPECT_EQ(openOnDevice(sealed), std::nullopt) << "another device's key";
}

TEST(DeviceSecret, AnythingButAnUntouchedSealedValueOpensToNothing) {
  TempFolder folder;
  setDataFolder(folder.path());
  const Json sealed = sealForDevice("secret");
  Json flipped = sealed;
  std::string data = flipped["data"].get<std::string>();
  // Picks a letter that differs from the present one whatever it is: 'A' becomes 'B', anything
  // else becomes 'A'.
  data[0] = data[0] == 'A' ? 'B' : 'A';
  flipped["data"] = data;
  Json extra = sealed;
  extra["more"] = true;
  // Each entry breaks one thing: the type, the members, the data, an added member, the length of
  // the iv or the number under "sealed".
  const std::vector<Json> bad = {
      Json("secret"),
      Json::object(),
      flipped,
      extra,
      Json{{"sealed", 1}, {"iv", "AAAA"}, {"data", sealed["data"]}},
      Json{{"sealed", 2}, {"iv", sealed["iv"]}, {"data", sealed["data"]}}};
  for (const Json& value : bad) EXPECT_EQ(openOnDevice(value), std::nullopt) << value.dump();
}

TEST(DeviceSecret, AnUnreadableKeyFileIsKeptAsideWhenANewSecretIsSealed) {
  // A key of 5 bytes instead of 32, an empty one, and a folder in the key's place.
  const std::function<void(const std::filesystem::path&)> damages[] = {
      [](const std::filesystem::path& key) { std::ofstream(key) << "short"; },
      [](const std::filesystem::path& key) { std::ofstream(key).flush(); },
      [](const std::filesystem::path& key) { std::filesystem::create_directory(key); },
  };
  for (const auto& damage : damages) {
    TempFolder folder;
    setDataFolder(folder.path());
    damage(folder.path() / "device.key");
    // A damaged key is an error and not an empty result, which would look the same as having no
    // key.
    EXPECT_THROW(
        (void)openOnDevice(
            Json{{"sealed", 1}, {"iv", "AAAAAAAAAAAAAAAA"}, {"data", "AAAAAAAAAAAAAAAAAAAAAAAA"}}),
        StoreError);
    const Json sealed = sealForDevice("x");
    EXPECT_EQ(openOnDevice(sealed), "x");
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "device.key"), 32u);
    // rfind with position 0 can match only at the start, so this counts the names beginning with
    // the prefix.
    const auto kept = std::count_if(std::filesystem::directory_iterator(folder.path()),
                                    std::filesystem::directory_iterator(), [](const auto& entry) {
                                      return entry.path().filename().string().rfind(
                                                 "device.key.damaged-", 0) == 0;
                                    });
    EXPECT_EQ(kept, 1);
  }
}

TEST(DeviceSecret, ThreadsStartingTogetherShareOneKey) {
  TempFolder folder;
  setDataFolder(folder.path());
  // Sized before the threads start: each writes its own element, so no lock is needed as long as
  // the vector doesn't grow.
  std::vector<Json> sealed(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    threads.emplace_back([&sealed, i] { sealed[i] = sealForDevice(std::to_string(i)); });
  }
  for (auto& thread : threads) thread.join();
  // A thread that had sealed with a key of its own, later replaced by another thread's, would
  // leave a value that fails to open here.
  for (std::size_t i = 0; i < sealed.size(); ++i)
    EXPECT_EQ(openOnDevice(sealed[i]), std::to_string(i));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++files;
  EXPECT_EQ(files, 1U) << "no temporary file is left behind";
}

}  // namespace
}  // namespace velmora::store
