// Walks the salon's main road in the real desktop window under a display: the host's own run
// sequence (window, web view, interface files, core) with a temporary home. The road is a list
// of steps in a script that this program evaluates in the page, one call at a time; a step
// answers what it saw, which native dialog to answer next, or which page to look at. Each page
// looked at is checked at 1366x768, 1280x800 and 1024x768 (styled, and nothing outside its card
// or the window) and kept as a screenshot of each size in ARTIFACT_FOLDER/walk.
//
//   host_desktop_walk WALK_SCRIPT ARTIFACT_FOLDER

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/backend/router.hpp"
#include "core/util/json.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"
#include "tests/host/smoke/page_window.hpp"
#include "tests/host/smoke/smoke_support.hpp"
#include "tests/host/smoke/white_share.hpp"

namespace {

using namespace velmora;

struct Size {
  int width;
  int height;
};

// The sizes every page is looked at; the road itself is walked at the program's own size.
constexpr std::array<Size, 3> kLookSizes{{{1366, 768}, {1280, 800}, {1024, 768}}};
constexpr Size kWalkSize{1280, 800};
// Only a bound against a hang; nothing waits for a time, every wait is for a state.
constexpr int kBoundSeconds = 240;

std::string sizeText(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

enum class Phase {
  step,         // running the current step until it answers
  resizing,     // the window was resized; waiting until the page has laid out again
  looking,      // checking the page at the current size
  snapshot,     // waiting for the screenshot
  dialog,       // answering the native dialog the last step opened
  savedFile,    // waiting for the file the save dialog named
  walkingSize,  // back to the walking size after a look
  closing,
};

struct Dialog {
  std::string kind;  // "save", "open" or "message"
  std::string title;
  std::string name;   // the file's name, for "save" and "open"
  std::string magic;  // how a saved file begins
  std::string text;   // what a message box says
  std::string choice;
  bool moved = false;
};

struct Walk {
  std::string script;
  std::filesystem::path shots;    // where the screenshots go
  std::filesystem::path folder;   // the user's folder the dialogs save into
  std::filesystem::path failure;  // a screenshot of the window when the walk stopped
  std::vector<std::string> failures;
  Phase phase = Phase::step;
  int step = 0;
  std::string stepName = "starting";
  bool pending = false;
  std::optional<Json> answer;
  std::string lastWhy;  // what the current wait is for, said when the walk gives up
  std::string page;     // the page being looked at
  std::size_t sizeAt = 0;
  int shot = 0;
  Dialog dialog;
  smoke::Clock::time_point started = smoke::Clock::now();

  void fail(const std::string& what) {
    std::cerr << "FAIL: " << what << std::endl;
    failures.push_back(what);
  }
};

Walk walk;

WebKitWebView* pageView() {
  GtkWindow* window = smoke::pageWindow();
  return window != nullptr ? WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))) : nullptr;
}

double secondsSoFar() {
  return std::chrono::duration<double>(smoke::Clock::now() - walk.started).count();
}

void say(const std::string& what) {
  std::printf("%6.1f s  %s\n", secondsSoFar(), what.c_str());
  std::fflush(stdout);
}

// What the walk waits for, each time it changes, when VELMORA_WALK_TRACE is set: where a slow
// run spends its time.
void noteWait(const std::string& why) {
  if (why == walk.lastWhy) return;
  walk.lastWhy = why;
  if (std::getenv("VELMORA_WALK_TRACE") != nullptr) say("    waiting for " + why);
}

void onAnswered(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  walk.pending = false;
  if (value == nullptr) {
    // A page that was loading or reloading answers nothing; the next tick asks again.
    walk.answer = Json{{"state", "wait"}, {"why", error != nullptr ? error->message : "no answer"}};
    g_clear_error(&error);
    return;
  }
  gchar* text = jsc_value_to_string(value);
  const Json parsed = Json::parse(text != nullptr ? text : "", nullptr, false);
  g_free(text);
  g_object_unref(value);
  walk.answer = parsed.is_object() ? parsed : Json{{"state", "wait"}, {"why", "no JSON answer"}};
}

// Calls `call` (a statement over the script's `walk` object) in the page with `args` as ARGS.
void evaluate(const std::string& call, const Json& args) {
  WebKitWebView* view = pageView();
  if (view == nullptr || walk.pending) return;
  walk.pending = true;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "ARGS", g_variant_new_string(args.dump().c_str()));
  const std::string body = walk.script + "\n" + call;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, onAnswered, nullptr);
}

