#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora::host::shell {

// The executable and arguments of this process, as they were at start.
struct ProcessCommand {
  std::string executable;
  std::vector<std::string> arguments;  // the first is the program's name
};

ProcessCommand currentProcessCommand();

// Starts the command as a new process, without a shell; a failure is written to standard error.
void launch(const ProcessCommand& command);

}  // namespace velmora::host::shell
