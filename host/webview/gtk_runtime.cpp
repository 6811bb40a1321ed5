#include "host/webview/gtk_runtime.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/backend/constants.hpp"
#include "core/util/utf16.hpp"
#include "host/webview/crash_window.hpp"
#include "host/webview/downloads.hpp"
#include "host/webview/navigation.hpp"

namespace velmora::host::webview {
namespace {

// Owns one GObject reference.
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* object) : object_(object) {}
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() { reset(); }
  void reset(T* object = nullptr) {
    if (object_ != nullptr) g_object_unref(object_);
    object_ = object;
  }
  [[nodiscard]] T* get() const { return object_; }

 private:
  T* object_ = nullptr;
};

// A scheme request that is finished exactly once, with an error when nobody answered it.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  ~PendingRequest() {
    if (!finished_) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "not answered");
      webkit_uri_scheme_request_finish_error(request_, error);
      g_error_free(error);
    }
    g_object_unref(request_);
  }

  void finish(Response response) {
    if (finished_) return;
    finished_ = true;
    auto body = std::make_unique<std::string>(std::move(response.body));
    const char* start = body->data();
    const std::size_t length = body->size();
    // The bytes object owns the string from here and frees it with its last reference.
    GBytes* bytes = g_bytes_new_with_free_func(
        start, length,
        [](gpointer data) {
          const std::unique_ptr<std::string> owned(static_cast<std::string*>(data));
        },
        body.release());
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
    if (!response.contentType.empty()) {
      webkit_uri_scheme_response_set_content_type(answer, response.contentType.c_str());
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request_, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

 private:
  WebKitURISchemeRequest* request_;
  bool finished_ = false;
};

std::string upperAscii(const char* text) {
  std::string out = text != nullptr ? text : "GET";
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// WebKit hands the body over as an in-memory stream; reading stops past the transport cap.
void readBody(WebKitURISchemeRequest* source, Request& request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(source);
  if (stream == nullptr) return;
  std::string buffer(std::size_t{64} * 1024, '\0');
  while (true) {
    const gssize count =
        g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, nullptr);
    if (count <= 0) break;
    if (request.body.size() + static_cast<std::size_t>(count) > backend::MAX_BODY_BYTES) {
      request.body.clear();
      request.bodyTooLarge = true;
      break;
    }
    request.body.append(buffer.data(), static_cast<std::size_t>(count));
  }
  g_object_unref(stream);
}

void openExternally(const char* uri) {
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error) == FALSE) {
          // The address may carry a message or a number, so it stays out of the log.
          std::fprintf(stderr, "velmora: no program could open the link: %s\n",
                       error != nullptr ? error->message : "unknown error");
          g_clear_error(&error);
        }
      },
      nullptr);
}

