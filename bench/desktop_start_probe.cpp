// Prints the seconds from START (a wall-clock time taken just before this process was started)
// to the first form drawn on screen, then ends like a closed window. Two sides, measured the
// same way: `velmora` runs the program's real sequence with its data in HOME; `bare` is a plain
// WebKitGTK window of the same size showing one static page with a form; `bare-cpu` is that
// window with the program's painting choice (no composited layers when the machine has no GPU).
// With TRACE set in the environment, the page's own timings follow on stderr.
//
//   desktop_start_probe velmora|bare|bare-cpu HOME START

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/backend/router.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"
#include "host/webview/rendering.hpp"
#include "tests/host/smoke/page_window.hpp"

namespace {

using namespace velmora;

// In seconds since the Unix epoch, parsed from START in main. It comes from another process, so it
// may only be compared with wallSeconds, which reads the same system clock.
double startedAt = 0;
// True while a kFormDrawn call is pending: poll sets it and onAnswer clears it, so two of these
// scripts never overlap.
bool asking = false;
bool done = false;

double wallSeconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

// Answers once a form is in the page and two frames have been painted since.
constexpr const char* kFormDrawn = R"JS(
  if (!document.querySelector('form input')) return false;
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return true;
)JS";

// The form needs at least one input, because kFormDrawn looks for 'form input' and would otherwise
// keep answering false.
constexpr const char* kBarePage = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Bare</title></head>
<body style="font-family: sans-serif; background: #f6f3ee">
<form><h1>Set up</h1><label>Name <input name="name"></label>
<label>PIN <input name="pin" type="password"></label><button>Start</button></form>
</body></html>)HTML";

// Where the time went: the page's own timings, as wall-clock milliseconds.
constexpr const char* kTimings = R"JS(
  const nav = performance.getEntriesByType('navigation')[0];
  const at = (ms) => Math.round(performance.timeOrigin + ms);
  const out = { origin: Math.round(performance.timeOrigin) };
  if (nav) for (const k of ['requestStart', 'responseEnd', 'domInteractive', 'domContentLoadedEventEnd', 'loadEventEnd']) out[k] = at(nav[k]);
  out.resources = performance.getEntriesByType('resource').map((e) => `${at(e.startTime)}-${at(e.responseEnd)} ${e.name.slice(-50)}`);
  out.marks = performance.getEntriesByType('mark').map((e) => `${at(e.startTime)} ${e.name}`);
  out.paint = performance.getEntriesByType('paint').map((e) => `${at(e.startTime)} ${e.name}`);
  out.now = at(performance.now());
  return JSON.stringify(out);
)JS";

// Collected in memory and written out by onTimings, so the lines come out together with the page's
// timings.
std::string traceLines;

void trace(const char* what) {
  if (std::getenv("TRACE") == nullptr) return;
  // Whole milliseconds since START: with startedAt 1000.0 and a clock at 1000.25 the line begins
  // "250 ms".
  traceLines +=
      std::to_string(static_cast<long>((wallSeconds() - startedAt) * 1000)) + " ms " + what + "\n";
}

// Ends a traced run. The window is closed on failure as well as on success, since onAnswer leaves
// the closing to this callback.
void onTimings(GObject* view, GAsyncResult* result, gpointer window) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr) {
    std::cerr << traceLines << "timings failed: " << error->message << std::endl;
    g_error_free(error);
  }
  if (value != nullptr) {
    char* text = jsc_value_to_string(value);
    // The start is scaled to milliseconds to match the wall-clock values in the page's JSON, so
    // the two can be subtracted directly.
    std::cerr << traceLines << "start " << static_cast<long>(startedAt * 1000) << " " << text
              << std::endl;
    g_free(text);
    g_object_unref(value);
  }
  gtk_window_close(GTK_WINDOW(window));
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // Indexed by the WebKitLoadEvent value, which runs from 0 (started) to 3 (finished), so the
  // order of the names matters.
  static const char* names[] = {"load started", "load redirected", "load committed",
                                "load finished"};
  trace(names[event]);
}

