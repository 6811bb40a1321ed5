#include "host/plugins/updater_plugin.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/util/json.hpp"
#include "core/files/file_write_scope.hpp"
#include "tests/host/fake_runtime.hpp"
#include "tests/updater/fake_installer.hpp"
#include "tests/updater/test_signer.hpp"
#include "tests/updater/update_server.hpp"

namespace velmora::host::plugins {
namespace {

namespace fs = std::filesystem;
using shell::CommandCall;
using shell::CommandResult;

// Background work runs at once, so every answer is waiting in the loop afterwards.
class Host final : public shell::PluginHost {
 public:
  explicit Host(const fs::path& dir) : scope_(dir / "granted.json") {}
  webview::Runtime& runtime() override { return loop; }
  files::FileWriteScope& fileWriteScope() override { return scope_; }
  const config::PermissionTable& permissions() const override { return table_; }
  // Runs the task on the caller's thread, so it has finished when this returns, and no test needs
  // to wait or lock.
  void runInBackground(std::function<void()> task) override { task(); }
  void restart() override {}

  // Declared before loop, whose initialiser uses it.
  std::vector<std::string> journal;
  // Posted tasks wait until the test drains them.
  testing_support::FakeRuntime loop{journal};

 private:
  files::FileWriteScope scope_;
  config::PermissionTable table_;
};

class UpdaterPluginRun : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders; the
    // removal below clears what an earlier process with the same id left behind.
    dir_ = fs::path(::testing::TempDir()) / ("updater-plugin-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Must be set before a request arrives: the handlers below sign and serve these same bytes.
    installer_ = updater::testing::fakeInstaller(dir_ / "record");
    server_.routes().Get("/updates/windows.json", [this](const httplib::Request&,
                                                         httplib::Response& res) {
      // Built per request, not here in SetUp, because url() needs the port and that is not known
      // until start().
      const Json entry{{"url", server_.url("/files/setup")}, {"signature", key_.sign(installer_)}};
      const Json manifest{{"version", "1.0.5"},
                          {"platforms", {{updater::currentPlatformKey(), entry}}}};
      res.set_content(util::toJson(manifest), "application/json");
    });
    server_.routes().Get("/files/setup", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(installer_.begin(), installer_.end()),
                      "application/octet-stream");
    });
    // Comes after both routes are added and before the plugin is set up.
    server_.start();

    UpdaterPluginOptions options;
    options.downloadFolder = dir_ / "downloads";
    // The settings below name an example host; this hook puts the local server's address in its
    // place and makes the HTTP client accept the throw-away authority.
    options.adjust = [this](updater::UpdaterConfig& config) {
      config.endpoints = {server_.url("/updates/windows.json")};
      config.http.caFile = server_.caFile();
    };
    plugin_ = makeUpdaterPlugin(std::move(options));
    const Json settings{{"endpoints", {"https://updates.example.test/updates/windows.json"}},
                        {"pubkey", key_.publicKeySetting()},
                        {"windows", {{"installMode", "passive"}}}};
    plugin_->initialise(settings, host_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs one command; nothing when it did not answer.
  std::optional<CommandResult> call(const std::string& command, Json args) {
    // The callback writes into this local by reference, so the answer has to arrive before call()
    // returns; drain() runs the posted tasks that deliver it.
    std::optional<CommandResult> answer;
    CommandCall call;
    call.command = command;
    call.args = std::move(args);
    plugin_->run(std::move(call), [&answer](CommandResult result) { answer = std::move(result); });
    host_.loop.drain();
    return answer;
  }

  // The packets delivered on channel 7, in order.
  std::vector<Json> packets() const {
    const std::string head = "window.__VELMORA_HOST__.__deliver(7, ";
    std::vector<Json> out;
    for (const auto& script : host_.loop.scripts) {
      // EXPECT and not ASSERT, since gtest's fatal assertions need a function returning void.
      EXPECT_TRUE(script.starts_with(head) && script.ends_with(");")) << script;
      // Cuts the head off the front and the two characters ");" off the end, which leaves the
      // JSON: a script ending in 7, {"index":0}); gives {"index":0}.
      out.push_back(*util::parseJson(script.substr(head.size(), script.size() - head.size() - 2)));
    }
    return out;
  }

  fs::path dir_;
  updater::testing::TestKey key_;
  updater::testing::Bytes installer_;
  // Declared after key_ and installer_, so it is destroyed first: its thread has been joined
  // before the data its handlers read goes away.
  updater::testing::UpdateServer server_;
  // Built before SetUp has chosen dir_, hence the general temp directory.
  Host host_{fs::temp_directory_path()};
  // Last, so that the plugin is destroyed before the host it was initialised with.
  std::unique_ptr<shell::Plugin> plugin_;
};

TEST_F(UpdaterPluginRun, ChecksThenInstallsAndEndsTheLoop) {
  const auto found = call("check", Json::object());
  ASSERT_TRUE(found && !found->error);
  EXPECT_EQ(found->value["version"], "1.0.5");
  EXPECT_EQ(found->value["currentVersion"], "1.0.4");

  // rid is the handle the check returned; it ties the install to the update just found.
  const auto installed =
      call("download_and_install", {{"onEvent", "__CHANNEL__:7"}, {"rid", found->value["rid"]}});
  EXPECT_FALSE(installed) << "the page gets no answer once the installer runs";
  EXPECT_EQ(host_.loop.exitCode(), 0);

  const auto delivered = packets();
  // The least possible is Started, one Progress, Finished and the closing packet.
  ASSERT_GE(delivered.size(), 4u);
  std::size_t received = 0;
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(delivered[i]["index"], i);
    // Skips Started at the front and the last two packets. With 5 packets, i = 1 and i = 2 must be
    // Progress.
    if (i > 0 && i + 2 < delivered.size()) {
      EXPECT_EQ(delivered[i]["message"]["event"], "Progress");
      // Adding up the chunks keeps the test independent of how the download was split.
      received += delivered[i]["message"]["data"]["chunkLength"].get<std::size_t>();
    }
  }
  EXPECT_EQ(delivered.front()["message"],
            (Json{{"event", "Started"}, {"data", {{"contentLength", installer_.size()}}}}));
  EXPECT_EQ(received, installer_.size());
  EXPECT_EQ(delivered[delivered.size() - 2]["message"], (Json{{"event", "Finished"}}));
  EXPECT_EQ(delivered.back(), (Json{{"index", delivered.size() - 1}, {"end", true}}));

