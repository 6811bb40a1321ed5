/*
 * Assembles the builder, builds the application context on a thread of its own, then runs the
 * application on the calling thread. The builder needs a finished context, so a failed thread or a
 * failed build ends the sequence with EXIT_START_FAILED. setup_hook is only stored in the builder
 * here; it needs an App to register into.
 */
#include "host/shell/run_sequence.hpp"

#include <ostream>
#include <utility>

#include "host/plugins/plugins.hpp"
#include "host/plugins/updater_plugin.hpp"
#include "host/shell/context_thread.hpp"

namespace velmora::host::shell {

config::ApplicationContext context_thread_main(embed::EmbeddedFileTable files) {
  return config::build_app_context(files);
}

std::optional<SetupError> setup_hook(App& app) {
  try {
    app.registerPlugin(plugins::makeUpdaterPlugin(plugins::defaultUpdaterOptions()));
  } catch (const std::exception& error) {
    return SetupError{error.what()};
  }
  try {
    app.registerPlugin(plugins::makeProcessPlugin());
  } catch (const std::exception& error) {
    return SetupError{error.what()};
  }
  return std::nullopt;
}

Builder configureBuilder() {
  Builder builder;
  builder.plugin(plugins::makeFsPlugin())
      .plugin(plugins::makeDialogPlugin())
      .plugin(plugins::makeOpenerPlugin(true))
      .setup(setup_hook);
  return builder;
}

int run_shell(ShellEnvironment& env) {
  // The pointer is null by default, so the caller must set it before run_shell.
  std::ostream& err = *env.services.err;
  Builder builder = configureBuilder();

  auto files = env.files();
  // Filled by the other thread; the join inside runOnOwnThread completes before it is read here.
  std::optional<config::ApplicationContext> context;
  try {
    runOnOwnThread(CONTEXT_THREAD_NAME, CONTEXT_THREAD_STACK, [&] {
      try {
        context.emplace(env.buildContext(files));
      } catch (const std::exception& error) {
        err << "thread '" << CONTEXT_THREAD_NAME << "' failed: " << error.what() << std::endl;
        // Rethrown so that runOnOwnThread carries it to the catch-all below, which picks the exit
        // code.
        throw;
      }
    });
  } catch (const ThreadStartError& error) {
    err << error.what() << std::endl;
    return EXIT_START_FAILED;
  } catch (...) {
    err << "the generated application context failed during its creation" << std::endl;
    return EXIT_START_FAILED;
  }

  return std::move(builder).run(std::move(*context), env.services);
}

}  // namespace velmora::host::shell