// A failed script call gives a null value and counts as not drawn; poll then simply asks again on
// a later tick.
void onAnswer(GObject* view, GAsyncResult* result, gpointer window) {
  asking = false;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  const bool drawn = value != nullptr && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (!drawn || done) return;
  // Set before the timings are requested, because poll keeps ticking while that call is pending
  // and must not start another question.
  done = true;
  trace("form drawn");
  // With START 1000.250 and the answer arriving at 1001.500 this prints 1.250.
  std::printf("%.3f\n", wallSeconds() - startedAt);
  // Flushed at once because giveUp ends the process with _Exit, which does not flush stdio
  // buffers.
  std::fflush(stdout);
  if (std::getenv("TRACE") != nullptr) {
    webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), kTimings, -1, nullptr,
                                                   nullptr, nullptr, nullptr, onTimings, window);
    return;
  }
  gtk_window_close(GTK_WINDOW(window));
}

// Runs on the main loop every 10 ms until the loop ends. It waits for a window, then keeps one
// question open at a time until onAnswer reports the form. The window's direct child must be the
// web view, as it is cast to one.
gboolean poll(gpointer) {
  GtkWindow* window = smoke::pageWindow();
  static bool seen = false;
  if (window != nullptr && !seen) {
    // Guards the signal connection: without it each tick would connect onLoadChanged again and
    // repeat every load line.
    seen = true;
    trace("window mapped");
    g_signal_connect(gtk_bin_get_child(GTK_BIN(window)), "load-changed", G_CALLBACK(onLoadChanged),
                     nullptr);
  }
  if (window == nullptr || asking || done) return G_SOURCE_CONTINUE;
  asking = true;
  webkit_web_view_call_async_javascript_function(
      WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))), kFormDrawn, -1, nullptr, nullptr,
      nullptr, nullptr, onAnswer, window);
  return G_SOURCE_CONTINUE;
}

// _Exit skips destructors and exit handlers, so nothing still running can delay the end. Status 3
// tells this case from the 2 of a usage error.
gboolean giveUp(gpointer) {
  std::cerr << "desktop_start_probe: no form within 120 s" << std::endl;
  std::_Exit(3);
}

// Blocks in gtk_main until the window is destroyed, which happens when onAnswer or onTimings
// closes it.
int runBare(const std::filesystem::path& home, bool programsPainting) {
  gtk_init(nullptr, nullptr);
  const std::string data = (home / "data").string();
  const std::string cache = (home / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  if (programsPainting) {
    // Applied before the page is loaded and the window shown, so the first frame is already
    // painted this way.
    host::webview::choosePainting(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)));
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kBarePage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  // The view belongs to the window and goes with it; the context and manager references were
  // created here and must be released here.
  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}

int runVelmora() {
  host::shell::ShellEnvironment env;
  env.files = [] { return embed::interfaceFiles(); };
  env.services.makeRuntime = host::webview::makeGtkRuntime;
  env.services.dispatch = backend::handleLocalRequest;
  env.services.data = host::shell::coreDataServices();
  env.services.dataFolder = host::shell::userDataFolder();
  env.services.cacheFolder = host::shell::userCacheFolder();
  env.services.err = &std::cerr;
  return host::shell::run_shell(env);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: desktop_start_probe velmora|bare|bare-cpu HOME START" << std::endl;
    return 2;
  }
  const std::string side = argv[1];
  const std::filesystem::path home = argv[2];
  startedAt = std::strtod(argv[3], nullptr);
  // Both variables are set before any GTK call because GLib caches the user folders on first use.
  // The final 1 replaces inherited values.
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  trace("probe main");
  // Both timers attach to the default main context and first fire once the chosen side runs its
  // loop, so they must be added before the blocking calls below.
  g_timeout_add(10, poll, nullptr);
  g_timeout_add_seconds(120, giveUp, nullptr);
  if (side == "bare") return runBare(home, false);
  if (side == "bare-cpu") return runBare(home, true);
  if (side == "velmora") return runVelmora();
  std::cerr << "desktop_start_probe: unknown side " << side << std::endl;
  return 2;
}
