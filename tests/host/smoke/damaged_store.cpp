// Runs the host's real sequence under a display with a damaged velmora.db: the start-up dialog
// names the fault and the way out, then the window opens on the page that offers it, and the
// file is left as it was. Keeps a screenshot of both.
//
//   host_damaged_store ARTIFACT_FOLDER

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/backend/router.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"
#include "tests/host/smoke/page_window.hpp"

namespace {

using namespace velmora;

// Looked for as a substring in both the dialog's text and the page's text, so either may put other
// words around it.
constexpr std::string_view kSentence = "Velmora's data file (velmora.db) is damaged";

// State shared by the timer and the web view callbacks. `stage` is both the state that decides
// what a tick does and the text printed when the run stops short. It goes from the dialog to the
// page, the screenshot and then closing the window. Failures are collected rather than ending the
// run, so one run can report several.
struct Probe {
  std::filesystem::path artifacts;
  std::vector<std::string> failures;
  std::string stage = "waiting for the dialog";
  // True while a script's answer is outstanding, so ticks don't start a second read of the page.
  bool busy = false;
  int dialogTicks = 0;

  void fail(const std::string& what) { failures.push_back(what); }
};

Probe probe;

// A file that can't be opened gives an empty string, so a deleted database also differs from the
// 8192 bytes taken before the run.
std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dialog is borrowed from GTK and must not be freed by the caller; only the list itself is
// freed. Null when no message dialog is mapped, and the last one listed if there are several.
GtkMessageDialog* shownDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkMessageDialog* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      found = GTK_MESSAGE_DIALOG(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Needs a dialog that is already on screen, since the picture is taken from its GdkWindow.
void keepDialogShot(GtkWidget* dialog) {
  GdkWindow* window = gtk_widget_get_window(dialog);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                               gdk_window_get_height(window));
  if (shot == nullptr) return probe.fail("no screenshot of the dialog");
  // onSnapshot writes into this folder too, without creating it.
  std::filesystem::create_directories(probe.artifacts);
  const auto file = probe.artifacts / "damaged-store-dialog.png";
  if (gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr) == FALSE) {
    probe.fail("cannot write " + file.string());
  } else {
    std::cout << "screenshot: " << file.string() << std::endl;
  }
  g_object_unref(shot);
}

// Read and answered as the user would: the sentence, then OK.
void answerDialog() {
  GtkMessageDialog* dialog = shownDialog();
  if (dialog == nullptr) return;
  // A few ticks so that it is drawn before the screenshot.
  if (++probe.dialogTicks < 3) return;
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  const std::string said = text != nullptr ? text : "";
  g_free(text);
  std::cout << "dialog: " << said << std::endl;
  if (said.find(kSentence) == std::string::npos) probe.fail("the dialog said: " + said);
  if (said.find("Restore your latest backup") == std::string::npos) {
    probe.fail("the dialog names no way out");
  }
  // Taken before the response, while the dialog is still up.
  keepDialogShot(GTK_WIDGET(dialog));
  // Moved on before the response, so that no later tick answers the dialog again.
  probe.stage = "waiting for the page";
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

// Closes the window even when the picture failed: the failure is recorded and run_shell can still
// end, instead of waiting for giveUp.
void onSnapshot(GObject* view, GAsyncResult* result, gpointer window) {
  cairo_surface_t* image =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (image == nullptr) {
    probe.fail("no screenshot of the page");
  } else {
    const auto file = probe.artifacts / "damaged-store-page.png";
    if (cairo_surface_write_to_png(image, file.c_str()) != CAIRO_STATUS_SUCCESS) {
      probe.fail("cannot write " + file.string());
    } else {
      std::cout << "screenshot: " << file.string() << std::endl;
    }
    cairo_surface_destroy(image);
  }
  probe.stage = "closing the window";
  gtk_window_close(GTK_WINDOW(window));
}

// A failed script gives a null value, treated as empty text: the stage stays as it is and the next
// tick reads the page again.
void onPageRead(GObject* view, GAsyncResult* result, gpointer window) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  probe.busy = false;
  gchar* text = value != nullptr ? jsc_value_to_string(value) : nullptr;
  const std::string shown = text != nullptr ? text : "";
  g_free(text);
  if (value != nullptr) g_object_unref(value);
  if (shown.find("The data file is damaged") == std::string::npos) return;  // not rendered yet
  std::cout << "page: " << shown << std::endl;
  if (shown.find(kSentence) == std::string::npos) probe.fail("the page said: " + shown);
  if (shown.find("Restore a backup") == std::string::npos) probe.fail("no way out on the page");
  // Leaving the page stage stops tick from running more scripts while the snapshot is pending.
  probe.stage = "taking the screenshot";
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, onSnapshot, window);
}

