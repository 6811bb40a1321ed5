/*
 * Writes a request's body to the path named in its header, within the file-write scope. run checks
 * path, options and grant first, then moves the body into a background job, so that the disk does
 * not hold up the caller. The job turns the outcome or a caught error into a result and posts it
 * to the main thread, where the reply is made.
 */
#include <span>
#include <system_error>

#include "core/util/json.hpp"
#include "host/plugins/plugins.hpp"
#include "host/protocol/percent_decoding.hpp"

namespace velmora::host::plugins {
namespace {

using shell::CommandCall;
using shell::CommandReply;
using shell::CommandResult;

class FsPlugin final : public shell::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "fs"; }
  void initialise(const Json&, shell::PluginHost& host) override { host_ = &host; }
  [[nodiscard]] bool implements(std::string_view command) const override {
    return command == "write_file";
  }

  void run(CommandCall call, CommandReply reply) override {
    const auto header = call.header("path");
    // A missing header and text that cannot be decoded both end as no path.
    const auto path = header ? protocol::percentDecode(*header) : std::nullopt;
    if (!path || path->empty()) {
      return reply(CommandResult::failure("The file write names no valid path."));
    }
    if (!writeOptionsAreDefault(call.header("options"))) {
      return reply(CommandResult::failure("These write options are not supported."));
    }
    // scope is optional, so a grant without one also differs from index 0 and is refused.
    if (call.grant == nullptr || call.grant->scope != config::FILE_WRITE_SCOPE) {
      return reply(CommandResult::failure("The file write has no scope.", 403));
    }
    auto* host = host_;
    // The job takes its own path and body, since call is gone once run returns.
    host->runInBackground([host, target = *path, body = std::move(call.body),
                           reply = std::move(reply)]() mutable {
      CommandResult result;
      try {
        host->fileWriteScope().writeFile(target,
                                         std::as_bytes(std::span(body.data(), body.size())));
        result = CommandResult::ok();
      } catch (const files::ScopeError& error) {
        result = CommandResult::failure(error.what(), 403);
      } catch (const std::system_error& error) {
        result =
            CommandResult::failure("The file could not be written: " + error.code().message(), 500);
      }
      // Answered, and released, on the main thread.
      host->runtime().postToMain([reply = std::move(reply), result = std::move(result)]() mutable {
        reply(std::move(result));
      });
    });
  }

 private:
  shell::PluginHost* host_ = nullptr;
};

}  // namespace

// The text {} passes, while {"append": true} and text that does not parse fail, so an unsupported
// option is refused rather than silently ignored.
bool writeOptionsAreDefault(const std::optional<std::string>& header) {
  if (!header || header->empty() || *header == "undefined" || *header == "null") return true;
  const auto options = util::parseJson(*header);
  return options && (options->is_null() || (options->is_object() && options->empty()));
}

std::unique_ptr<shell::Plugin> makeFsPlugin() { return std::make_unique<FsPlugin>(); }

}  // namespace velmora::host::plugins
