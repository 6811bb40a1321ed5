#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace velmora::host::shell {

inline constexpr std::size_t CONTEXT_THREAD_STACK = std::size_t{8} * 1024 * 1024;
// Thread names are at most 15 characters on Linux.
inline constexpr const char* CONTEXT_THREAD_NAME = "gen-app-context";

// The thread could not be created; what() carries the system's reason.
class ThreadStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs body on a new thread with the given name and stack size and waits for it to end.
// Exceptions of body pass to the caller.
void runOnOwnThread(const char* name, std::size_t stackSize, const std::function<void()>& body);

}  // namespace velmora::host::shell
