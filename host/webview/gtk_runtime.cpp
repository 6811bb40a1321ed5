/*
 * Runs the program's single window, its web view and the main loop on GTK and WebKitGTK. build
 * must come first, then createWindow makes the view, puts it in the toplevel and loads the start
 * page, and run turns the loop until an exit is asked for. Closing the window, SIGTERM, SIGINT and
 * a direct call all end in exit, where the first call decides the code. The window and view
 * pointers become null as soon as the widgets go, and the methods that may run later check them.
 */
#include "host/webview/gtk_runtime.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/webview/crash_window.hpp"
#include "host/webview/dialog_folders.hpp"
#include "host/webview/gobject_ref.hpp"
#include "host/webview/gtk_dialogs.hpp"
#include "host/webview/gtk_downloads.hpp"
#include "host/webview/gtk_navigation.hpp"
#include "host/webview/gtk_scheme.hpp"
#include "host/webview/page_file_chooser.hpp"
#include "host/webview/rendering.hpp"

namespace velmora::host::webview {
namespace {

struct UserScriptUnref {
  // WebKitUserScript is a counted boxed type and not a GObject, so it needs its own unref.
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};

// The list of the folders each file dialog last opened in, in the data folder.
constexpr const char* kDialogFoldersFile = "dialog_folders.json";

// GLib answers null when the user's folders are not configured; the fallback is then a folder of
// the given name in the home folder.
std::filesystem::path userFolder(GUserDirectory which, const char* fallback) {
  const char* special = g_get_user_special_dir(which);
  if (special != nullptr && *special != '\0') return special;
  return std::filesystem::path(g_get_home_dir()) / fallback;
}

// Completes the log lines of onWebProcessTerminated, as in "the page's process crashed".
const char* endingOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "ran out of memory";
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    default:
      return "was ended";
  }
}

// The main window and its web view, and the loop they run in.
class GtkRuntime final : public Runtime {
 public:
  // Both callbacks read options_ and view_ only when they are called, so the scheme can be built
  // before either is filled in.
  GtkRuntime()
      : scheme_(
            [this](Request request, Responder respond) {
              options_.onRequest(std::move(request), std::move(respond));
            },
            [this] { return view_; }) {}

  ~GtkRuntime() override {
    if (window_ != nullptr) {
      // Disconnected before the destroy, or onWindowDestroyed would be called on a runtime that is
      // being torn down. After the user has closed the window, window_ is null and there is
      // nothing to do.
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
  }

  void build() override {
    // Unlike gtk_init, the check returns when there is no display, so the failure can be thrown to
    // the caller.
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
      throw std::runtime_error("cannot open the display");
    }
    built_ = true;
  }

  void showError(const std::string& text) override {
    // Without a display no dialog can be shown, so before a successful build the text is dropped.
    if (built_) showModalError(text);
  }

  void createWindow(WindowOptions options) override {
    if (window_ != nullptr) throw std::runtime_error("the window \"main\" exists already");
    // Stored first, because the two create methods and the scheme's callback read the options from
    // here.
    options_ = std::move(options);
    createWebView();
    createToplevel();
    // Loaded last, when the scheme, the start scripts and the signal handlers are in place for the
    // first page.
    webkit_web_view_load_uri(view_, options_.startUri.c_str());
  }

  int run(std::function<void()> onReady) override {
    loop_.reset(g_main_loop_new(nullptr, FALSE));
    // A stop asked by the system ends the loop as closing the window does, so the shell
    // drains the writes and closes the data before the process ends.
    const guint term = g_unix_signal_add(SIGTERM, &GtkRuntime::onStopSignal, this);
    const guint interrupt = g_unix_signal_add(SIGINT, &GtkRuntime::onStopSignal, this);
    // Posted and not called, so onReady runs inside the turning loop, where it may already ask for
    // an exit.
    postToMain(std::move(onReady));
    // An exit asked for before run skips the loop, and its code is returned at once.
    if (!exitRequested_) g_main_loop_run(loop_.get());
    // Both sources hold this, so they must not stay behind in the main context after run returns.
    g_source_remove(term);
    g_source_remove(interrupt);
    return exitCode_;
  }