// The answer to the last call, once it came.
std::optional<Json> takeAnswer() {
  if (walk.pending || !walk.answer) return std::nullopt;
  Json answer = std::move(*walk.answer);
  walk.answer.reset();
  return answer;
}

void closeWindow() {
  walk.phase = Phase::closing;
  if (GtkWindow* window = smoke::pageWindow()) gtk_window_close(window);
}

void onFailureShot(GObject* view, GAsyncResult* result, gpointer) {
  if (cairo_surface_t* image =
          webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    cairo_surface_write_to_png(image, walk.failure.c_str());
    cairo_surface_destroy(image);
    std::cerr << "the window when the walk stopped: " << walk.failure.string() << std::endl;
  }
  closeWindow();
}

// The walk cannot go on: keeps what the window showed, then closes it.
void stop(const std::string& why) {
  walk.fail(why);
  walk.phase = Phase::closing;
  WebKitWebView* view = pageView();
  if (view == nullptr) return closeWindow();
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, onFailureShot, nullptr);
}

// The file dialog once it is titled as asked, shows the walk's folder (moved there as the user
// would) and has loaded it; null meanwhile.
GtkFileChooser* fileDialogInFolder() {
  auto* dialog = smoke::shownWindowOf<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG);
  if (dialog == nullptr) return nullptr;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  if (!walk.dialog.moved) {
    walk.dialog.moved = true;
    const std::string shown = gtk_window_get_title(GTK_WINDOW(dialog));
    if (shown != walk.dialog.title) {
      walk.fail(walk.stepName + ": the file dialog is titled \"" + shown + "\", not \"" +
                walk.dialog.title + "\"");
    }
    gtk_file_chooser_set_current_folder(chooser, walk.folder.c_str());
    return nullptr;
  }
  return smoke::currentFolder(chooser) == walk.folder.string() ? chooser : nullptr;
}

// One tick of answering the dialog; true once it is answered.
bool answerDialog() {
  const Dialog& asked = walk.dialog;
  if (asked.kind == "message") {
    auto* box = smoke::shownWindowOf<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
    if (box == nullptr) return false;
    const std::string said = smoke::messageText(box);
    if (said != asked.text) walk.fail(walk.stepName + ": the message box said \"" + said + "\"");
    for (int response = 0; response < 8; ++response) {
      GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
      const char* label = button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
      if (label != nullptr && label == asked.choice) {
        gtk_dialog_response(GTK_DIALOG(box), response);
        return true;
      }
    }
    walk.fail(walk.stepName + ": the message box has no \"" + asked.choice + "\" button");
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
    return true;
  }
  GtkFileChooser* chooser = fileDialogInFolder();
  if (chooser == nullptr) return false;
  const auto file = walk.folder / asked.name;
  if (asked.kind == "save") {
    gtk_file_chooser_set_current_name(chooser, asked.name.c_str());
  } else {
    gchar* selected = gtk_file_chooser_get_filename(chooser);
    const bool chosen = selected != nullptr && file == selected;
    g_free(selected);
    // Selecting waits for the folder's listing; the next tick looks again.
    if (!chosen) {
      gtk_file_chooser_select_filename(chooser, file.c_str());
      return false;
    }
  }
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  return true;
}

