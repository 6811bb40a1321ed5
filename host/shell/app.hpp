#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/config/app_context.hpp"
#include "host/protocol/asset_protocol.hpp"
#include "host/shell/data_services.hpp"
#include "host/shell/plugin.hpp"
#include "host/webview/runtime.hpp"

namespace velmora::host::shell {

// Exit codes of the program.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_START_FAILED = 101;

// How long, after the loop ended, writes waiting for another process's lock may still wait.
inline constexpr std::chrono::milliseconds CLOSING_WAIT_LIMIT{2000};

// What the application runs on; the program hands in the real parts, tests their own.
struct HostServices {
  std::function<std::unique_ptr<webview::Runtime>()> makeRuntime;
  protocol::ApiDispatch dispatch;
  DataServices data;
  std::filesystem::path dataFolder;
  std::filesystem::path cacheFolder;
  std::ostream* err = nullptr;
  std::size_t workerThreads = 4;
  // Starts the program again; called after the loop ended and the data was closed.
  std::function<void()> relaunch;
};

// The file in the data folder that lists the folders the folder dialog returned.
inline constexpr std::string_view GRANTED_FOLDERS_FILE = "granted_folders.json";

// The start-up hook's failure: the first registration error.
struct SetupError {
  std::string message;
};

class App;
using SetupHook = std::function<std::optional<SetupError>(App&)>;

// The running application, as the start-up hook and the plugins see it.
class App final : public PluginHost {
 public:
  App(const config::ApplicationContext& context, webview::Runtime& runtime,
      std::vector<std::unique_ptr<Plugin>>& plugins, files::FileWriteScope& scope,
      protocol::WorkerPool& workers);

  // Starts the plugin with its entry of the plugin settings and adds it, replacing a plugin of
  // the same name. Throws std::runtime_error when the plugin cannot start; it is then not added.
  void registerPlugin(std::unique_ptr<Plugin> plugin);
  // Starts a plugin the builder registered.
  void initialise(Plugin& plugin);

  [[nodiscard]] const config::ApplicationContext& context() const { return context_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
  [[nodiscard]] Plugin* plugin(std::string_view name) const;
  [[nodiscard]] bool restartRequested() const { return restartRequested_; }

  webview::Runtime& runtime() override { return runtime_; }
  files::FileWriteScope& fileWriteScope() override { return scope_; }
  const config::PermissionTable& permissions() const override { return context_.permissions; }
  void runInBackground(std::function<void()> task) override;
  void restart() override;

 private:
  const config::ApplicationContext& context_;
  webview::Runtime& runtime_;
  std::vector<std::unique_ptr<Plugin>>& plugins_;
  files::FileWriteScope& scope_;
  protocol::WorkerPool& workers_;
  bool restartRequested_ = false;
};

// Collects the plugins and the start-up hook, then builds and runs the application.
class Builder {
 public:
  // Replaces an earlier plugin of the same name.
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(SetupHook hook);

  [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

  // Builds the application and runs its event loop; answers the exit code. Failures are written
  // to services.err and answer EXIT_START_FAILED.
  int run(config::ApplicationContext context, HostServices& services) &&;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
};

// The window's start address for a path inside the embedded files.
std::string appUri(std::string_view path);

}  // namespace velmora::host::shell
