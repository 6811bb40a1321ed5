#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "core/store/record_store.hpp"
#include "core/store/sqlite_store.hpp"

namespace velmora::bench {

// One database per size in a folder of its own under one temporary root, each filled once and
// all removed at exit.
class SalonStores {
 public:
  SalonStores() = default;
  SalonStores(const SalonStores&) = delete;
  SalonStores& operator=(const SalonStores&) = delete;
  ~SalonStores() {
    store::setStore(nullptr);
    stores_.clear();
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  // The store of `size`, made and handed to `fill` (installed as the process's store) the first
  // time; installed as the process's store.
  store::SqliteStore& use(int size, const std::function<void(store::SqliteStore&)>& fill) {
    auto& held = stores_[size];
    if (!held) {
      const auto at = folder(size);
      std::filesystem::create_directories(at);
      held = store::openSqliteStore(at);
      if (held->openError()) throw store::StoreError(*held->openError());
      store::setStore(held);
      fill(*held);
    }
    store::setStore(held);
    return *held;
  }

  std::shared_ptr<store::SqliteStore> storeOf(int size) const { return stores_.at(size); }

  std::filesystem::path folder(int size) {
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX");
      root_ = ::mkdtemp(pattern.data());
    }
    return root_ / std::to_string(size);
  }

 private:
  std::filesystem::path root_;
  std::map<int, std::shared_ptr<store::SqliteStore>> stores_;
};

}  // namespace velmora::bench
