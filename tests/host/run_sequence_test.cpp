/*
 * Runs the shell's whole start and shutdown against a fake runtime and checks the order of events.
 * runWith fills a ShellEnvironment with callbacks that write to one shared journal, injects the
 * chosen fault, calls run_shell and hands back journal, error text and exit code. Most tests
 * compare that journal entry by entry, since the order is what they protect, above all that the
 * data is closed last or just before a relaunch. Two tests call setup_hook directly, and the last
 * one makes a thread fail to start.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <deque>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/store/store_start.hpp"
#include "fake_runtime.hpp"
#include "host/shell/context_thread.hpp"
#include "host/shell/run_sequence.hpp"

namespace velmora::host::shell {
namespace {

using Journal = std::vector<std::string>;

using testing_support::FakeRuntime;

// What one run left behind. The starting values tell when something never happened: -1 is no exit
// code seen here, and a contextStack of 0 means the context callback did not get to measure its
// thread.
struct Run {
  Journal journal;
  std::ostringstream err;
  int code = -1;
  std::size_t contextStack = 0;
};

// Switches for the faults, all off by default, so runWith({}) is the undisturbed run. With several
// on, the earliest in the start sequence decides; data is tested before diskFull.
struct Faults {
  bool context = false;
  bool build = false;
  bool data = false;
  bool diskFull = false;      // the data cannot be opened for a reason told to the user
  bool damagedStore = false;  // the data opens with a fault the page offers a way out of
  bool window = false;
  bool updaterSettings = false;
  bool restart = false;  // the page asks for a restart
};

// The callbacks hold references to run and faults, so the environment must not be used after this
// function returns.
Run runWith(const Faults& faults) {
  Run run;
  ShellEnvironment env;
  env.files = [] { return embed::EmbeddedFileTable({}, {}, {}); };
  env.buildContext = [&](embed::EmbeddedFileTable files) {
    // The size is read from inside the callback because it is the running thread's own stack that
    // matters. It has to come before the throw below, or a failing context would leave it
    // unmeasured.
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &run.contextStack);
    pthread_attr_destroy(&attributes);
    if (faults.context) throw std::invalid_argument("not a semantic version: 1.0");
    auto context = config::build_app_context(files);
    // The setting is spoiled only after the context was built correctly, so the fault surfaces
    // later, in the start-up hook. The percent sign is not part of the base64 alphabet.
    if (faults.updaterSettings) context.config.plugins["updater"]["pubkey"] = "%%%";
    return context;
  };
  env.services.makeRuntime = [&] {
    run.journal.push_back("runtime");
    auto runtime = std::make_unique<FakeRuntime>(run.journal, faults.build, faults.window);
    if (faults.restart) {
      runtime->whileRunning = [](FakeRuntime& loop) {
        webview::Request request;
        request.method = "POST";
        // Decoded, %3A is a colon and %7C a bar, which gives the command plugin:process|restart.
        // It goes through the window's own request handler, as a call from the page would.
        request.uri = "velmora://localhost/__ipc/plugin%3Aprocess%7Crestart";
        request.fromMainView = true;
        request.pageUri = "velmora://localhost/index.html";
        request.headers.emplace_back("Content-Type", "application/json");
        loop.window->onRequest(request, [](const webview::Response&) {});
      };
    }
    return runtime;
  };
  env.services.relaunch = [&] { run.journal.push_back("relaunch"); };
  env.services.dispatch = [](const backend::LocalRequest&) { return api::okResponse({}); };
  // Opening has three kinds of outcome: an exception, a returned text for a store that opened with
  // a fault, or nullopt when all is well. The journal entry comes after the throws, so a failed
  // open leaves none.
  env.services.data.open = [&](const std::filesystem::path& folder) -> std::optional<std::string> {
    if (faults.data) throw std::runtime_error("unable to open database file");
    if (faults.diskFull) throw store::StartRefused("The disk is full.");
    run.journal.push_back("data open " + folder.string());
    if (faults.damagedStore) return "The data file is damaged.";
    return std::nullopt;
  };
  env.services.data.close = [&] { run.journal.push_back("data closed"); };
  env.services.dataFolder = "/data/com.velmorasalon.desktop";
  env.services.err = &run.err;
  run.code = run_shell(env);
  return run;
}

TEST(RunSequence, PluginsRegisterInTheirOrder) {
  Builder builder = configureBuilder();
  std::vector<std::string_view> names;
  for (const auto& plugin : builder.plugins()) names.push_back(plugin->name());
  EXPECT_EQ(names, (std::vector<std::string_view>{"fs", "dialog", "opener"}));

  // The start-up hook adds the updater, then the process plugin.
  auto context = config::build_app_context(embed::EmbeddedFileTable({}, {}, {}));
  Journal journal;
  FakeRuntime runtime(journal);
  std::vector<std::unique_ptr<Plugin>> plugins;
  files::FileWriteScope scope(std::filesystem::path(testing::TempDir()) / "unused.json");
  protocol::WorkerPool workers(1);
  // The app starts with an empty plugin list, so the names read afterwards are those the hook
  // added.
  App app(context, runtime, plugins, scope, workers);
  EXPECT_FALSE(setup_hook(app).has_value());
  names.clear();
  for (const auto& plugin : app.plugins()) names.push_back(plugin->name());
  EXPECT_EQ(names, (std::vector<std::string_view>{"updater", "process"}));
}

TEST(RunSequence, UnreadableUpdaterSettingsStopTheProcessPlugin) {
  auto context = config::build_app_context(embed::EmbeddedFileTable({}, {}, {}));
  // An empty list of endpoints is enough for the hook to report an error.
  context.config.plugins["updater"]["endpoints"] = Json::array();
  Journal journal;
  FakeRuntime runtime(journal);
  std::vector<std::unique_ptr<Plugin>> plugins;
  files::FileWriteScope scope(std::filesystem::path(testing::TempDir()) / "unused.json");
  protocol::WorkerPool workers(1);
  App app(context, runtime, plugins, scope, workers);
  const auto error = setup_hook(app);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->message.find("endpoints"), std::string::npos);
  // The hook stops at the updater's error, so the process plugin, which would come second, is not
  // added either.
  EXPECT_TRUE(app.plugins().empty());
}

TEST(RunSequence, ClosingTheWindowEndsWithZeroAfterTheDataIsClosed) {
  const auto run = runWith({});
  EXPECT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.err.str(), "");
  // An equal size shows that the context was built on the thread made for it, not on the caller's.
  EXPECT_EQ(run.contextStack, CONTEXT_THREAD_STACK);
  EXPECT_EQ(run.journal, (Journal{"runtime", "build", "data open /data/com.velmorasalon.desktop",
                                  "loop", "window main velmora://localhost/index.html",
                                  "window closed", "data closed"}));
}

TEST(RunSequence, ADamagedStoreIsToldInADialogAndTheWindowStillOpens) {
  const auto run = runWith({.damagedStore = true});
  EXPECT_EQ(run.code, EXIT_OK);
  // The dialog comes before the loop, and the run still counts as a success, unlike a store that
  // cannot be opened at all.
  EXPECT_EQ(run.journal, (Journal{"runtime", "build", "data open /data/com.velmorasalon.desktop",
                                  "dialog: The data file is damaged.", "loop",
                                  "window main velmora://localhost/index.html", "window closed",
                                  "data closed"}));
}

TEST(RunSequence, RestartStartsAgainAfterTheDataIsClosedAndEndsWithZero) {
  const auto run = runWith({.restart = true});
  EXPECT_EQ(run.code, EXIT_OK);
  // The relaunch follows the closing of the data, so the new process does not meet a store this
  // one still holds open.
  EXPECT_EQ(run.journal,
            (Journal{"runtime", "build", "data open /data/com.velmorasalon.desktop", "loop",
                     "window main velmora://localhost/index.html", "data closed", "relaunch"}));
}

TEST(RunSequence, EveryStartFailureEndsWith101AndSaysWhy) {
  struct Case {
    const char* what;
    Faults faults;
    std::string err;
    Journal journal;
  };
  // Each journal shows how far the start got. A failed build never reaches the data, so nothing is
  // closed; a failed open is still followed by a close. A refusal such as the full disk is shown
  // in its own words, while another exception gets a general sentence in front. Errors from the
  // setup go to the error stream without a dialog.
  const Case cases[] = {
      {"context",
       {.context = true},
       "thread 'gen-app-context' failed: not a semantic version: 1.0\n"
       "the generated application context failed during its creation\n",
       {}},
      {"build",
       {.build = true},
       "error while building the application: cannot open the display\n",
       {"runtime"}},
      {"database",
       {.data = true},
       "velmora: cannot open the database in /data/com.velmorasalon.desktop: unable to open "
       "database file\n",
       {"runtime", "build",
        "dialog: Velmora could not open its data and has to close.\n\nunable to open database file",
        "data closed"}},
      {"disk full",
       {.diskFull = true},
       "velmora: The disk is full.\n",
       {"runtime", "build", "dialog: The disk is full.", "data closed"}},
      {"window",
       {.window = true},
       "Failed to setup app: no web view\n",
       {"runtime", "build", "data open /data/com.velmorasalon.desktop", "loop", "data closed"}},
      {"updater",
       {.updaterSettings = true},
       "Failed to setup app: updater: the public key is not base64\n",
       {"runtime", "build", "data open /data/com.velmorasalon.desktop", "loop",
        "window main velmora://localhost/index.html", "data closed"}},
  };
  for (const auto& c : cases) {
    const auto run = runWith(c.faults);
    EXPECT_EQ(run.code, EXIT_START_FAILED) << c.what;
    EXPECT_EQ(run.err.str(), c.err) << c.what;
    EXPECT_EQ(run.journal, c.journal) << c.what;
  }
}

TEST(ContextThread, ThreadThatCannotStartReportsTheSystemsReason) {
  // No system gives a thread a stack this large.
  try {
    // The shift starts from std::size_t because a plain int 1 cannot be shifted by 62.
    runOnOwnThread("too-big", std::size_t{1} << 62, [] {});
    FAIL() << "the thread started";
  } catch (const ThreadStartError& error) {
    // Only the beginning is compared, as the rest of the message is not fixed here.
    EXPECT_TRUE(std::string(error.what()).starts_with("unable to create thread with "))
        << error.what();
  }
}

}  // namespace
}  // namespace velmora::host::shell
