/*
 * Takes a native command from its HTTP request to a plugin and back. IpcRouter::handle decodes the
 * name, checks sender and grant, finds the plugin, reads the arguments by content type and runs
 * the command; a failed step answers at once and ends the call. Refusals and results both go
 * through commandAnswer, so they share one form.
 */
#include "host/protocol/ipc_router.hpp"

#include <memory>

#include "core/util/json.hpp"
#include "host/config/app_config.hpp"
#include "host/protocol/asset_protocol.hpp"
#include "host/protocol/percent_decoding.hpp"
#include "host/protocol/sender_check.hpp"

namespace velmora::host::protocol {
namespace {

constexpr std::string_view kPrefix = "/__ipc/";

}  // namespace

std::optional<std::string> commandOfTarget(std::string_view target) {
  if (!target.starts_with(kPrefix)) return std::nullopt;
  target.remove_prefix(kPrefix.size());
  // Cut before decoding, so an encoded "%3F" stays in the name:
  // "/__ipc/plugin%3Aupdater%7Ccheck?x=1" gives "plugin:updater|check".
  target = target.substr(0, target.find('?'));
  return percentDecode(target);
}

webview::Response commandAnswer(const shell::CommandResult& result) {
  webview::Response response;
  // An error whose status is 200 goes out as 400, or the page would take it for a success; a
  // result without an error is 200 whatever its status says.
  response.status = result.error ? (result.status == 200 ? 400 : result.status) : 200;
  response.contentType = "application/json";
  response.headers = {{"Cache-Control", "no-store"},
                      {"Access-Control-Allow-Origin", std::string(config::APP_ORIGIN)}};
  response.body = result.error ? util::toJson(*result.error) : util::toJson(result.value);
  return response;
}

IpcRouter::IpcRouter(const config::PermissionTable& table, FindPlugin findPlugin)
    : table_(table), findPlugin_(std::move(findPlugin)) {}

void IpcRouter::handle(webview::Request request, webview::Responder respond) {
  using shell::CommandResult;
  // Holds respond by reference, so it may be called only until respond is moved away below.
  const auto fail = [&](std::string message, int status) {
    respond(commandAnswer(CommandResult::failure(std::move(message), status)));
  };
  const auto command = commandOfTarget(requestTarget(request.uri));
  if (!command) return fail("The command name is not valid.", 400);
  // Calls only from the main window's own page; every other sender is refused.
  if (request.method != "POST" || !isTrustedSender(request)) {
    return fail(config::refusalText(*command), 403);
  }
  const auto* grant = config::findGrant(table_, *command, {"main", true});
  if (grant == nullptr) return fail(config::refusalText(*command), 403);

  // "plugin:<name>|<command>"
  const auto bar = command->find('|');
  shell::Plugin* plugin = nullptr;
  if (command->starts_with("plugin:") && bar != std::string::npos) {
    // In "plugin:updater|check" the bar is at 14, so 7 characters from 7 on give "updater", and
    // call.command becomes "check".
    plugin = findPlugin_(std::string_view(*command).substr(7, bar - 7));
  }
  shell::CommandCall call;
  if (bar != std::string::npos) call.command = command->substr(bar + 1);
  if (plugin == nullptr || !plugin->implements(call.command)) {
    return fail("The command " + *command + " is not available in this program.", 501);
  }
  if (request.bodyTooLarge) return fail("Request body is too large.", 413);

  // The bridge sends one of two types; a plain form of the page can send neither.
  const auto type = request.header("Content-Type").value_or("");
  if (type.starts_with("application/octet-stream")) {
    call.body = std::move(request.body);
  } else if (type.starts_with("application/json")) {
    // An empty body counts as "{}", so a command without arguments need not send any.
    auto args = util::parseJson(request.body.empty() ? std::string_view("{}") : request.body);
    if (!args) return fail("The command's arguments are not valid JSON.", 400);
    call.args = std::move(*args);
  } else {
    return fail("The command's arguments must be JSON or bytes.", 415);
  }
  call.headers = std::move(request.headers);
  call.grant = grant;

  // Copies of the callback share one responder, which is cleared after the first answer, so later
  // calls do nothing. No lock guards it: calls must not overlap.
  auto responder = std::make_shared<webview::Responder>(std::move(respond));
  plugin->run(std::move(call), [responder](const CommandResult& result) {
    if (*responder) {
      (*responder)(commandAnswer(result));
      *responder = nullptr;
    }
  });
}

}  // namespace velmora::host::protocol
