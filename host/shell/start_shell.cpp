#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "core/backend/router.hpp"
#include "core/util/memory.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/relaunch.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"

namespace velmora::host::shell {

void start_shell() {
  util::keepFreedMemory();
  int code = EXIT_START_FAILED;
  {
    // Saved now, as started, for the restart command.
    const auto command = currentProcessCommand();
    ShellEnvironment env;
    env.services.relaunch = [command] { launch(command); };
    env.files = [] { return embed::interfaceFiles(); };
    env.services.makeRuntime = webview::makeGtkRuntime;
    env.services.dispatch = backend::handleLocalRequest;
    env.services.data = coreDataServices();
    env.services.dataFolder = userDataFolder();
    env.services.cacheFolder = userCacheFolder();
    env.services.err = &std::cerr;
    code = run_shell(env);
  }
  std::exit(code);
}

}  // namespace velmora::host::shell
