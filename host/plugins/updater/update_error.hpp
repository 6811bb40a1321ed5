#pragma once

#include <stdexcept>

namespace velmora::updater {

// Every failure of the updater; what() is the sentence the page shows.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velmora::updater