  int status = 0;
  // The test has no process id to wait for, so -1 takes whichever child ends. Waiting also ensures
  // that the script has finished writing the record before it is read.
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  // The script writes one "arg" line per argument; the newline in the search keeps a longer
  // argument that begins with /P from matching.
  EXPECT_NE(updater::testing::readText(dir_ / "record").find("arg /P\n"), std::string::npos);
}

TEST_F(UpdaterPluginRun, RefusesCallsItCannotRun) {
  // No check has run, so no update has been found yet. The rows with rid 1 still get a message
  // about the channel or the headers, which shows that the arguments are judged before the update
  // is looked up.
  const std::pair<Json, const char*> cases[] = {
      {{{"onEvent", "__CHANNEL__:7"}}, "\"rid\" must name a found update."},
      {{{"onEvent", "__CHANNEL__:7"}, {"rid", "1"}}, "\"rid\" must name a found update."},
      {{{"onEvent", "__CHANNEL__:7"}, {"rid", -1}}, "\"rid\" must name a found update."},
      {{{"rid", 1}}, "\"onEvent\" must be a channel."},
      {{{"rid", 1}, {"onEvent", "__CHANNEL__:7x"}}, "\"onEvent\" must be a channel."},
      {{{"rid", 1}, {"onEvent", 7}}, "\"onEvent\" must be a channel."},
      {{{"rid", 1}, {"onEvent", "__CHANNEL__:7"}, {"headers", {{"X-Extra", "1"}}}},
       "Extra request headers for updates are not supported."},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(util::toJson(args));
    const auto answer = call("download_and_install", args);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error, message);
  }
  // A refused call sends nothing on the channel and leaves the loop running.
  EXPECT_TRUE(host_.loop.scripts.empty());
  EXPECT_FALSE(host_.loop.exitCode());
}

TEST_F(UpdaterPluginRun, AFailedInstallAnswersAndClosesTheChannel) {
  // 99 is a well-formed rid that no check handed out, so the call gets past the argument checks
  // and fails at the lookup.
  const auto answer = call("download_and_install", {{"onEvent", "__CHANNEL__:7"}, {"rid", 99}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error, "This update is no longer available. Check for updates again.");
  // Unlike a refused call, this one has taken the channel, so the page gets the closing packet, at
  // index 0 because no event came before it.
  EXPECT_EQ(packets(), (std::vector<Json>{{{"index", 0}, {"end", true}}}));
  EXPECT_FALSE(host_.loop.exitCode());
}

}  // namespace
}  // namespace velmora::host::plugins