gboolean tick(gpointer) {
  if (probe.stage == "waiting for the dialog") {
    // Checked at each tick of this stage, so a window that opens early can be reported more than
    // once.
    if (smoke::pageWindow() != nullptr) probe.fail("the window opened before the dialog");
    answerDialog();
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage != "waiting for the page" || probe.busy) return G_SOURCE_CONTINUE;
  GtkWindow* window = smoke::pageWindow();
  if (window == nullptr) return G_SOURCE_CONTINUE;
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  if (webkit_web_view_is_loading(view)) return G_SOURCE_CONTINUE;
  probe.busy = true;
  // Returns at once; onPageRead gets the text later on the main loop, with the window it will
  // finally have closed. A page without a root element answers with empty text.
  webkit_web_view_call_async_javascript_function(
      view, "return document.getElementById('root')?.innerText ?? '';", -1, nullptr, nullptr,
      nullptr, nullptr, onPageRead, window);
  return G_SOURCE_CONTINUE;
}

// Ends the process from inside the main loop with code 3, distinct from 1 for failed checks and 2
// for wrong usage. Nothing after run_shell is reached.
gboolean giveUp(gpointer) {
  std::cerr << "FAIL: gave up while " << probe.stage << std::endl;
  std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: host_damaged_store ARTIFACT_FOLDER" << std::endl;
    return 2;
  }
  probe.artifacts = argv[1];
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/velmora-smoke-XXXXXX";
  const std::filesystem::path home = mkdtemp(pattern);
  // Set before userDataFolder() and userCacheFolder() are called below, so the run works in the
  // temporary home.
  setenv("HOME", (home / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);

  const auto dataFolder = home / "data" / "com.velmorasalon.desktop";
  std::filesystem::create_directories(dataFolder);
  // A header no database has: every page of it is unreadable.
  std::ofstream(dataFolder / "velmora.db", std::ios::binary) << std::string(8192, '\x01');
  // The stream above is a temporary that closes at the end of its statement, so the whole content
  // is on disk when it is read back here.
  const std::string before = bytesOf(dataFolder / "velmora.db");

  host::shell::ShellEnvironment env;
  env.files = [] { return embed::interfaceFiles(); };
  env.services.makeRuntime = host::webview::makeGtkRuntime;
  env.services.dispatch = backend::handleLocalRequest;
  env.services.data = host::shell::coreDataServices();
  env.services.dataFolder = host::shell::userDataFolder();
  env.services.cacheFolder = host::shell::userCacheFolder();
  env.services.err = &std::cerr;

  // Runs inside the dialog's own loop too, so it can answer it.
  g_timeout_add(200, tick, nullptr);
  g_timeout_add_seconds(90, giveUp, nullptr);
  // Blocks until the program ends; the ticks and callbacks above run meanwhile.
  const int code = host::shell::run_shell(env);

  if (code != 0) probe.fail("exit code " + std::to_string(code));
  // Only onSnapshot sets this last stage, so a run that ended earlier, even with exit code 0,
  // fails here.
  if (probe.stage != "closing the window") probe.fail("ended while " + probe.stage);
  if (bytesOf(dataFolder / "velmora.db") != before) probe.fail("the damaged file was changed");
  // With an error code the removal doesn't throw, and a leftover folder doesn't fail the test. The
  // file must be compared before this.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  for (const auto& failure : probe.failures) std::cerr << "FAIL: " << failure << std::endl;
  return probe.failures.empty() ? 0 : 1;
}
