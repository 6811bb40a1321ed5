#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace velmora::server {

// Threads that answer requests: one more is started while every running one is busy, up to a
// cap, and one that has had nothing to do for a short while ends. Tasks beyond the cap wait
// for the next thread to come free.
class RequestWorkers {
 public:
  explicit RequestWorkers(std::size_t cap,
                          std::chrono::milliseconds idleEnd = std::chrono::milliseconds(2'000));
  RequestWorkers(const RequestWorkers&) = delete;
  RequestWorkers& operator=(const RequestWorkers&) = delete;
  // Waits for every task handed over; idle threads end on their own.
  ~RequestWorkers();

  void run(std::function<void()> task);

 private:
  struct State;
  static void work(const std::shared_ptr<State>& shared);
  std::shared_ptr<State> state_;
};

}  // namespace velmora::server
