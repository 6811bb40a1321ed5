/*
 * Starts the program, runs its event loop and takes it down again. Builder collects plugins and a
 * setup hook; Builder::run then builds the runtime, installs the write scope, initialises the
 * plugins, opens the data and enters the loop, where windows are created before the hook runs. App
 * is the way back in for plugins and hook: it works on the Builder's own plugin list and on the
 * same runtime and workers. After the loop the workers finish before the data closes, and a
 * restart comes last.
 */
#include "host/shell/app.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "core/store/store_start.hpp"
#include "core/store/writer_wait.hpp"
#include "host/protocol/embedded_files.hpp"
#include "host/protocol/ipc_router.hpp"
#include "host/protocol/worker_pool.hpp"
#include "host/scripts/injected_scripts.hpp"

namespace velmora::host::shell {
namespace {

// Keeps names unique: a plugin of the same name is destroyed and the new one goes to the end, so
// a, b, c with a new a becomes b, c, a.
void replaceOrAppend(std::vector<std::unique_ptr<Plugin>>& plugins,
                     std::unique_ptr<Plugin> plugin) {
  std::erase_if(plugins, [&](const auto& p) { return p->name() == plugin->name(); });
  plugins.push_back(std::move(plugin));
}

// A plugin without an entry gets a null Json, which is static so that the returned reference stays
// valid.
const Json& settingsFor(const config::AppConfig& config, std::string_view plugin) {
  static const Json none;
  const auto entry = config.plugins.find(plugin);
  return entry == config.plugins.end() ? none : *entry;
}

webview::WindowOptions windowOptions(const config::WindowConfig& window,
                                     const config::ApplicationContext& context,
                                     const std::vector<std::unique_ptr<Plugin>>& plugins,
                                     const HostServices& services,
                                     protocol::AssetProtocol& assets) {
  webview::WindowOptions options;
  options.window = window;
  options.startUri = appUri(window.url);
  // The bridge first: the plugins' scripts use it.
  options.documentStartScripts.emplace_back(scripts::bridge());
  for (const auto& plugin : plugins) {
    for (auto& script : plugin->scripts())
      options.documentStartScripts.push_back(std::move(script));
  }
  options.icon = context.defaultWindowIcon;
  options.dataDirectory = services.dataFolder;
  options.cacheDirectory = services.cacheFolder;
  // The callback holds a reference, so assets must outlive the window's requests.
  options.onRequest = [&assets](webview::Request request, webview::Responder respond) {
    assets.handle(std::move(request), std::move(respond));
  };
  return options;
}

// The window's scope is the core's too while the window runs: folder backups write through it.
class InstalledScope {
 public:
  explicit InstalledScope(std::shared_ptr<files::FileWriteScope> scope) {
    files::installFileWriteScope(std::move(scope));
  }
  InstalledScope(const InstalledScope&) = delete;
  InstalledScope& operator=(const InstalledScope&) = delete;
  // Also runs on the early returns of Builder::run, so a failed start leaves no scope installed.
  ~InstalledScope() { files::installFileWriteScope(nullptr); }
};

}  // namespace

std::string appUri(std::string_view path) {
  std::string uri(config::APP_ORIGIN);
  uri += '/';
  uri += path;
  return uri;
}

App::App(const config::ApplicationContext& context, webview::Runtime& runtime,
         std::vector<std::unique_ptr<Plugin>>& plugins, files::FileWriteScope& scope,
         protocol::WorkerPool& workers)
    : context_(context), runtime_(runtime), plugins_(plugins), scope_(scope), workers_(workers) {}

void App::registerPlugin(std::unique_ptr<Plugin> plugin) {
  // Done before the list is touched, so a plugin that throws here replaces nothing.
  initialise(*plugin);
  replaceOrAppend(plugins_, std::move(plugin));
}

void App::initialise(Plugin& plugin) {
  plugin.initialise(settingsFor(context_.config, plugin.name()), *this);
}

// The list keeps ownership; the pointer is good until a plugin of the same name replaces this one.
Plugin* App::plugin(std::string_view name) const {
  for (const auto& plugin : plugins_) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

// The task runs on a pool thread that catches nothing, so it must handle its own exceptions or the
// process ends.
void App::runInBackground(std::function<void()> task) {
  if (!workers_.submit(std::move(task))) {
    // Only while the program closes; the call then stays unanswered.
  }
}

void App::restart() {
  // Set before the exit is asked for, since Builder::run reads it after the loop has ended.
  restartRequested_ = true;
  runtime_.exit(EXIT_OK);
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  replaceOrAppend(plugins_, std::move(plugin));
  return *this;
}

// One hook is kept: a second call replaces the first.
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

int Builder::run(config::ApplicationContext context, HostServices& services) && {
  std::ostream& err = *services.err;
  std::unique_ptr<webview::Runtime> runtime;
  try {
    runtime = services.makeRuntime();
    runtime->build();
  } catch (const std::exception& error) {
    err << "error while building the application: " << error.what() << std::endl;
    return EXIT_START_FAILED;
  }
  webview::Runtime& loop = *runtime;
  // Granted again before the page can send its first command.
  const auto scope =
      std::make_shared<files::FileWriteScope>(services.dataFolder / GRANTED_FOLDERS_FILE);
  // Declared before workers and so destroyed after it: tasks finished by the pool's destructor
  // still find the scope installed.
  const InstalledScope installed(scope);
  protocol::WorkerPool workers(services.workerThreads);
  App app(context, loop, plugins_, *scope, workers);
  try {
    // Comes before the data is opened, so a failure here has nothing to close.
    for (const auto& plugin : plugins_) app.initialise(*plugin);
  } catch (const std::exception& error) {
    err << "error while building the application: " << error.what() << std::endl;
    return EXIT_START_FAILED;
  }

  try {
    // The page offers the way out of this one; the dialog makes sure it is not missed.
    if (const auto notice = services.data.open(services.dataFolder)) runtime->showError(*notice);
  } catch (const store::StartRefused& error) {
    err << "velmora: " << error.what() << std::endl;
    runtime->showError(error.what());
    // Closed here because the return skips the shutdown at the end.
    services.data.close();
    return EXIT_START_FAILED;
  } catch (const std::exception& error) {
    // Running on without the database would lose every change at the next start.
    err << "velmora: cannot open the database in " << services.dataFolder.string() << ": "
        << error.what() << std::endl;
    runtime->showError("Velmora could not open its data and has to close.\n\n" +
                       std::string(error.what()));
    services.data.close();
    return EXIT_START_FAILED;
  }

  int code = EXIT_OK;
  {
    // The plugin is looked up at each command, so one registered by the setup hook is found too.
    protocol::IpcRouter ipc(context.permissions,
                            [&app](std::string_view name) { return app.plugin(name); });
    protocol::AssetProtocol assets(
        protocol::serveEmbeddedFiles(context.files, context.config.security.csp), services.dispatch,
        workers, [&loop](std::function<void()> task) { loop.postToMain(std::move(task)); },
        [&ipc](webview::Request request, webview::Responder respond) {
          ipc.handle(std::move(request), std::move(respond));
        });

    code = loop.run([&] {
      // Ends the loop instead of the method, so that the shutdown below still runs.
      const auto fail = [&](const std::string& message) {
        err << "Failed to setup app: " << message << std::endl;
        loop.exit(EXIT_START_FAILED);
      };
      try {
        for (const auto& window : context.config.windows) {
          if (window.create)
            loop.createWindow(windowOptions(window, context, plugins_, services, assets));
        }
      } catch (const std::exception& error) {
        return fail(error.what());
      }
      if (setup_) {
        if (auto error = setup_(app)) return fail(error->message);
      }
      // Queued last, so a failed setup warms nothing, and on a worker, so the loop is not held up.
      if (services.data.warm) workers.submit(services.data.warm);
    });
  }
  // The window is gone: a write still waiting for another process's lock may hold the exit only
  // briefly. It then fails unanswered; every answered write is committed already.
  store::endWaitsForOtherWritersBy(std::chrono::steady_clock::now() + CLOSING_WAIT_LIMIT);
  // No request may still be running on the core once the database closes.
  workers.stop();
  services.data.close();
  // Comes after the close, so the new process does not find the data still open here.
  if (app.restartRequested() && services.relaunch) services.relaunch();
  return code;
}

}  // namespace velmora::host::shell
