#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace velmora::server {

// What the bodies being read, and answered, may hold at once: so many bytes and so many
// readers. A request that finds no room is refused at once rather than queued, so that callers
// who send slowly never make anybody else wait.
class BodyBudget {
 public:
  BodyBudget(std::uint64_t bytes, std::size_t readers) : bytes_(bytes), readers_(readers) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // Room for one reader and `bytes`; given back when the last copy of the share goes.
  class Share {
   public:
    Share(BodyBudget& budget, std::uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    ~Share() { budget_->giveBack(bytes_); }

   private:
    BodyBudget* budget_;
    std::uint64_t bytes_;
  };

  // Nothing when the room is taken.
  std::unique_ptr<Share> take(std::uint64_t bytes);

 private:
  void giveBack(std::uint64_t bytes);

  std::mutex mutex_;
  std::uint64_t bytes_;
  std::size_t readers_;
};

}  // namespace velmora::server
