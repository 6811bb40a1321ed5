#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/record_store.hpp"
#include "core/store/sqlite_store.hpp"

// Opening the record file when the program starts, and the way out when it cannot be used.
namespace velmora::store {

// A fault of velmora.db that the program starts with: the page shows the sentence and offers to
// set the file aside, then to restore a backup or to start afresh.
enum class StoreFaultKind { damaged, empty };
struct StoreFault {
  StoreFaultKind kind;
  std::string sentence;
};
// "damaged" or "empty", as the page reads it.
std::string_view storeFaultId(StoreFaultKind kind);

// A fault that ends the program at start; what() is the sentence for the user.
class StartRefused : public StoreError {
 public:
  using StoreError::StoreError;
};

// The sentence for a full disk at start, naming the data folder.
std::string diskFullAtStart(const std::filesystem::path& folder);

// Throws StartRefused, naming the folder and what the user can do, when the data folder is one
// the program cannot keep the salon in: on a read-only file system, or (it or its record files)
// belonging to another user of the computer.
void refuseUnusableFolder(const std::filesystem::path& folder);

// Exactly one of the two is set.
struct StartedStore {
  std::shared_ptr<SqliteStore> store;
  std::optional<StoreFault> fault;
};

// Opens velmora.db in `folder` (made when missing) and checks that its pages read back whole.
// A damaged file, or an empty one in a folder that has been used before, answers a fault and no
// store; such a file is neither written to nor taken for a new salon. A folder in its place, a
// full disk or a folder refuseUnusableFolder refuses throw StartRefused. Any other failure to open
// throws StoreError with the reason.
StartedStore openStoreAtStart(const std::filesystem::path& folder);

// The fault the program runs with; while one is set the local API answers it and nothing else.
void setStoreFault(std::optional<StoreFault> fault);
std::optional<StoreFault> storeFault();

// The way out of the fault: velmora.db is set aside with its WAL (kept, never deleted), a new
// empty store is opened and installed, and the fault is cleared. Answers the file's new name, or
// nothing when no fault was set. Throws StoreError when the new store cannot be opened.
std::optional<std::string> startAfresh(const std::filesystem::path& folder);

}  // namespace velmora::store