  void exit(int code) override {
    // After exit(3), the exit(0) of a closing window changes nothing and run still returns 3.
    if (exitRequested_) return;
    exitRequested_ = true;
    exitCode_ = code;
    // Before run there is no loop to quit; the flag set above then keeps run from entering it.
    if (loop_) g_main_loop_quit(loop_.get());
  }

  // Every dialog opens where a dialog of its title was last answered, and remembers the answer.
  void chooseFiles(FileChooser chooser, ChooserDone done) override {
    // Copied because the answer comes after chooser is gone, and the folder is remembered under
    // this title.
    const std::string title = chooser.title;
    const bool folderChoice = chooser.mode == FileChooser::Mode::OpenFolder;
    // A start folder set by the caller wins over the remembered one. Only the file name goes into
    // the lookup: "/home/a/bill.csv" is passed as "bill.csv", whose extension picks the default
    // folder.
    if (chooser.startFolder.empty()) {
      chooser.startFolder =
          folders().startFor(title, std::filesystem::path(chooser.defaultPath).filename().string());
    }
    showFileChooser(
        parent(), chooser,
        [this, title, folderChoice, done = std::move(done)](std::vector<std::string> paths) {
          // A cancelled dialog has no paths and leaves the remembered folder as it was; of several
          // files, the first decides. This happens before done, so a dialog opened from done
          // already starts there.
          if (!paths.empty()) folders().remember(title, paths.front(), folderChoice);
          done(std::move(paths));
        });
  }

  // Building the object reads the saved list, so this happens once and later dialogs share the
  // result. DialogFolders holds a mutex and cannot be moved, which is why it is constructed in
  // place.
  DialogFolders& folders() {
    if (!folders_) {
      folders_.emplace(options_.dataDirectory / kDialogFoldersFile,
                       UserFolders{userFolder(G_USER_DIRECTORY_DOCUMENTS, "Documents"),
                                   userFolder(G_USER_DIRECTORY_DOWNLOAD, "Downloads")});
    }
    return *folders_;
  }

  void showMessage(MessageBox box, MessageDone done) override {
    showMessageBox(parent(), std::move(box), std::move(done));
  }

  void evaluateScript(const std::string& script) override {
    // There is no view before createWindow, after the window has closed or once the page was given
    // up; the script is then dropped.
    if (view_ == nullptr) return;
    // The length -1 means the text ends at its null byte. No callback is passed, so the script's
    // result is not read.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  void openExternal(const std::string& uri, std::function<void(bool)> done) override {
    openExternally(uri.c_str(), std::move(done));
  }

