/*
 * Sends commands the way the page does and follows them through the router to the real plugins,
 * with a fake display in place of windows and dialogs. The router checks the sender, the
 * permission and the body type before a plugin runs. Dialog commands stay open until the test
 * answers the recorded dialog, and waiting for a command means draining the fake main loop until
 * its answer is there. The dialogs and the write command share one write scope, so a file can be
 * written after a dialog has granted it. The last test covers the channel that delivers numbered
 * messages to the page as scripts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "core/util/json.hpp"
#include "fake_runtime.hpp"
#include "host/config/app_context.hpp"
#include "host/plugins/plugins.hpp"
#include "host/plugins/updater/manifest.hpp"
#include "host/plugins/updater_plugin.hpp"
#include "host/protocol/event_channel.hpp"
#include "host/protocol/ipc_router.hpp"
#include "host/shell/app.hpp"

namespace velmora::host {
namespace {

namespace fs = std::filesystem;
using testing_support::FakeRuntime;
using webview::Response;

// A file that cannot be opened reads as empty text, so the comparison fails instead of throwing.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// As the page's encodeURIComponent writes it.
std::string encode(std::string_view text) {
  static constexpr std::string_view kept = "-_.!~*'()";
  std::string out;
  // The bytes are taken as unsigned: a negative char is not valid input for isalnum and would give
  // a wrong index in the shift below.
  for (const unsigned char c : text) {
    if (std::isalnum(c) != 0 || kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += '%';
      // The high half of the byte comes first: a slash is 0x2F, so hex[2] and hex[15] give "%2F".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// "%2F" as "%2f": escapes in lower case, everything else unchanged.
std::string lowerEscapes(std::string text) {
  // The condition leaves room for two digits after the percent sign. Adding to i avoids
  // subtracting from the size, which would wrap around for texts shorter than two characters.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '%') continue;
    for (std::size_t j = i + 1; j <= i + 2; ++j) {
      text[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
    }
  }
  return text;
}

// The running application's command side, with a display that the test answers for.
class NativeCommands : public testing::Test {
 protected:
  using Pending = std::shared_ptr<std::optional<Response>>;

  NativeCommands() {
    fs::remove_all(root_);
    fs::create_directories(granted_ / "sub");
    fs::create_directories(data_);
    app_.registerPlugin(plugins::makeFsPlugin());
    app_.registerPlugin(plugins::makeDialogPlugin());
    app_.registerPlugin(plugins::makeOpenerPlugin(true));
    plugins::UpdaterPluginOptions updates;
    updates.downloadFolder = data_ / "updates";
    app_.registerPlugin(plugins::makeUpdaterPlugin(std::move(updates)));
    app_.registerPlugin(plugins::makeProcessPlugin());
  }
  ~NativeCommands() override {
    // The workers stop before the folder is removed, because a job may still be writing in it.
    workers_.stop();
    fs::remove_all(root_);
  }

  // Builds a call that passes the sender checks, without body or content type. The command name is
  // encoded, so "plugin:fs|write_file" travels as "plugin%3Afs%7Cwrite_file".
  webview::Request request(const std::string& command) {
    webview::Request request;
    request.method = "POST";
    request.uri = "velmora://localhost/__ipc/" + encode(command);
    request.fromMainView = true;
    request.pageUri = "velmora://localhost/index.html";
    return request;
  }

  Pending start(webview::Request request) {
    // Shared with the callback, so a late answer still has a place to go if the test has dropped
    // its handle. An empty optional means not answered yet.
    auto pending = std::make_shared<std::optional<Response>>();
    router_.handle(std::move(request),
                   [pending](Response response) { *pending = std::move(response); });
    return pending;
  }
  Pending start(const std::string& command, const Json& args) {
    auto call = request(command);
    call.headers.emplace_back("Content-Type", "application/json");
    call.body = util::toJson(args);
    return start(std::move(call));
  }
  // Runs the main loop until the command answered.
  Response wait(const Pending& pending) {
    while (!*pending) {
      runtime_.drain();
      std::this_thread::yield();
    }
    return **pending;
  }
  Response send(const std::string& command, const Json& args) { return wait(start(command, args)); }
  // The path header is sent exactly as given, so callers encode it themselves and can also send
  // broken escapes. By default the options header holds the word "undefined", and nullopt leaves
  // the header out.
  Response write(const std::string& pathHeader, std::string_view bytes,
                 std::optional<std::string> options = "undefined") {
    auto call = request("plugin:fs|write_file");
    call.headers.emplace_back("Content-Type", "application/octet-stream");
    call.headers.emplace_back("path", pathHeader);
    if (options) call.headers.emplace_back("options", *options);
    call.body = std::string(bytes);
    return wait(start(std::move(call)));
  }
  Response chooseSave(const fs::path& answer) {
    auto pending = start("plugin:dialog|save", {{"options", {{"defaultPath", "bill.pdf"}}}});
    // Calling back() needs an entry, so this relies on the command having opened its chooser by
    // the time start() returns.
    runtime_.chooserAnswers.back()({answer.string()});
    return wait(pending);
  }
  Response chooseFolder(const fs::path& answer) {
    auto pending = start("plugin:dialog|open",
                         {{"options", {{"directory", true}, {"title", "Choose a backup folder"}}}});
    runtime_.chooserAnswers.back()({answer.string()});
    return wait(pending);
  }

  // The process id keeps test programs that run at the same time apart. The members from here on
  // are in order of need: each initialiser uses members declared above it, so they cannot be
  // rearranged freely.
  fs::path root_ =
      fs::path(testing::TempDir()) / ("velmora-commands-" + std::to_string(::getpid()));
  fs::path granted_ = root_ / "backups";
  fs::path data_ = root_ / "data";
  std::vector<std::string> journal_;
  FakeRuntime runtime_{journal_};
  files::FileWriteScope scope_{data_ / shell::GRANTED_FOLDERS_FILE};
  protocol::WorkerPool workers_{2};
  config::ApplicationContext context_ =
      config::build_app_context(embed::EmbeddedFileTable({}, {}, {}));
  std::vector<std::unique_ptr<shell::Plugin>> plugins_;
  shell::App app_{context_, runtime_, plugins_, scope_, workers_};
  // The router is built before the constructor's body registers the plugins, so it gets a function
  // that looks a plugin up by name and not a finished list.
  protocol::IpcRouter router_{context_.permissions,
                              [this](std::string_view name) { return app_.plugin(name); }};
};

// The statuses tell the reasons apart: 403 for a sender, method or command that is not allowed,
// 415 for a body of the wrong type, and 501 for a command that is granted but not offered by this
// program.
TEST_F(NativeCommands, RefusedCommandsNeverRun) {
  struct Case {
    const char* what;
    webview::Request call;
    int status;
  };
  auto foreign = request("plugin:dialog|message");
  foreign.headers.emplace_back("Origin", "https://evil.example");
  auto otherPage = request("plugin:dialog|message");
  otherPage.pageUri = "https://evil.example/";
  auto get = request("plugin:dialog|message");
  get.method = "GET";
  auto form = request("plugin:dialog|message");
  form.headers.emplace_back("Content-Type", "text/plain");
  // A plain-text form writes name=value, and a field whose name ends in an open quote turns that
  // into valid JSON, as here. The content type therefore has to be checked, because the body alone
  // looks like a proper call.
  form.body = R"({"message":"x","a":"=y"})";
  const Case cases[] = {
      {"not granted", request("plugin:fs|read_file"), 403},
      {"exit is not granted", request("plugin:process|exit"), 403},
      {"no such plugin", request("plugin:shell|execute"), 403},
      {"foreign origin", foreign, 403},
      {"page of another origin", otherPage, 403},
      {"not a POST", get, 403},
      {"a plain form's body", form, 415},
      {"granted, not in this program", request("plugin:window|title"), 501},
      {"streamed write", request("plugin:fs|write"), 501},
  };
  for (const auto& c : cases) {
    const auto answer = wait(start(c.call));
    EXPECT_EQ(answer.status, c.status) << c.what;
  }
  // Several of the refused calls ask for a message box, so an empty list shows that they were
  // stopped before the plugin acted.
  EXPECT_TRUE(runtime_.messages.empty());
  EXPECT_EQ(wait(start(request("plugin:fs|read_file"))).body,
            "\"Command plugin:fs|read_file is not allowed.\"");
}

TEST_F(NativeCommands, SaveDialogGrantsExactlyTheChosenFile) {
  const auto chosen = root_ / "bill.pdf";
  // The same write is refused before the dialog and accepted after it, so the grant comes from the
  // user's choice.
  EXPECT_EQ(write(encode(chosen.string()), "%PDF").status, 403);
  EXPECT_EQ(chooseSave(chosen).body, util::toJson(chosen.string()));
  EXPECT_EQ(runtime_.choosers.back().mode, webview::FileChooser::Mode::Save);
  EXPECT_EQ(runtime_.choosers.back().defaultPath, "bill.pdf");
  EXPECT_EQ(write(encode(chosen.string()), "%PDF-1.4").status, 200);
  // The grant is not used up by the first write, and the second replaces the contents instead of
  // adding to them.
  EXPECT_EQ(write(encode(chosen.string()), "%PDF-1.7").status, 200);
  EXPECT_EQ(read(chosen), "%PDF-1.7");
  EXPECT_EQ(write(encode((root_ / "other.pdf").string()), "x").status, 403);

  // Cancelled: nothing is answered and nothing granted.
  auto pending = start("plugin:dialog|save", {{"options", {{"defaultPath", "report.csv"}}}});
  // An empty list of files stands for a cancelled dialog.
  runtime_.chooserAnswers.back()({});
  EXPECT_EQ(wait(pending).body, "null");
  EXPECT_EQ(write(encode((root_ / "report.csv").string()), "x").status, 403);
}

TEST_F(NativeCommands, FolderDialogGrantsTheFolderForEveryRun) {
  EXPECT_EQ(chooseFolder(granted_).body, util::toJson(granted_.string()));
  EXPECT_EQ(runtime_.choosers.back().mode, webview::FileChooser::Mode::OpenFolder);
  EXPECT_EQ(runtime_.choosers.back().title, "Choose a backup folder");
  const auto dayFile = granted_ / "salon-2026-12-17.vlbackup";
  EXPECT_EQ(write(encode(dayFile.string()), "VLBK1").status, 200);
  EXPECT_EQ(read(dayFile), "VLBK1");
  // The grant covers files directly in the folder and does not reach into its subfolders, even for
  // a file name that was accepted one level up.
  EXPECT_EQ(write(encode((granted_ / "sub" / dayFile.filename()).string()), "x").status, 403);
  // A granted folder (often the home folder) takes no file the program does not name there.
  for (const char* name : {".bashrc", ".profile", "salon.vlbackup"}) {
    EXPECT_EQ(write(encode((granted_ / name).string()), "x").status, 403) << name;
    EXPECT_FALSE(fs::exists(granted_ / name)) << name;
  }
  // A second scope on the same list file plays the next start of the program. Finding the folder
  // there shows that the grant was written to disk and not just kept in memory.
  EXPECT_EQ(files::FileWriteScope(data_ / shell::GRANTED_FOLDERS_FILE).grantedFolders(),
            std::vector<fs::path>{granted_});

  // A file choice answers the file and grants nothing.
  auto pending = start("plugin:dialog|open", {{"options", Json::object()}});
  // Without the directory option the same command opens a file chooser, and its answer must not
  // widen the write scope.
  EXPECT_EQ(runtime_.choosers.back().mode, webview::FileChooser::Mode::OpenFile);
  runtime_.chooserAnswers.back()({(root_ / "logo.png").string()});
  EXPECT_EQ(wait(pending).body, util::toJson((root_ / "logo.png").string()));
  EXPECT_EQ(write(encode((root_ / "logo.png").string()), "x").status, 403);
}

// The restore's open dialog shows backups first with every file one choice away; a list entry
// that is not a plain name and extensions never reaches the dialog.
TEST_F(NativeCommands, OpenDialogTakesThePagesTypeList) {
  // The raw string needs its own delimiter because the first name contains a closing bracket
  // followed by a quote, which would end a plain one. Of the four entries two remain: "Odd" has no
  // usable extension, and the last one has no name.
  const Json filters = Json::parse(R"json([
    {"name": "Velmora backup (*.vlbackup)", "extensions": ["vlbackup"]},
    {"name": "All files", "extensions": ["*"]},
    {"name": "Odd", "extensions": ["../x", "a b", 7]},
    {"extensions": ["png"]}
  ])json");
  auto pending = start("plugin:dialog|open",
                       {{"options", {{"title", "Choose a backup file"}, {"filters", filters}}}});
  // A reference into the list of choosers, valid as long as no further dialog is added. None is
  // opened before its last use.
  const auto& chooser = runtime_.choosers.back();
  EXPECT_EQ(chooser.title, "Choose a backup file");
  ASSERT_EQ(chooser.filters.size(), 2u);
  EXPECT_EQ(chooser.filters[0].name, "Velmora backup (*.vlbackup)");
  EXPECT_EQ(chooser.filters[0].patterns, std::vector<std::string>{"*.vlbackup"});
  EXPECT_EQ(chooser.filters[1].name, "All files");
  EXPECT_EQ(chooser.filters[1].patterns, std::vector<std::string>{"*"});
  runtime_.chooserAnswers.back()({});
  EXPECT_EQ(wait(pending).body, "null");
}

TEST_F(NativeCommands, EveryFormOfThePathHeader) {
  const std::string folder = granted_.string();
  // Each file the page writes was chosen in the save dialog.
  for (const char* name :
       {"bill 1.pdf", "\xE0\xA4\xB9.pdf", "plain.pdf", "lower case.pdf", "no-options.pdf"}) {
    chooseSave(granted_ / name);
  }
  struct Case {
    std::string header;
    int status;
  };
  // A path that can be decoded but lies outside the grants gives 403, and one that cannot be read
  // gives 400: a zero byte, digits that are not hex, an escape cut short, bytes that are not
  // UTF-8, or nothing at all. The dots written as %2E%2E must fare like plain ones, so the check
  // has to come after decoding.
  const Case cases[] = {
      {encode(folder + "/bill 1.pdf"), 200},
      {encode(folder + "/\xE0\xA4\xB9.pdf"), 200},  // a Devanagari name
      {folder + "/plain.pdf", 200},                 // not encoded at all
      {lowerEscapes(encode(folder + "/lower case.pdf")), 200},
      {encode(folder) + "%2F..%2Fescape.pdf", 403},
      {encode(folder) + "%2F%2E%2E%2Fescape.pdf", 403},
      {encode(folder) + "%2Fsub%2Fdeeper.pdf", 403},
      {encode(folder) + "%2Fnul%00.pdf", 400},
      {encode(folder) + "%2Fbad%ZZ.pdf", 400},
      {encode(folder) + "%2Fcut%2", 400},
      {encode(folder) + "%2F%FF.pdf", 400},
      {encode("backups/relative.pdf"), 403},
      {"", 400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write(c.header, "x").status, c.status) << c.header;
  }
  // This is where backups/../escape.pdf would have ended up, so the refusal is checked on disk as
  // well as by status.
  EXPECT_FALSE(fs::exists(root_ / "escape.pdf"));
  EXPECT_EQ(write(encode(folder + "/no-options.pdf"), "x", std::nullopt).status, 200);
}

TEST_F(NativeCommands, WriteOptions) {
  chooseSave(granted_ / "x.pdf");
  const auto target = encode((granted_ / "x.pdf").string());
  // Four ways of saying that there are no options, each accepted like a missing header.
  for (const char* none : {"undefined", "null", "", "{}"}) {
    EXPECT_EQ(write(target, "x", none).status, 200) << none;
  }
  // An option that is not supported is refused instead of ignored, because a page asking to append
  // would otherwise have its file overwritten.
  EXPECT_EQ(write(target, "x", R"({"append":true})").status, 400);
  EXPECT_EQ(write(target, "x", "{not json").status, 400);
}

// The dialog reports the index of a button and the page gets a name. With the labels Cancel and
// OK, index 1 gives "Ok" and index 0 gives "Cancel", and closing the dialog without a choice also
// counts as "Cancel".
TEST_F(NativeCommands, MessageAnswersTheButtonChosen) {
  struct Case {
    Json args;
    std::vector<std::string> labels;
    std::optional<std::size_t> chosen;
    std::string answer;
  };
  const Case cases[] = {
      {{{"message", "Saved."}}, {"OK"}, 0, "\"Ok\""},
      {{{"message", "Delete?"}, {"buttons", "OkCancel"}}, {"Cancel", "OK"}, 1, "\"Ok\""},
      {{{"message", "Delete?"}, {"buttons", "OkCancel"}}, {"Cancel", "OK"}, 0, "\"Cancel\""},
      {{{"message", "Delete?"}, {"buttons", "OkCancel"}},
       {"Cancel", "OK"},
       std::nullopt,
       "\"Cancel\""},
  };
  for (const auto& c : cases) {
    auto pending = start("plugin:dialog|message", c.args);
    ASSERT_FALSE(*pending);  // no answer before the user chose
    EXPECT_EQ(runtime_.messages.back().message, c.args["message"].get<std::string>());
    EXPECT_EQ(runtime_.messages.back().buttons, c.labels);
    runtime_.messageAnswers.back()(c.chosen);
    EXPECT_EQ(wait(pending).body, c.answer);
  }
  // An unknown set of buttons has to be refused without opening a dialog: send() waits for the
  // answer, and nobody would press a button here.
  EXPECT_EQ(send("plugin:dialog|message", {{"message", "x"}, {"buttons", "Maybe"}}).status, 400);
}

// The leading space in the last address matters: the text is judged as it stands and not trimmed
// first.
TEST_F(NativeCommands, OpenerAdmitsWebMailAndPhoneOnly) {
  const std::pair<const char*, int> cases[] = {
      {"https://wa.me/919800000000?text=Bill%20ready", 200},
      {"http://example.com/", 200},
      {"mailto:salon@example.com", 200},
      {"tel:+919800000000", 200},
      {"file:///etc/passwd", 403},
      {"javascript:alert(1)", 403},
      {"smb://server/share", 403},
      {" https://example.com/", 403},
  };
  for (const auto& [url, status] : cases) {
    EXPECT_EQ(send("plugin:opener|open_url", {{"url", url}}).status, status) << url;
  }
  // Equal to the number of admitted addresses, so the refused ones did not reach the runtime.
  EXPECT_EQ(runtime_.opened.size(), 4u);
  // Naming a program to open the link with is refused even though the address itself would be
  // admitted, and the count below stays at four.
  EXPECT_EQ(send("plugin:opener|open_url", {{"url", "https://x.in"}, {"with", "firefox"}}).status,
            400);
  EXPECT_EQ(runtime_.opened.size(), 4u);
}

// A link that no program took is a failure the page hears, not a hand-over done.
TEST_F(NativeCommands, OpenerFailsWhenNoProgramTookTheLink) {
  runtime_.externalOpens = false;
  const auto answer = send("plugin:opener|open_url", {{"url", "https://wa.me/919800000000"}});
  EXPECT_EQ(answer.status, 502);
  EXPECT_NE(answer.body.find(plugins::NOTHING_OPENED_LINK), std::string::npos) << answer.body;
}

TEST_F(NativeCommands, PluginScriptsGoIntoThePage) {
  const auto scripts = app_.plugin("dialog")->scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("window.confirm"), std::string::npos);
  // The constructor argument decides whether the opener brings a page script. The fixture
  // registers it with true and so finds one.
  EXPECT_TRUE(plugins::makeOpenerPlugin(false)->scripts().empty());
  EXPECT_EQ(app_.plugin("opener")->scripts().size(), 1u);
  // The update banner reads the manifest entry that this build installs from.
  const auto updaterScripts = app_.plugin("updater")->scripts();
  ASSERT_EQ(updaterScripts.size(), 1u);
  EXPECT_NE(updaterScripts[0].find("__VELMORA_UPDATE_PLATFORM__"), std::string::npos);
  // The quotes are part of the search, so the key has to appear as a complete string in the script
  // and not as a piece of a longer one.
  const std::string key = "\"" + std::string(updater::currentPlatformKey()) + "\"";
  EXPECT_NE(updaterScripts[0].find(key), std::string::npos);
}

}  // namespace
}  // namespace velmora::host

namespace velmora::host::protocol {
namespace {

TEST(EventChannel, NumberedMessagesThenTheEndMark) {
  std::vector<std::string> journal;
  testing_support::FakeRuntime runtime(journal);
  // Text without a number after the prefix and a value that is no string both give no channel, and
  // no exception.
  EXPECT_FALSE(EventChannel::fromArgument("__CHANNEL__:x", runtime));
  EXPECT_FALSE(EventChannel::fromArgument(7, runtime));
  auto channel = EventChannel::fromArgument("__CHANNEL__:12", runtime);
  ASSERT_TRUE(channel);
  channel->send({{"event", "Progress"}, {"data", {{"chunkLength", 4096}}}});
  channel->send("a \"quoted\" word");
  // The end mark takes the next number, 2, after the two messages 0 and 1. What is sent afterwards
  // is dropped, so exactly three scripts are expected, each carrying the channel's id 12.
  channel->end();
  channel->send("after the end");
  runtime.drain();
  EXPECT_EQ(
      runtime.scripts,
      (std::vector<std::string>{
          R"(window.__VELMORA_HOST__.__deliver(12, {"index":0,"message":{"event":"Progress","data":{"chunkLength":4096}}});)",
          R"(window.__VELMORA_HOST__.__deliver(12, {"index":1,"message":"a \"quoted\" word"});)",
          R"(window.__VELMORA_HOST__.__deliver(12, {"index":2,"end":true});)"}));
}

}  // namespace
}  // namespace velmora::host::protocol