GtkFileChooserAction chooserAction(FileChooser::Mode mode) {
  switch (mode) {
    case FileChooser::Mode::Save:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileChooser::Mode::OpenFile:
      return GTK_FILE_CHOOSER_ACTION_OPEN;
    case FileChooser::Mode::OpenFolder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

GtkMessageType messageType(MessageBox::Kind kind) {
  switch (kind) {
    case MessageBox::Kind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageBox::Kind::Error:
      return GTK_MESSAGE_ERROR;
    case MessageBox::Kind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

class GtkRuntime final : public Runtime {
 public:
  ~GtkRuntime() override {
    if (window_ != nullptr) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
    if (loop_ != nullptr) g_main_loop_unref(loop_);
  }

  void build() override {
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
      throw std::runtime_error("cannot open the display");
    }
    built_ = true;
  }

  void showError(const std::string& text) override {
    if (!built_) return;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Velmora");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }

  void createWindow(WindowOptions options) override {
    if (window_ != nullptr) throw std::runtime_error("the window \"main\" exists already");
    options_ = std::move(options);
    createWebView();
    createToplevel();
    webkit_web_view_load_uri(view_, options_.startUri.c_str());
  }

  int run(std::function<void()> onReady) override {
    loop_ = g_main_loop_new(nullptr, FALSE);
    // A stop asked by the system ends the loop as closing the window does, so the shell
    // drains the writes and closes the data before the process ends.
    const guint term = g_unix_signal_add(SIGTERM, &GtkRuntime::onStopSignal, this);
    const guint interrupt = g_unix_signal_add(SIGINT, &GtkRuntime::onStopSignal, this);
    postToMain(std::move(onReady));
    if (!exitRequested_) g_main_loop_run(loop_);
    g_source_remove(term);
    g_source_remove(interrupt);
    return exitCode_;
  }

  void exit(int code) override {
    if (exitRequested_) return;
    exitRequested_ = true;
    exitCode_ = code;
    if (loop_ != nullptr) g_main_loop_quit(loop_);
  }

  void chooseFiles(FileChooser chooser, ChooserDone done) override {
    const char* accept = chooser.mode == FileChooser::Mode::Save ? "_Save" : "_Open";
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(chooser.title.empty() ? nullptr : chooser.title.c_str(),
                                    window_ != nullptr ? GTK_WINDOW(window_) : nullptr,
                                    chooserAction(chooser.mode), accept, "_Cancel");
    GtkFileChooser* files = GTK_FILE_CHOOSER(dialog);
    if (chooser.mode == FileChooser::Mode::Save) {
      gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    } else {
      gtk_file_chooser_set_select_multiple(files, chooser.multiple ? TRUE : FALSE);
    }
    if (!chooser.defaultPath.empty()) {
      const std::filesystem::path start(chooser.defaultPath);
      std::error_code error;
      if (start.has_parent_path() && std::filesystem::is_directory(start.parent_path(), error)) {
        gtk_file_chooser_set_current_folder(files, start.parent_path().c_str());
      }
      if (chooser.mode == FileChooser::Mode::Save && start.has_filename()) {
        gtk_file_chooser_set_current_name(files, start.filename().c_str());
      }
    }
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
          std::vector<std::string> chosen;
          if (response == GTK_RESPONSE_ACCEPT) {
            GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
            for (GSList* item = names; item != nullptr; item = item->next) {
              chosen.emplace_back(static_cast<char*>(item->data));
            }
            g_slist_free_full(names, g_free);
          }
          (*static_cast<ChooserDone*>(data))(std::move(chosen));
          g_object_unref(native);
        }),
        std::make_unique<ChooserDone>(std::move(done)).release(),
        [](gpointer data, GClosure*) {
          const std::unique_ptr<ChooserDone> owned(static_cast<ChooserDone*>(data));
        },
        G_CONNECT_DEFAULT);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  void showMessage(MessageBox box, MessageDone done) override {
    GtkWidget* dialog = gtk_message_dialog_new(
        window_ != nullptr ? GTK_WINDOW(window_) : nullptr,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        messageType(box.kind), GTK_BUTTONS_NONE, "%s", box.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), box.title.empty() ? "Velmora" : box.title.c_str());
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
      gtk_dialog_add_button(GTK_DIALOG(dialog), box.buttons[i].c_str(), static_cast<gint>(i));
    }
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
          std::optional<std::size_t> chosen;
          if (response >= 0) chosen = static_cast<std::size_t>(response);
          (*static_cast<MessageDone*>(data))(chosen);
          gtk_widget_destroy(GTK_WIDGET(self));
        }),
        std::make_unique<MessageDone>(std::move(done)).release(),
        [](gpointer data, GClosure*) {
          const std::unique_ptr<MessageDone> owned(static_cast<MessageDone*>(data));
        },
        G_CONNECT_DEFAULT);
    gtk_widget_show(dialog);
  }

  void evaluateScript(const std::string& script) override {
    if (view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  void openExternal(const std::string& uri) override { openExternally(uri.c_str()); }

  void postToMain(std::function<void()> task) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        std::make_unique<std::function<void()>>(std::move(task)).release(),
        [](gpointer data) {
          const std::unique_ptr<std::function<void()>> owned(
              static_cast<std::function<void()>*>(data));
        });
  }

 private:
  void createWebView() {
    const std::string data = options_.dataDirectory.string();
    const std::string cache = options_.cacheDirectory.string();
    // Website data (local storage, IndexedDB) lives with the salon's other files.
    dataManager_.reset(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    context_.reset(webkit_web_context_new_with_website_data_manager(dataManager_.get()));
    webkit_web_context_register_uri_scheme(context_.get(), std::string(config::APP_SCHEME).c_str(),
                                           &GtkRuntime::onSchemeRequest, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security,
                                                          std::string(config::APP_SCHEME).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        security, std::string(config::APP_SCHEME).c_str());
    g_signal_connect(context_.get(), "download-started", G_CALLBACK(&GtkRuntime::onDownload), this);

    content_.reset(webkit_user_content_manager_new());
    const std::string allowed = std::string(config::APP_ORIGIN) + "/*";
    const gchar* allowList[] = {allowed.c_str(), nullptr};
    for (const auto& source : options_.documentStartScripts) {
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
      webkit_user_content_manager_add_script(content_.get(), script);
      webkit_user_script_unref(script);
    }

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                         "user-content-manager", content_.get(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // window.open must reach the navigation policy, which never opens a second window.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkRuntime::onDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&GtkRuntime::onCreate), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&GtkRuntime::onWebProcessTerminated), this);
  }

  void createToplevel() {
    const auto& window = options_.window;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* toplevel = GTK_WINDOW(window_);
    gtk_window_set_title(toplevel, window.title.c_str());
    gtk_window_set_default_size(toplevel, window.width, window.height);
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
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkRuntime::onWindowDestroyed), this);
    if (window.visible) gtk_widget_show_all(window_);
  }

  void setIcon(const config::WindowIcon& icon) {
    GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* image = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                 icon.height, icon.width * 4);
    gtk_window_set_icon(GTK_WINDOW(window_), image);
    g_object_unref(image);
    g_bytes_unref(pixels);
  }

  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                      : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                                                                         : "was ended";
    if (!runtime->crashes_.record(std::chrono::steady_clock::now())) {
      std::fprintf(stderr, "velmora: the page's process %s again; not reloading\n", why);
      runtime->showPageLost();
      return;
    }
    std::fprintf(stderr, "velmora: the page's process %s; reloading the page\n", why);
    webkit_web_view_reload(view);
  }

  // Reloading a page that keeps ending would only loop: the window says so plainly instead.
  void showPageLost() {
    if (window_ == nullptr || view_ == nullptr) return;
    gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    view_ = nullptr;
    GtkWidget* message = gtk_label_new(
        "Velmora's page stopped working several times in a row.\n"
        "Your saved work is kept. Close this window and start Velmora again.");
    gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
    gtk_container_add(GTK_CONTAINER(window_), message);
    gtk_widget_show(message);
  }

  static gboolean onStopSignal(gpointer self) {
    static_cast<GtkRuntime*>(self)->exit(0);
    return G_SOURCE_CONTINUE;
  }

  static void onWindowDestroyed(GtkWidget*, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    runtime->window_ = nullptr;
    runtime->view_ = nullptr;
    runtime->exit(0);
  }

  static void onSchemeRequest(WebKitURISchemeRequest* source, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    Request request;
    request.method = upperAscii(webkit_uri_scheme_request_get_http_method(source));
    request.uri = webkit_uri_scheme_request_get_uri(source);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(source)) {
      SoupMessageHeadersIter iter;
      const char* name = nullptr;
      const char* value = nullptr;
      soup_message_headers_iter_init(&iter, headers);
      while (soup_message_headers_iter_next(&iter, &name, &value)) {
        request.headers.emplace_back(name, value);
      }
    }
    readBody(source, request);
    request.fromMainView = runtime->view_ != nullptr &&
                           webkit_uri_scheme_request_get_web_view(source) == runtime->view_;
    if (runtime->view_ != nullptr) {
      const char* page = webkit_web_view_get_uri(runtime->view_);
      request.pageUri = page != nullptr ? page : "";
    }
    auto pending = std::make_shared<PendingRequest>(source);
    runtime->options_.onRequest(
        std::move(request), [pending](Response response) { pending->finish(std::move(response)); });
  }

  // Acts on a navigation the policy did not keep in the window; answers whether it stays.
  bool follow(const char* uri, NavigationKind kind) {
    switch (decideNavigation(uri, kind)) {
      case NavigationVerdict::Stay:
        return true;
      case NavigationVerdict::External:
        openExternally(uri);
        return false;
      case NavigationVerdict::Download:
        if (view_ != nullptr && kind == NavigationKind::NewWindow) {
          webkit_web_view_download_uri(view_, uri);
        }
        return false;
      case NavigationVerdict::Drop:
        return false;
    }
    return false;
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    NavigationKind kind = NavigationKind::Other;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      kind = NavigationKind::NewWindow;
    } else if (webkit_navigation_action_get_navigation_type(action) ==
               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
      kind = NavigationKind::LinkClick;
    }
    if (kind != NavigationKind::NewWindow &&
        decideNavigation(uri, kind) == NavigationVerdict::Download) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    if (runtime->follow(uri, kind)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // window.open and the like: never a second window.
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    runtime->follow(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)),
                    NavigationKind::NewWindow);
    return nullptr;
  }

  static void onDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkRuntime::onDownloadDestination),
                     nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(&GtkRuntime::onDownloadFailed), nullptr);
  }

  static gboolean onDownloadDestination(WebKitDownload* download, gchar* suggested, gpointer) {
    try {
      const auto path =
          reserveDownloadPath(downloadFolder(), suggested != nullptr ? suggested : "");
      gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
      if (uri == nullptr) throw std::runtime_error("no file address");
      // The empty file reserved the name; the download fills it.
      webkit_download_set_allow_overwrite(download, TRUE);
      webkit_download_set_destination(download, uri);
      g_free(uri);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "velmora: cannot save a download: %s\n", error.what());
      webkit_download_cancel(download);
    }
    return TRUE;
  }

  static void onDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
    if (const char* destination = webkit_download_get_destination(download)) {
      if (gchar* file = g_filename_from_uri(destination, nullptr, nullptr)) {
        std::remove(file);
        g_free(file);
      }
    }
    if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
      std::fprintf(stderr, "velmora: a download failed: %s\n", error->message);
    }
  }

  WindowOptions options_;
  CrashWindow crashes_;
  bool built_ = false;
  GMainLoop* loop_ = nullptr;
  bool exitRequested_ = false;
  int exitCode_ = 0;
  GRef<WebKitWebsiteDataManager> dataManager_;
  GRef<WebKitWebContext> context_;
  GRef<WebKitUserContentManager> content_;
  WebKitWebView* view_ = nullptr;  // owned by window_
  GtkWidget* window_ = nullptr;
};

}  // namespace

std::unique_ptr<Runtime> makeGtkRuntime() { return std::make_unique<GtkRuntime>(); }

}  // namespace velmora::host::webview
