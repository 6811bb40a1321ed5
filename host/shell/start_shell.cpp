/*
 * Claims the data folder, fills a ShellEnvironment with the real parts, passes it to run_shell and
 * exits with the code that returns. If another process holds the folder, this one asks it to raise
 * its window or shows a message itself, then exits with EXIT_OK. If claiming throws, the run
 * continues without an instance.
 */
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "core/backend/router.hpp"
#include "core/store/folder_lock.hpp"
#include "core/util/memory.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/relaunch.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/shell/single_instance.hpp"
#include "host/webview/gtk_dialogs.hpp"
#include "host/webview/gtk_runtime.hpp"

namespace velmora::host::shell {

void start_shell() {
  util::keepFreedMemory();
  int code = EXIT_START_FAILED;
  {
    const auto dataFolder = userDataFolder();
    std::optional<SingleInstance> instance;
    // An empty instance alone cannot tell a held folder from a failed claim; this is true only for
    // the held one.
    bool heldElsewhere = false;
    try {
      auto acquired = SingleInstance::acquire(dataFolder);
      heldElsewhere = !acquired;
      if (acquired) instance.emplace(std::move(*acquired));
    } catch (const std::exception& error) {
      // Opening the data then reports the folder's fault to the user.
      std::cerr << "velmora: " << error.what() << std::endl;
    }
    if (heldElsewhere) {
      std::cerr << "velmora: " << store::ALREADY_RUNNING << std::endl;
      if (heldByDesktop(dataFolder)) {
        askToRaise(dataFolder);
      } else if (gtk_init_check(nullptr, nullptr) == TRUE) {
        // The loopback server has no window to bring forward: the user reads it here instead.
        webview::showModalError(std::string(store::ALREADY_RUNNING));
      }
      std::exit(EXIT_OK);
    }
    // Saved now, as started, for the restart command.
    const auto command = currentProcessCommand();
    ShellEnvironment env;
    // The folder is released before the launch, or the new process could find it held and exit.
    // instance is captured by reference, so it has to outlive env, which its earlier declaration
    // ensures.
    env.services.relaunch = [command, &instance] {
      if (instance) instance->release();
      launch(command);
    };
    env.files = [] { return embed::interfaceFiles(); };
    env.services.makeRuntime = webview::makeGtkRuntime;
    env.services.dispatch = backend::handleLocalRequest;
    env.services.data = coreDataServices();
    env.services.dataFolder = dataFolder;
    env.services.cacheFolder = userCacheFolder();
    env.services.err = &std::cerr;
    code = run_shell(env);
  }
  // std::exit does not destroy local objects, so the block above closes first, ending env and then
  // the folder's lock.
  std::exit(code);
}

}  // namespace velmora::host::shell