  // GLib allows adding a source from another thread, and the task then runs in the main loop. At
  // default priority it goes ahead of GTK's redraws instead of waiting for an idle moment.
  void postToMain(std::function<void()> task) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          // Removes the source after one run, so each task runs once.
          return G_SOURCE_REMOVE;
        },
        std::make_unique<std::function<void()>>(std::move(task)).release(),
        [](gpointer data) {
          // Called when the source goes away, so the task is freed even if the loop ended before
          // it ran.
          const std::unique_ptr<std::function<void()>> owned(
              static_cast<std::function<void()>*>(data));
        });
  }

 private:
  // Null is allowed: a dialog shown without the window simply has no parent.
  [[nodiscard]] GtkWindow* parent() const {
    return window_ != nullptr ? GTK_WINDOW(window_) : nullptr;
  }

  // The order follows what needs what: the data manager goes into the context, and the context and
  // the content manager go into the view, which takes them only at construction.
  void createWebView() {
    const std::string data = options_.dataDirectory.string();
    const std::string cache = options_.cacheDirectory.string();
    // Website data (local storage, IndexedDB) lives with the salon's other files.
    dataManager_ = adoptRef(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    context_ = adoptRef(webkit_web_context_new_with_website_data_manager(dataManager_.get()));
    // Date fields follow the context's languages (the C locale otherwise: month first); the
    // salon writes dates day first, as everything else on its screens.
    const gchar* languages[] = {"en-IN", nullptr};
    webkit_web_context_set_preferred_languages(context_.get(), languages);
    // The scheme and the download handler sit on the context, so they are ready before the view
    // exists and loads anything.
    scheme_.registerOn(context_.get());
    saveDownloadsOf(context_.get());

    content_ = adoptRef(webkit_user_content_manager_new());
    // The start scripts run only on pages of the app's own origin, and only in the top frame, not
    // in embedded ones.
    const std::string allowed = std::string(config::APP_ORIGIN) + "/*";
    const gchar* allowList[] = {allowed.c_str(), nullptr};
    for (const auto& source : options_.documentStartScripts) {
      const std::unique_ptr<WebKitUserScript, UserScriptUnref> script(
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr));
      // The manager keeps its own reference, so the local one can go at the end of each pass.
      webkit_user_content_manager_add_script(content_.get(), script.get());
    }

    // A new widget has a floating reference, which the window takes over when createToplevel adds
    // the view to it.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                         "user-content-manager", content_.get(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    choosePainting(settings);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    // Connected before the start page is loaded, so the policy sees that first navigation too.
    applyNavigationPolicy(view_);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&GtkRuntime::onScriptDialog), this);
    g_signal_connect(view_, "run-file-chooser", G_CALLBACK(&GtkRuntime::onRunFileChooser), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&GtkRuntime::onWebProcessTerminated), this);
  }

  void createToplevel() {
    const auto& window = options_.window;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* toplevel = GTK_WINDOW(window_);
    gtk_window_set_title(toplevel, window.title.c_str());
    gtk_window_set_default_size(toplevel, window.width, window.height);
    // Zeroed, and GDK_HINT_MIN_SIZE says that only the two minimum fields count.
    GdkGeometry limits{};
    limits.min_width = window.minWidth;
    limits.min_height = window.minHeight;
    gtk_window_set_geometry_hints(toplevel, nullptr, &limits, GDK_HINT_MIN_SIZE);
    if (window.center) gtk_window_set_position(toplevel, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(toplevel, window.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(toplevel, window.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(toplevel, window.closable ? TRUE : FALSE);
    gtk_window_set_accept_focus(toplevel, window.focus ? TRUE : FALSE);
    gtk_window_set_keep_above(toplevel, window.alwaysOnTop ? TRUE : FALSE);
    if (window.maximized) gtk_window_maximize(toplevel);
    if (window.fullscreen) gtk_window_fullscreen(toplevel);
    if (options_.icon) setIcon(*options_.icon);
    // The window holds the view from here.
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Connected once the view is inside; from here the handler clears both pointers when the
    // window goes.
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkRuntime::onWindowDestroyed), this);
    // Shows the view along with the window, since child widgets start hidden.
    if (window.visible) gtk_widget_show_all(window_);
  }

  // The pixels are four bytes each, red, green, blue and alpha, in rows without padding: an icon
  // 32 wide and 32 high has rows of 128 bytes and needs 4096 in all. g_bytes_new copies them, so
  // the icon need not outlive the call.
  void setIcon(const config::WindowIcon& icon) {
    const BytesRef pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    const auto image = adoptRef(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                          icon.width, icon.height, icon.width * 4));
    gtk_window_set_icon(GTK_WINDOW(window_), image.get());
  }

  // FALSE hands dialogs other than prompt() back to the web view, which shows its own.
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    return showPrompt(static_cast<GtkRuntime*>(self)->parent(), dialog) ? TRUE : FALSE;
  }

  // A file field of the page: the program's own dialog, titled and filtered for what it takes.
  static gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request,
                                   gpointer self) {
    std::vector<std::string> types;
    const gchar* const* accepted = webkit_file_chooser_request_get_mime_types(request);
    // The list ends with a null entry and is itself null when the page names no types; types then
    // stays empty.
    for (auto* type = accepted; type != nullptr && *type != nullptr; ++type)
      types.emplace_back(*type);
    const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
    // The answer comes after this handler has returned, so the request needs a reference of its
    // own. It is shared because a std::function must be copyable, which a unique owner would
    // prevent.
    const std::shared_ptr<WebKitFileChooserRequest> held(
        static_cast<WebKitFileChooserRequest*>(g_object_ref(request)), GObjectUnref());
    static_cast<GtkRuntime*>(self)->chooseFiles(
        pageFileChooser(types, multiple), [held](std::vector<std::string> paths) {
          // The page has to be answered for a cancelled dialog too, or its file field would keep
          // waiting.
          if (paths.empty()) return webkit_file_chooser_request_cancel(held.get());
          // These pointers borrow from paths, which lives until the callback ends; the list must
          // close with a null.
          std::vector<const gchar*> names;
          for (const auto& path : paths) names.push_back(path.c_str());
          names.push_back(nullptr);
          webkit_file_chooser_request_select_files(held.get(), names.data());
        });
    return TRUE;
  }

  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    // record decides whether another reload is allowed. The steady clock is used so that a change
    // of the system time cannot distort the gaps between crashes.
    if (!runtime->crashes_.record(std::chrono::steady_clock::now())) {
      std::fprintf(stderr, "velmora: the page's process %s again; not reloading\n",
                   endingOf(reason));
      runtime->showPageLost();
      return;
    }
    std::fprintf(stderr, "velmora: the page's process %s; reloading the page\n", endingOf(reason));
    webkit_web_view_reload(view);
  }

  // Reloading a page that keeps ending would only loop: the window says so plainly instead.
  void showPageLost() {
    // Nothing to replace when the window is already gone or the message is already shown.
    if (window_ == nullptr || view_ == nullptr) return;
    // The window held the view, so removing it may free it and view_ must be cleared right away.
    // It also has to go first because a GTK window holds a single child.
    gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    view_ = nullptr;
    GtkWidget* message = gtk_label_new(
        "Velmora's page stopped working several times in a row.\n"
        "Your saved work is kept. Close this window and start Velmora again.");
    gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
    gtk_container_add(GTK_CONTAINER(window_), message);
    gtk_widget_show(message);
  }

  // GLib calls this from the main loop and not inside the signal itself, so ordinary code may run
  // here.
  static gboolean onStopSignal(gpointer self) {
    static_cast<GtkRuntime*>(self)->exit(0);
    // Keeps the source installed, so run can remove it by its id; a second signal finds the exit
    // already asked for.
    return G_SOURCE_CONTINUE;
  }

  // GTK is already destroying the window and the view inside it, so both pointers are cleared
  // before anything else can use them.
  static void onWindowDestroyed(GtkWidget*, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    runtime->window_ = nullptr;
    runtime->view_ = nullptr;
    runtime->exit(0);
  }

  WindowOptions options_;
  std::optional<DialogFolders> folders_;  // made at the first dialog, once the data folder is known
  AppScheme scheme_;
  CrashWindow crashes_;
  // Set once GTK has opened the display; showError depends on it.
  bool built_ = false;
  MainLoopRef loop_;
  bool exitRequested_ = false;
  int exitCode_ = 0;
  // Members are destroyed in reverse order, so the content manager goes first, then the context,
  // then the data manager, all after the destructor has destroyed the window.
  GObjectRef<WebKitWebsiteDataManager> dataManager_;
  GObjectRef<WebKitWebContext> context_;
  GObjectRef<WebKitUserContentManager> content_;
  // Toplevels belong to GTK until destroyed, and the window holds the view: neither is counted
  // here.
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

}  // namespace

std::unique_ptr<Runtime> makeGtkRuntime() { return std::make_unique<GtkRuntime>(); }

}  // namespace velmora::host::webview
