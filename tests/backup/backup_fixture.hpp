/*
 * Shared setup for the backup tests: it makes stored records, takes snapshots of a store and gives
 * a test its own memory store and temporary data folder. The current store and data folder are
 * global settings, so MemoryStoreTest installs both before each test and takes the store out
 * afterwards.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/backup/backup_format.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/memory_store.hpp"
#include "core/store/record_store.hpp"

namespace velmora::backup::testing {

inline store::StoredRecord record(std::string id, Json data,
                                  std::string createdAt = "2025-01-01T00:00:00.000Z",
                                  std::string updatedAt = "2025-01-01T00:00:00.000Z") {
  return {std::move(id), std::move(data), std::move(createdAt), std::move(updatedAt)};
}

using StoreContents = std::vector<std::pair<std::string, std::vector<store::StoredRecord>>>;

// Tables and rows keep the store's order, so comparing two snapshots also notices a changed order.
inline StoreContents contentsOf(store::RecordStore& store) {
  StoreContents out;
  for (const auto& table : store.tables()) out.emplace_back(table, store.all(table));
  return out;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test programs running side by side apart, and the counter separates the
    // folders within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-backup-test-" + std::to_string(::getpid()) + "-" + std::to_string(next()++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw when removal
    // fails.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  static int& next() {
    static int counter = 0;
    return counter;
  }
  std::filesystem::path path_;
};

// Installs a fresh memory store for one test, and a data folder for the staged files.
class MemoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<store::MemoryStore>();
    store::setStore(store_);
    store::setDataFolder(dataFolder_.path());
  }
  void TearDown() override { store::setStore(nullptr); }
  store::MemoryStore& store() { return *store_; }

 private:
  // Shared with the global setting, so store() keeps working after a test calls setStore(nullptr).
  std::shared_ptr<store::MemoryStore> store_;
  TempFolder dataFolder_;
};

inline Json owner() { return Json{{"userId", "owner"}, {"role", "owner"}, {"active", true}}; }

}  // namespace velmora::backup::testing
