/*
 * Connects the updater to the page as a plugin with two commands, one to check and one to install.
 * Initialising builds the updater from the settings and must succeed before a command is run. A
 * command's arguments are tested first, its network and disk work goes to a background job, and
 * the job's answer returns through the main thread. Installing also reports progress over a
 * channel, and on success it ends the program instead of answering.
 */
#include "host/plugins/updater_plugin.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"
#include "host/config/app_config.hpp"
#include "host/plugins/updater/manifest.hpp"
#include "host/plugins/updater/update_error.hpp"
#include "host/plugins/updater/updater.hpp"
#include "host/plugins/updater_settings.hpp"
#include "host/protocol/event_channel.hpp"
#include "host/shell/app.hpp"
#include "host/shell/data_services.hpp"

namespace velmora::host::plugins {
namespace {

using shell::CommandCall;
using shell::CommandReply;
using shell::CommandResult;

// Yields nothing for a missing, non-integer or out-of-range id. Zero is refused too, as the ids
// handed out start at 1.
std::optional<std::uint32_t> resourceId(const Json& args) {
  const auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer()) return std::nullopt;
  // Read as 64 bits so that 4294967296 is seen as too large; cast straight to 32 bits it would
  // become 0.
  const auto value = rid->get<std::int64_t>();
  if (value <= 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Extra request headers for the update server are not offered.
bool noHeaders(const Json& args) {
  const auto headers = args.find("headers");
  return headers == args.end() || headers->is_null() || (headers->is_object() && headers->empty());
}

updater::PublicKey publicKeyOf(const UpdatePublicKey& key) {
  updater::PublicKey out;
  out.keyId = key.keyId;
  out.key = key.key;
  return out;
}

// Jobs share ownership of the updater but hold the host as a plain pointer, so the host must
// outlive the jobs started here.
class UpdaterPlugin final : public shell::Plugin {
 public:
  explicit UpdaterPlugin(UpdaterPluginOptions options) : options_(std::move(options)) {}

  [[nodiscard]] std::string_view name() const override { return "updater"; }

  // Tells the page which entry of the update manifest this build installs from, so that the
  // update banner never offers a version that exists only for another platform.
  [[nodiscard]] std::vector<std::string> scripts() const override {
    // dump turns the key into a quoted and escaped literal that can be placed in the script as it
    // stands.
    const std::string key = Json(std::string(updater::currentPlatformKey())).dump();
    // Later scripts can neither assign nor redefine the property.
    return {"Object.defineProperty(window, '__VELMORA_UPDATE_PLATFORM__', {value: " + key +
            ", enumerable: false, configurable: false, writable: false});"};
  }

  void initialise(const Json& settings, shell::PluginHost& host) override {
    const auto parsed = parseUpdaterSettings(settings);
    updater::UpdaterConfig config;
    config.endpoints = parsed.endpoints;
    config.publicKey = publicKeyOf(parsed.pubkey);
    config.installMode = parsed.installMode;
    config.currentVersion = std::string(config::APP_VERSION);
    config.downloadFolder = options_.downloadFolder;
    // Runs after the settings are filled in, so it can override them, and before the updater
    // parses the current version.
    if (options_.adjust) options_.adjust(config);
    try {
      updater_ = std::make_shared<updater::Updater>(std::move(config));
    } catch (const updater::UpdateError& error) {
      // Puts the plugin's name in the message and passes on a plain runtime_error, so the caller
      // need not know UpdateError.
      throw std::runtime_error(std::string("updater: ") + error.what());
    }
    host_ = &host;
  }

  [[nodiscard]] bool implements(std::string_view command) const override {
    return command == "check" || command == "download_and_install";
  }

  void run(CommandCall call, CommandReply reply) override {
    // Applies to both commands, and makes sure that the lookups below work on an object.
    if (!call.args.is_object() || !noHeaders(call.args)) {
      return reply(CommandResult::failure("Extra request headers for updates are not supported."));
    }
    if (call.command == "check") return check(std::move(reply));
    // A command other than "check" is taken as an install, which relies on the caller asking
    // implements first.
    const auto rid = resourceId(call.args);
    const auto onEvent = call.args.find("onEvent");
    auto channel = onEvent == call.args.end()
                       ? std::nullopt
                       : protocol::EventChannel::fromArgument(*onEvent, host_->runtime());
    // Both arguments are tested before a job is started, so a bad call fails without a download.
    // With both wrong, the id is the one reported.
    if (!rid) return reply(CommandResult::failure("\"rid\" must name a found update."));
    if (!channel) return reply(CommandResult::failure("\"onEvent\" must be a channel."));
    install(*rid, *channel, std::move(reply));
  }

 private:
  // Called from background jobs. The reply moves into the posted task and is called on the main
  // thread; mutable is needed because the task moves the result out again.
  static void answer(shell::PluginHost& host, CommandReply reply, CommandResult result) {
    host.runtime().postToMain([reply = std::move(reply), result = std::move(result)]() mutable {
      reply(std::move(result));
    });
  }

  void check(CommandReply reply) {
    // The job captures copies instead of this, so it does not touch the plugin object, and its
    // share of the updater keeps that alive until the job ends.
    host_->runInBackground([host = host_, updater = updater_, reply = std::move(reply)]() mutable {
      CommandResult result;
      try {
        const auto found = updater->check();
        // Null tells the page that there is nothing newer, as distinct from a failed check.
        result = CommandResult::ok(found ? found->describe() : Json(nullptr));
      } catch (const updater::UpdateError& error) {
        result = CommandResult::failure(error.what(), 502);
      }
      answer(*host, std::move(reply), std::move(result));
    });
  }

  void install(std::uint32_t rid, protocol::EventChannel channel, CommandReply reply) {
    host_->runInBackground(
        [host = host_, updater = updater_, rid, channel, reply = std::move(reply)]() mutable {
          updater::DownloadEvents events;
          // The callbacks refer to the job's own channel, which works because they are called
          // during downloadAndInstall, while the job still exists.
          events.started = [&channel](std::optional<std::uint64_t> length) {
            channel.send({{"event", "Started"},
                          {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
          };
          events.progress = [&channel](std::size_t bytes) {
            channel.send({{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}});
          };
          events.finished = [&channel] { channel.send({{"event", "Finished"}}); };
          try {
            updater->downloadAndInstall(rid, events);
          } catch (const updater::UpdateError& error) {
            // The channel is ended on success and on an update failure alike, here before the
            // answer is posted.
            channel.end();
            return answer(*host, std::move(reply), CommandResult::failure(error.what(), 500));
          }
          channel.end();
          // The installer runs and the page gets no answer; ending the loop drains pending writes
          // and closes the data before the process exits.
          auto& runtime = host->runtime();
          // Posted because this runs on a background thread. The capture refers to the host's
          // runtime object and not to a local of the job, so the task may run after the job has
          // ended.
          runtime.postToMain([&runtime] { runtime.exit(shell::EXIT_OK); });
        });
  }

  UpdaterPluginOptions options_;
  std::shared_ptr<updater::Updater> updater_;
  shell::PluginHost* host_ = nullptr;
};

}  // namespace

UpdaterPluginOptions defaultUpdaterOptions() {
  UpdaterPluginOptions options;
  // Storing sets this folder to 0700 and deletes files in it that begin with "installer-", so
  // nothing worth keeping should have such a name here.
  options.downloadFolder = shell::userCacheFolder() / "updates";
  return options;
}

std::unique_ptr<shell::Plugin> makeUpdaterPlugin(UpdaterPluginOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(options));
}

}  // namespace velmora::host::plugins
