#pragma once

#include <functional>
#include <optional>

#include "embed/serving/embedded_file_table.hpp"
#include "host/config/app_context.hpp"
#include "host/shell/app.hpp"

namespace velmora::host::shell {

// The body of the context thread: the application context over the embedded files.
config::ApplicationContext context_thread_main(embed::EmbeddedFileTable files);

// The start-up hook: registers "updater" and, when that worked, "process".
std::optional<SetupError> setup_hook(App& app);

// Steps 1 to 3 of the run: the builder with "fs", "dialog" and "opener" and the start-up hook.
Builder configureBuilder();

struct ShellEnvironment {
  std::function<embed::EmbeddedFileTable()> files;
  std::function<config::ApplicationContext(embed::EmbeddedFileTable)> buildContext =
      context_thread_main;
  HostServices services;
};

// The run sequence over the parts in env; answers the exit code.
int run_shell(ShellEnvironment& env);

// The program on its real parts. Never returns: the process ends with the run's exit code.
[[noreturn]] void start_shell();

}  // namespace velmora::host::shell
