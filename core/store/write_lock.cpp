/*
 * Runs write sequences one at a time, each as one transaction of the store. A WriteSequence draws
 * a ticket, waits for its turn and begins the transaction; its destructor rolls back whatever was
 * not committed and passes the turn on.
 */
#include "core/store/write_lock.hpp"

#include <condition_variable>
#include <mutex>

namespace velmora::store {
namespace {

// A ticket lock: waiters are served strictly in arrival order.
std::mutex lockMutex;
std::condition_variable lockTurn;
unsigned long long nextTicket = 0;
unsigned long long servingTicket = 0;
thread_local bool threadInSequence = false;

unsigned long long acquire() {
  std::unique_lock lock(lockMutex);
  const auto ticket = nextTicket++;
  lockTurn.wait(lock, [&] { return servingTicket == ticket; });
  return ticket;
}

void release() {
  {
    std::lock_guard lock(lockMutex);
    ++servingTicket;
  }
  // Just one waiter holds the next ticket, and notify_one could wake a different one.
  lockTurn.notify_all();
}

}  // namespace

bool inWriteSequence() { return threadInSequence; }

std::size_t pendingWriteSequences() {
  std::lock_guard lock(lockMutex);
  return static_cast<std::size_t>(nextTicket - servingTicket);
}

WriteSequence::WriteSequence() {
  if (threadInSequence) throw NestedWriteLockError();
  ticket_ = acquire();
  threadInSequence = true;
  try {
    store_ = getStore();
    store_->beginWriteSequence();
    open_ = true;
  } catch (...) {
    // No destructor runs after a throwing constructor, so the turn is passed on here.
    threadInSequence = false;
    release();
    throw;
  }
}

void WriteSequence::commit() {
  if (!open_) return;
  store_->commitWriteSequence();
  open_ = false;
}

WriteSequence::~WriteSequence() {
  if (open_) store_->rollbackWriteSequence();
  threadInSequence = false;
  release();
}

}  // namespace velmora::store
