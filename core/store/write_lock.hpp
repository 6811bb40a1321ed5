#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/store/record_store.hpp"

namespace velmora::store {

// A write sequence started while this thread already runs one.
class NestedWriteLockError : public StoreError {
 public:
  NestedWriteLockError()
      : StoreError("withWriteLock called inside a write sequence; write directly instead.") {}
};

// True while the calling thread runs a write sequence.
bool inWriteSequence();

// Sequences handed over and not yet finished, the running one included (for the exit drain and
// for tests that need to know a caller is queued).
std::size_t pendingWriteSequences();

// Holds the write lock (first in, first out) and one store transaction for
// its lifetime; rolls back unless commit() was reached.
class WriteSequence {
 public:
  WriteSequence();
  WriteSequence(const WriteSequence&) = delete;
  WriteSequence& operator=(const WriteSequence&) = delete;
  ~WriteSequence();

  RecordStore& store() { return *store_; }
  void commit();

 private:
  unsigned long long ticket_ = 0;
  std::shared_ptr<RecordStore> store_;
  bool open_ = false;
};

// Runs `sequence` after every sequence handed over earlier, as one transaction
// of the process's store. Its result or exception passes to the caller; a
// failed sequence leaves nothing behind and does not stop later ones.
template <class F>
auto withWriteLock(F&& sequence) -> std::invoke_result_t<F&> {
  WriteSequence guard;
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    sequence();
    guard.commit();
  } else {
    auto result = sequence();
    guard.commit();
    return result;
  }
}

}  // namespace velmora::store
