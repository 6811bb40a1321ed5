/*
 * Runs tasks on detached threads that share one State under its mutex. run queues a task, then
 * wakes a thread or starts one; work takes tasks in order until a wait passes with none. The
 * destructor waits on the counters, as detached threads cannot be joined.
 */
#include "server/request_workers.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace velmora::server {

struct RequestWorkers::State {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable done;
  std::deque<std::function<void()>> tasks;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t busy = 0;
  std::size_t cap = 1;
  std::chrono::milliseconds idleEnd{};
};

void RequestWorkers::work(const std::shared_ptr<State>& shared) {
  auto& s = *shared;
  std::unique_lock lock(s.mutex);
  while (true) {
    if (s.tasks.empty()) {
      ++s.idle;
      const bool woken = s.work.wait_for(lock, s.idleEnd, [&] { return !s.tasks.empty(); });
      --s.idle;
      // The lock stays held from this timeout to the decrement of `threads`, so run never counts
      // on a thread that is ending.
      if (!woken) break;
    }
    auto task = std::move(s.tasks.front());
    s.tasks.pop_front();
    ++s.busy;
    lock.unlock();
    task();
    task = nullptr;  // whatever it holds is released outside the lock
    lock.lock();
    --s.busy;
    if (s.busy == 0 && s.tasks.empty()) s.done.notify_all();
  }
  --s.threads;
  s.done.notify_all();
}

RequestWorkers::RequestWorkers(std::size_t cap, std::chrono::milliseconds idleEnd)
    : state_(std::make_shared<State>()) {
  state_->cap = std::max<std::size_t>(cap, 1);
  state_->idleEnd = idleEnd;
}

RequestWorkers::~RequestWorkers() {
  std::unique_lock lock(state_->mutex);
  state_->done.wait(
      lock, [&] { return state_->busy == 0 && (state_->tasks.empty() || state_->threads == 0); });
}

void RequestWorkers::run(std::function<void()> task) {
  std::lock_guard lock(state_->mutex);
  state_->tasks.push_back(std::move(task));
  // A woken thread counts as idle until it has the lock again. With one idle thread, a second task
  // queued before that makes 2 tasks against 1 idle, and another thread starts.
  if (state_->idle >= state_->tasks.size() || state_->threads >= state_->cap) {
    state_->work.notify_one();
    return;
  }
  try {
    // The copied pointer keeps State alive for threads that outlast the object.
    std::thread([state = state_] { work(state); }).detach();
    ++state_->threads;
  } catch (const std::system_error&) {
    state_->work.notify_one();  // left for a running thread, if any
  }
}

}  // namespace velmora::server
