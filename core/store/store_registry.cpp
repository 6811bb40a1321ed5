/*
 * Keeps the process's one record store behind a mutex; getStore and findStore hand out shared
 * ownership, so a store that setStore replaces stays alive until its last holder lets go.
 */
#include <mutex>

#include "core/store/record_store.hpp"

namespace velmora::store {
namespace {
std::mutex registryMutex;
std::shared_ptr<RecordStore> currentStore;
}  // namespace

std::shared_ptr<RecordStore> getStore() {
  std::lock_guard lock(registryMutex);
  if (!currentStore) throw StoreError("The record store is not open.");
  return currentStore;
}

std::shared_ptr<RecordStore> findStore() {
  std::lock_guard lock(registryMutex);
  return currentStore;
}

void setStore(std::shared_ptr<RecordStore> store) {
  std::lock_guard lock(registryMutex);
  currentStore = std::move(store);
}

}  // namespace velmora::store
