#pragma once

#include <cerrno>

#include <sqlite3.h>

namespace velmora::store::testing {

// While alive, every database opened in the process sees a full disk: reads work, and every
// write or growth of a file SQLite makes answers SQLITE_FULL, as a full file system would. It
// wraps the default file system of SQLite and is its default for its lifetime.
//
// The log's shared-memory file lives beside the database but is sized through a map; by default
// it may grow (as when a crash left it behind, whose space SQLite reuses). Without room for it,
// growing it fails with ENOSPC as SQLite's own file system reports it: an I/O error.
class FullDiskVfs {
 public:
  enum class SharedMemory { grows, noRoom };
  explicit FullDiskVfs(SharedMemory sharedMemory = SharedMemory::grows)
      : sharedMemory_(sharedMemory) {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "velmora-full-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;
  ~FullDiskVfs() { sqlite3_vfs_unregister(&vfs_); }

 private:
  // The wrapped file sits right behind this header, in the memory SQLite hands to xOpen.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const FullDiskVfs* owner;
  };

  static sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
    auto* shim = reinterpret_cast<File*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->owner = self;
    const int rc = self->real_->xOpen(self->real_, name, shim->real, flags, outFlags);
    shim->base.pMethods = rc == SQLITE_OK ? &kMethods : nullptr;
    return rc;
  }

  static int close(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
  static int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), out, amount, at);
  }
  static int write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; }
  static int truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_FULL; }
  static int sync(sqlite3_file* f, int flags) {
    return realOf(f)->pMethods->xSync(realOf(f), flags);
  }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
  }
  static int lock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
  }
  static int unlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
  }
  static int checkReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
  }
  static int fileControl(sqlite3_file* f, int op, void* arg) {
    // Growing a file ahead of its writes is a write too.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE) return SQLITE_FULL;
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
  }
  static int sectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
  static int deviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
  }
  static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    if (extend != 0 && reinterpret_cast<File*>(f)->owner->sharedMemory_ == SharedMemory::noRoom) {
      errno = ENOSPC;  // what SQLite's file system reads back as the reason
      return SQLITE_IOERR_SHMSIZE;
    }
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
  }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
  static int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
  }
  static int fetch(sqlite3_file* f, sqlite3_int64 at, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), at, amount, out);
  }
  static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* page) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), at, page);
  }

  static constexpr sqlite3_io_methods kMethods{
      3,
      &close,
      &read,
      &write,
      &truncate,
      &sync,
      &fileSize,
      &lock,
      &unlock,
      &checkReservedLock,
      &fileControl,
      &sectorSize,
      &deviceCharacteristics,
      &shmMap,
      &shmLock,
      &shmBarrier,
      &shmUnmap,
      &fetch,
      &unfetch,
  };

  SharedMemory sharedMemory_;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};

}  // namespace velmora::store::testing