// The saved file is there and begins as its kind does.
bool savedFileIsThere() {
  std::ifstream in(walk.folder / walk.dialog.name, std::ios::binary);
  std::string head(walk.dialog.magic.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && head == walk.dialog.magic;
}

void resizeTo(Size size) {
  if (GtkWindow* window = smoke::pageWindow()) gtk_window_resize(window, size.width, size.height);
}

std::string slug(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// The screenshots show what the window shows; VELMORA_WALK_WHOLE_PAGES=1 makes them show each
// whole page instead, to look below the fold.
bool wholePages() { return std::getenv("VELMORA_WALK_WHOLE_PAGES") != nullptr; }

void onSnapshot(GObject* view, GAsyncResult* result, gpointer) {
  const Size size = kLookSizes[walk.sizeAt];
  const std::string where = walk.page + " at " + sizeText(size);
  cairo_surface_t* image =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (image == nullptr) {
    walk.fail(where + ": no screenshot");
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", walk.shot);
    const auto file =
        walk.shots / (std::string(number) + "-" + slug(walk.page) + "-" + sizeText(size) + ".png");
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    if (!wholePages() && (width != size.width || height != size.height)) {
      walk.fail(where + ": the screenshot is " + std::to_string(width) + "x" +
                std::to_string(height) + ", not the window's size");
    }
    const double white = smoke::whiteShare(image);
    if (white > 0.5) {
      walk.fail(where + ": the window is mostly white (" +
                std::to_string(static_cast<int>(white * 100)) + " % of it)");
    }
    if (cairo_surface_write_to_png(image, file.c_str()) != CAIRO_STATUS_SUCCESS) {
      walk.fail(where + ": cannot write " + file.string());
    }
    cairo_surface_destroy(image);
  }
  // The next size, or back to the walking size once every size was looked at.
  if (++walk.sizeAt < kLookSizes.size()) {
    walk.phase = Phase::resizing;
    resizeTo(kLookSizes[walk.sizeAt]);
  } else {
    walk.phase = Phase::walkingSize;
    resizeTo(kWalkSize);
  }
}

void startLook(const std::string& page) {
  walk.page = page;
  walk.sizeAt = 0;
  ++walk.shot;
  walk.phase = Phase::resizing;
  resizeTo(kLookSizes[0]);
}

// After a step said "done": what it asked for next.
void afterStep(const Json& answer) {
  say(walk.stepName);
  ++walk.step;
  if (answer.contains("dialog")) {
    const Json& asked = answer["dialog"];
    walk.dialog =
        Dialog{asked.value("kind", ""),  asked.value("title", ""), asked.value("name", ""),
               asked.value("magic", ""), asked.value("text", ""),  asked.value("choice", "OK")};
    walk.phase = Phase::dialog;
    walk.lastWhy = "the " + walk.dialog.kind + " dialog \"" +
                   (walk.dialog.kind == "message" ? walk.dialog.text : walk.dialog.title) + "\"";
  } else if (answer.contains("look")) {
    startLook(answer["look"].get<std::string>());
  } else {
    walk.phase = Phase::step;
  }
}

// A message box nobody asked for holds the page; the walk says what it said.
bool unexpectedMessage() {
  auto* box = smoke::shownWindowOf<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
  if (box == nullptr) return false;
  const std::string said = smoke::messageText(box);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  stop(walk.stepName + ": an unexpected message box said \"" + said + "\"");
  return true;
}

void runStep() {
  if (auto answer = takeAnswer()) {
    if (answer->contains("name")) walk.stepName = answer->value("name", "");
    const std::string state = answer->value("state", "");
    if (state == "done") return afterStep(*answer);
    if (state == "end") return closeWindow();
    if (state == "failed") {
      return stop(walk.stepName + ": " + answer->value("error", "the step failed"));
    }
    noteWait(answer->value("why", ""));
    // Only between calls: a step that opens a box says so in its answer, which may come after
    // the box has appeared.
    if (unexpectedMessage()) return;
  }
  evaluate("return JSON.stringify(await walk.step(JSON.parse(ARGS).step));",
           Json{{"step", walk.step}});
}

void runSettling(Phase next) {
  const Size size = next == Phase::step ? kWalkSize : kLookSizes[walk.sizeAt];
  if (auto answer = takeAnswer()) {
    if (answer->value("state", "") == "done") {
      walk.phase = next;
      return;
    }
    noteWait(answer->value("why", ""));
  }
  evaluate("return JSON.stringify(await walk.settled(JSON.parse(ARGS)));",
           Json{{"width", size.width}, {"height", size.height}});
}

void runLook() {
  const Size size = kLookSizes[walk.sizeAt];
  if (auto answer = takeAnswer()) {
    if (!answer->contains("problems")) {
      // The page was reloading under the look; ask again.
      evaluate("return JSON.stringify(walk.look(JSON.parse(ARGS).page));",
               Json{{"page", walk.page}});
      return;
    }
    for (const auto& problem : (*answer)["problems"]) {
      walk.fail(walk.page + " at " + sizeText(size) + ": " + problem.get<std::string>());
    }
    walk.phase = Phase::snapshot;
    webkit_web_view_get_snapshot(
        pageView(),
        wholePages() ? WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT : WEBKIT_SNAPSHOT_REGION_VISIBLE,
        WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, onSnapshot, nullptr);
    return;
  }
  evaluate("return JSON.stringify(walk.look(JSON.parse(ARGS).page));", Json{{"page", walk.page}});
}

gboolean tick(gpointer) {
  if (smoke::pageWindow() == nullptr) return G_SOURCE_CONTINUE;
  switch (walk.phase) {
    case Phase::step:
      runStep();
      break;
    case Phase::resizing:
      runSettling(Phase::looking);
      break;
    case Phase::looking:
      runLook();
      break;
    case Phase::walkingSize:
      runSettling(Phase::step);
      break;
    case Phase::dialog:
      if (answerDialog()) {
        walk.dialog.moved = false;
        walk.phase = walk.dialog.kind == "save" ? Phase::savedFile : Phase::step;
      }
      break;
    case Phase::savedFile:
      if (savedFileIsThere()) walk.phase = Phase::step;
      break;
    case Phase::snapshot:
    case Phase::closing:
      break;
  }
  return G_SOURCE_CONTINUE;
}

gboolean exitNow(gpointer) { std::_Exit(3); }

void onGiveUpShot(GObject* view, GAsyncResult* result, gpointer) {
  if (cairo_surface_t* image =
          webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    cairo_surface_write_to_png(image, walk.failure.c_str());
    cairo_surface_destroy(image);
    std::cerr << "the window when the walk gave up: " << walk.failure.string() << std::endl;
  }
  std::_Exit(3);
}

gboolean giveUp(gpointer) {
  std::cerr << "FAIL: gave up after " << kBoundSeconds << " s at the step \"" << walk.stepName
            << "\"" << (walk.page.empty() ? "" : " (last page looked at: " + walk.page + ")")
            << (walk.lastWhy.empty() ? "" : ", waiting for: " + walk.lastWhy) << std::endl;
  WebKitWebView* view = pageView();
  if (view == nullptr) std::_Exit(3);
  // The window as it was, unless even the screenshot hangs.
  g_timeout_add_seconds(10, exitNow, nullptr);
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, onGiveUpShot, nullptr);
  return G_SOURCE_REMOVE;
}

// The booking's WhatsApp hand-over opens a link with the system's handler; here that handler
// takes the link and does nothing, so no browser of the machine starts on the walk's display.
void keepLinksHome(const std::filesystem::path& root) {
  const auto applications = root / "data" / "applications";
  std::filesystem::create_directories(applications);
  std::filesystem::create_directories(root / "config");
  std::ofstream(applications / "walk-links.desktop")
      << "[Desktop Entry]\nType=Application\nName=Walk links\nExec=true %u\nNoDisplay=true\n"
         "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
  std::ofstream(root / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=walk-links.desktop\n"
         "x-scheme-handler/https=walk-links.desktop\n";
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: host_desktop_walk WALK_SCRIPT ARTIFACT_FOLDER" << std::endl;
    return 2;
  }
  walk.script = readFile(argv[1]);
  if (walk.script.empty()) {
    std::cerr << "FAIL: cannot read " << argv[1] << std::endl;
    return 2;
  }
  // Only this run's screenshots, so that none of an older run is mistaken for this one's.
  walk.shots = std::filesystem::path(argv[2]) / "walk";
  std::error_code ignored;
  std::filesystem::remove_all(walk.shots, ignored);
  std::filesystem::create_directories(walk.shots);
  walk.failure = walk.shots / "stopped.png";

  const smoke::TempFolder root;
  const auto home = root.path() / "home";
  walk.folder = home / "Documents";
  std::filesystem::create_directories(walk.folder);
  // Before GLib reads and caches them.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root.path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root.path() / "cache").c_str(), 1);
  keepLinksHome(root.path());

  host::shell::ShellEnvironment env;
  env.files = [] { return embed::interfaceFiles(); };
  env.services.makeRuntime = host::webview::makeGtkRuntime;
  env.services.dispatch = [](const backend::LocalRequest& request) {
    return backend::handleLocalRequest(request);
  };
  env.services.data = host::shell::coreDataServices();
  env.services.dataFolder = host::shell::userDataFolder();
  env.services.cacheFolder = host::shell::userCacheFolder();
  env.services.err = &std::cerr;

  g_timeout_add(40, tick, nullptr);
  g_timeout_add_seconds(kBoundSeconds, giveUp, nullptr);
  const int code = host::shell::run_shell(env);

  if (code != 0) walk.fail("the program ended with exit code " + std::to_string(code));
  if (walk.phase != Phase::closing) walk.fail("the window closed at the step " + walk.stepName);
  std::printf("walk: %d pages looked at in %.1f s; screenshots in %s\n", walk.shot, secondsSoFar(),
              walk.shots.c_str());
  if (!walk.failures.empty()) {
    std::cerr << walk.failures.size() << " failures:" << std::endl;
    for (const auto& failure : walk.failures) std::cerr << "  " << failure << std::endl;
  }
  return walk.failures.empty() ? 0 : 1;
}
