/*
 * Decides at start whether the record file can be used, and leads out of a fault when it cannot.
 * openStoreAtStart looks at the folder first, then at the file's type and size, and only then
 * opens the database and checks its pages; it ends in a store, a fault or an exception. It
 * installs none of these itself: startAfresh acts only on a fault that was handed to setStoreFault
 * before.
 */
#include "core/store/store_start.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "core/store/folder_lock.hpp"
#include "core/store/set_aside.hpp"

namespace velmora::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDamaged =
    "Velmora's data file (velmora.db) is damaged: part of it can no longer be read. Restore your "
    "latest backup to go on; the damaged file is kept in the data folder.";
constexpr const char* kEmpty =
    "Velmora's data file (velmora.db) is empty, although Velmora has been used on this computer "
    "before. Restore your latest backup, or start afresh as a new salon.";

// Guards currentFault and, through startAfresh, the whole replacement of the file, so storeFault()
// waits while that runs.
std::mutex faultMutex;
std::optional<StoreFault> currentFault;

// Whether the folder holds more than a record file that was only ever created: the session
// table, the device key, the web view's data or a WAL with frames all come after a first start.
bool usedBefore(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name == RECORD_DB_FILE || name == std::string(RECORD_DB_FILE) + "-shm") continue;
    // Made by every start before the record file is opened.
    if (name == FOLDER_LOCK_FILE || name == FOLDER_RAISE_FILE) continue;
    if (name == std::string(RECORD_DB_FILE) + "-wal") {
      // A WAL of zero bytes tells nothing about earlier use. One whose size cannot be read counts
      // as use.
      std::error_code sizeError;
      if (fs::file_size(entry.path(), sizeError) == 0 && !sizeError) continue;
    }
    return true;
  }
  return false;
}

StartedStore faulty(StoreFaultKind kind) {
  return StartedStore{nullptr,
                      StoreFault{kind, kind == StoreFaultKind::damaged ? kDamaged : kEmpty}};
}

}  // namespace

std::string_view storeFaultId(StoreFaultKind kind) {
  return kind == StoreFaultKind::damaged ? "damaged" : "empty";
}

std::string diskFullAtStart(const fs::path& folder) {
  return "The disk is full: Velmora cannot save its data in " + folder.string() +
         ". Free some space on that disk, then start Velmora again.";
}

void refuseUnusableFolder(const fs::path& folder) {
  struct statvfs disk {};
  // A folder that does not exist yet passes all the checks here: statvfs and lstat fail, and
  // access reports ENOENT, not EACCES. The opening creates it later.
  if (::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
    throw StartRefused("Velmora cannot save in its data folder " + folder.string() +
                       ": it is on a disk that can only be read. Make that disk writable, or "
                       "start Velmora with a data folder on one that is.");
  }
  // Files made by another user (once started with sudo, say) could not be made private or
  // written by this one, and this one's files would lock the other out.
  const uid_t self = ::geteuid();
  for (const fs::path& path :
       {folder, folder / RECORD_DB_FILE, folder / (std::string(RECORD_DB_FILE) + "-wal")}) {
    struct stat info {};
    // lstat looks at a symbolic link itself, so the link's owner counts, not its target's. A file
    // that is missing is skipped, as before the first start.
    if (::lstat(path.c_str(), &info) == 0 && info.st_uid != self) {
      throw StartRefused("Velmora cannot use its data folder " + folder.string() +
                         ": it, or its data file, belongs to another user of this computer. "
                         "Start Velmora as that user, or make this user the owner of the folder "
                         "and its files, then start Velmora again.");
    }
  }
  if (::access(folder.c_str(), W_OK) != 0 && errno == EACCES) {
    throw StartRefused("Velmora cannot save in its data folder " + folder.string() +
                       ": this user may not write in it. Give this user write access to the "
                       "folder, then start Velmora again.");
  }
}

StartedStore openStoreAtStart(const fs::path& folder) {
  refuseUnusableFolder(folder);
  const fs::path file = folder / RECORD_DB_FILE;
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    throw StartRefused("Velmora cannot start: its data file " + file.string() +
                       " is a folder, not a file. Move it elsewhere, then start Velmora again.");
  }
  // SQLite takes a file of zero bytes for a new database, so this must be decided before the open;
  // afterwards lost records would look like a new salon. An empty file with nothing but lock files
  // beside it goes on to be opened.
  if (fs::is_regular_file(status) && fs::file_size(file, error) == 0 && !error &&
      usedBefore(folder)) {
    return faulty(StoreFaultKind::empty);
  }

  auto opened = openSqliteStore(folder);
  switch (opened->openFailure()) {
    case SqliteStore::OpenFailure::none:
      break;
    case SqliteStore::OpenFailure::damaged:
      return faulty(StoreFaultKind::damaged);
    case SqliteStore::OpenFailure::diskFull:
      throw StartRefused(diskFullAtStart(folder));
    case SqliteStore::OpenFailure::other:
      throw StoreError(*opened->openError());
  }
  // Opening a database does not read all of its pages, so damage deeper in the file shows only in
  // this check.
  if (!opened->passesQuickCheck()) return faulty(StoreFaultKind::damaged);
  return StartedStore{std::move(opened), std::nullopt};
}

void setStoreFault(std::optional<StoreFault> fault) {
  std::lock_guard lock(faultMutex);
  currentFault = std::move(fault);
}

std::optional<StoreFault> storeFault() {
  std::lock_guard lock(faultMutex);
  return currentFault;
}

std::optional<std::string> startAfresh(const fs::path& folder) {
  // Held throughout, so two requests never set aside twice or open two stores.
  std::lock_guard lock(faultMutex);
  if (!currentFault) return std::nullopt;
  // The old file must be out of the way before the open, which would otherwise meet the same
  // faulty file again.
  const fs::path moved = setAside(folder / RECORD_DB_FILE, storeFaultId(currentFault->kind));
  auto fresh = openSqliteStore(folder);
  // A throw here leaves the fault set, so the program stays in its fault state and startAfresh can
  // be called again.
  if (fresh->openError()) throw StoreError(*fresh->openError());
  // setStore takes the registry's mutex while faultMutex is held; code that took the two in the
  // opposite order could deadlock.
  setStore(std::move(fresh));
  currentFault.reset();
  return moved.filename().string();
}

}  // namespace velmora::store
