#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/config/permission_table.hpp"
#include "host/shell/plugin.hpp"
#include "host/webview/runtime.hpp"

namespace velmora::host::protocol {

// The command a /__ipc/ request names, percent-decoded; nothing when it does not decode.
std::optional<std::string> commandOfTarget(std::string_view target);

// Native commands: the sender is checked, then the permission table, and only then does the
// plugin run; a refused command reaches no plugin.
class IpcRouter {
 public:
  using FindPlugin = std::function<shell::Plugin*(std::string_view name)>;

  IpcRouter(const config::PermissionTable& table, FindPlugin findPlugin);

  // Main thread.
  void handle(webview::Request request, webview::Responder respond);

 private:
  const config::PermissionTable& table_;
  FindPlugin findPlugin_;
};

// The HTTP form of a command's answer: the JSON value, or the error text as a JSON string.
webview::Response commandAnswer(const shell::CommandResult& result);

}  // namespace velmora::host::protocol
