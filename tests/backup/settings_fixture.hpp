#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "core/backup/backup_settings.hpp"
#include "core/files/file_write_scope.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/memory_store.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup::testing {

// A memory store holding an owner account, a data folder of its own (for the device key), and a
// fake clock on 2025-06-10 at 10:00 UTC.
class SettingsTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStartMs = 1'749'549'600'000;

  void SetUp() override {
    store_ = std::make_shared<store::MemoryStore>();
    store::setStore(store_);
    store::setDataFolder(data_.path());
    store_->put("users", record("user-owner", owner()));
  }
  void TearDown() override {
    files::installFileWriteScope(nullptr);
    store::setStore(nullptr);
  }

  static BackupSettingsChange passwordChange(std::string password) {
    BackupSettingsChange change;
    change.password = std::move(password);
    return change;
  }

  // The stored record's data exactly as the database holds it.
  Json rawSettings() { return store_->get("_meta", BACKUP_SETTINGS_ID).value().data; }

  TempFolder data_;
  std::shared_ptr<store::MemoryStore> store_;
  util::ScopedFakeClock clock_{kStartMs, 1};
};

}  // namespace velmora::backup::testing
