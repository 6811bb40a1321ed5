/*
 * Takes a reader and its bytes together under one mutex, or neither, and returns both when the
 * Share is destroyed.
 */
#include "server/body_budget.hpp"

namespace velmora::server {

std::unique_ptr<BodyBudget::Share> BodyBudget::take(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (readers_ == 0 || bytes > bytes_) return nullptr;
  --readers_;
  bytes_ -= bytes;
  return std::make_unique<Share>(*this, bytes);
}

void BodyBudget::giveBack(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  ++readers_;
  bytes_ += bytes;
}

}  // namespace velmora::server
