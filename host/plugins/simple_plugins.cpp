/*
 * Holds two small plugins, one restarting the program and one handing links to the system. The
 * opener's run checks the arguments, then the address against the plugin's scope, and only then
 * passes it to the runtime, whose callback makes the reply. urlAdmitted judges a scope by running
 * its entries through globMatches.
 */
#include "host/plugins/plugins.hpp"
#include "host/scripts/injected_scripts.hpp"

namespace velmora::host::plugins {
namespace {

using shell::CommandCall;
using shell::CommandReply;
using shell::CommandResult;

class ProcessPlugin final : public shell::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "process"; }
  void initialise(const Json&, shell::PluginHost& host) override { host_ = &host; }
  [[nodiscard]] bool implements(std::string_view command) const override {
    return command == "restart";
  }
  void run(CommandCall, CommandReply reply) override {
    // The reply goes first, so that it is handed over before the host is told to restart.
    reply(CommandResult::ok());
    host_->restart();
  }

 private:
  shell::PluginHost* host_ = nullptr;
};

class OpenerPlugin final : public shell::Plugin {
 public:
  explicit OpenerPlugin(bool interceptLinks) : intercept_(interceptLinks) {}
  [[nodiscard]] std::string_view name() const override { return "opener"; }
  [[nodiscard]] std::vector<std::string> scripts() const override {
    if (!intercept_) return {};
    return {std::string(scripts::opener())};
  }
  void initialise(const Json&, shell::PluginHost& host) override { host_ = &host; }
  [[nodiscard]] bool implements(std::string_view command) const override {
    return command == "open_url";
  }
  void run(CommandCall call, CommandReply reply) override {
    const auto url = call.args.find("url");
    if (!call.args.is_object() || url == call.args.end() || !url->is_string()) {
      return reply(CommandResult::failure("\"url\" is required."));
    }
    // A null "with" counts as absent; any other value is refused, not ignored.
    if (const auto with = call.args.find("with"); with != call.args.end() && !with->is_null()) {
      return reply(
          CommandResult::failure("Opening a link with a chosen program is not available."));
    }
    // This scope belongs to the plugin, not to the call's grant; without an entry for "opener" no
    // address is opened.
    const auto& scopes = host_->permissions().pluginScopes;
    const auto scope = scopes.find("opener");
    const auto text = url->get<std::string>();
    if (scope == scopes.end() || !urlAdmitted(scope->second, text)) {
      return reply(CommandResult::failure("This address cannot be opened: " + text, 403));
    }
    // The page is told only once a program has taken the address, so that a hand-over that
    // opened nothing is not counted as done.
    host_->runtime().openExternal(text, [reply = std::move(reply)](bool opened) {
      reply(opened ? CommandResult::ok()
                   : CommandResult::failure(std::string(NOTHING_OPENED_LINK), 502));
    });
  }

 private:
  bool intercept_;
  shell::PluginHost* host_ = nullptr;
};

bool globMatches(std::string_view pattern, std::string_view text) {
  // Iterative "*" matching with one backtrack point.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for no text, and resume marks where it grows from. With "a*bc"
      // against "abbc", c fails on the second b, so the star takes the first b and the rest fits.
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // One backtrack point is enough: a later star can absorb whatever an earlier one would have
      // taken by growing.
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // With the text used up, only stars may be left: "mailto:*" matches "mailto:", but "abc" fails
  // on "ab".
  return p == pattern.size();
}

}  // namespace

bool urlAdmitted(const config::ResolvedScope& scope, std::string_view url) {
  const auto matches = [&](const std::vector<config::ScopeEntry>& entries) {
    for (const auto& entry : entries) {
      if (entry.key == "url" && globMatches(entry.value, url)) return true;
    }
    return false;
  };
  // Deny wins over allow, and an empty allow list admits nothing.
  return matches(scope.allow) && !matches(scope.deny);
}

std::unique_ptr<shell::Plugin> makeOpenerPlugin(bool interceptLinks) {
  return std::make_unique<OpenerPlugin>(interceptLinks);
}
std::unique_ptr<shell::Plugin> makeProcessPlugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace velmora::host::plugins
