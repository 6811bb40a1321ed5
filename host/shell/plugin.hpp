#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"

#include "core/files/file_write_scope.hpp"
#include "host/config/permission_table.hpp"
#include "host/webview/runtime.hpp"

namespace velmora::host::shell {

// One native command as the page sent it, already admitted by the permission table.
struct CommandCall {
  std::string command;  // the part after "plugin:<name>|"
  Json args;            // the JSON arguments; null when the body is raw bytes
  std::string body;     // the raw bytes, for the file write
  std::vector<webview::Header> headers;
  const config::CommandGrant* grant = nullptr;

  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

struct CommandResult {
  int status = 200;
  Json value;                        // the answer; null for nothing
  std::optional<std::string> error;  // the text the page's promise rejects with

  static CommandResult ok(Json value = nullptr) { return {200, std::move(value), std::nullopt}; }
  static CommandResult failure(std::string message, int status = 400) {
    return {status, nullptr, std::move(message)};
  }
};

// Answers one call; exactly once, on the main thread.
using CommandReply = std::function<void(CommandResult)>;

// What the running application offers its plugins.
class PluginHost {
 public:
  PluginHost() = default;
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;
  virtual ~PluginHost() = default;

  virtual webview::Runtime& runtime() = 0;
  virtual files::FileWriteScope& fileWriteScope() = 0;
  virtual const config::PermissionTable& permissions() const = 0;
  // Runs task on a worker thread; the task answers through runtime().postToMain.
  virtual void runInBackground(std::function<void()> task) = 0;
  // Ends the loop with 0 and starts the program again once the data is closed.
  virtual void restart() = 0;
};

// A native plugin: a name, the scripts it puts into the page, its start with its entry of the
// plugin settings, and the commands it implements.
class Plugin {
 public:
  Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  virtual ~Plugin() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  // Run at document start, before the page's own scripts.
  [[nodiscard]] virtual std::vector<std::string> scripts() const { return {}; }
  // `settings` is null when the plugin has no entry. Throws std::runtime_error with the reason
  // when the settings cannot be read; the plugin is then not registered.
  virtual void initialise(const Json& settings, PluginHost& host) {
    (void)settings;
    (void)host;
  }
  [[nodiscard]] virtual bool implements(std::string_view command) const {
    (void)command;
    return false;
  }
  // NOLINTNEXTLINE(performance-unnecessary-value-param): overrides take ownership.
  virtual void run(CommandCall call, CommandReply reply) {
    reply(CommandResult::failure("The command " + call.command + " is not available."));
  }
};

}  // namespace velmora::host::shell
