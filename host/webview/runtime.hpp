#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/config/app_config.hpp"
#include "host/config/window_icon.hpp"

// The one interface between the host and the platform's window and web view; the GTK and
// WebKitGTK implementation lives in gtk_runtime.cpp, tests bring their own.
namespace velmora::host::webview {

using Header = std::pair<std::string, std::string>;

// A request of the web view for the app's scheme.
struct Request {
  std::string method;  // upper case
  std::string uri;
  std::vector<Header> headers;
  std::string body;
  bool bodyTooLarge = false;  // the body passed the transport cap and was not read whole
  bool fromMainView = false;  // sent by the main window's own web view
  std::string pageUri;        // the page that view shows

  // First value of a header, names compared without regard to ASCII case.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

// A body read from a file while the page takes it, in place of Response::body.
struct FileBody {
  std::filesystem::path path;
  std::uint64_t size = 0;
  // Keeps the file on disk until the answer has opened it.
  std::shared_ptr<const void> owner;
};

struct Response {
  int status = 200;
  std::string contentType;
  std::vector<Header> headers;
  std::string body;
  std::optional<FileBody> file = std::nullopt;
};

// Finishes one request; call it exactly once, on the main thread.
using Responder = std::function<void(Response)>;
using RequestHandler = std::function<void(Request, Responder)>;

struct WindowOptions {
  config::WindowConfig window;
  std::string startUri;
  // Run before the page's own scripts, in the top frame of the app origin only.
  std::vector<std::string> documentStartScripts;
  std::optional<config::WindowIcon> icon;
  std::filesystem::path dataDirectory;
  std::filesystem::path cacheDirectory;
  RequestHandler onRequest;
};

// A native file chooser; it never blocks the loop.
struct FileChooser {
  enum class Mode { Save, OpenFile, OpenFolder };
  // One choice of the type list: its name and the file name patterns it shows.
  struct Filter {
    std::string name;
    std::vector<std::string> patterns;
  };
  Mode mode = Mode::Save;
  std::string title;
  std::string defaultPath;  // a file name, or a path whose folder the chooser starts in
  std::string
      startFolder;  // where it opens when defaultPath names no folder; empty: the runtime decides
  bool multiple = false;
  std::vector<Filter> filters;  // the first one is chosen; none shows every file
};
// The chosen paths; empty when the user cancelled.
using ChooserDone = std::function<void(std::vector<std::string>)>;

// A message with one to three buttons; it never blocks the loop.
struct MessageBox {
  enum class Kind { Info, Warning, Error };
  std::string title;
  std::string message;
  Kind kind = Kind::Info;
  std::vector<std::string> buttons;  // labels, in order
};
// The index of the button chosen, or nothing when the box was closed otherwise.
using MessageDone = std::function<void(std::optional<std::size_t>)>;

class Runtime {
 public:
  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  virtual ~Runtime() = default;

  // Connects to the display; throws std::runtime_error when that fails.
  virtual void build() = 0;
  // A modal error message, for failures the user must see before the program ends.
  virtual void showError(const std::string& text) = 0;
  // Throws std::runtime_error when the window or its web view cannot be made.
  virtual void createWindow(WindowOptions options) = 0;
  // Runs the event loop on the calling thread; onReady runs once, inside the loop, before
  // anything else. Answers the exit code: 0 when the last window closed, else the code of exit().
  virtual int run(std::function<void()> onReady) = 0;
  // Ends the event loop with this code.
  virtual void exit(int code) = 0;
  // Runs task on the main thread; callable from any thread.
  virtual void postToMain(std::function<void()> task) = 0;

  // Main thread only, from here on.
  virtual void chooseFiles(FileChooser chooser, ChooserDone done) = 0;
  virtual void showMessage(MessageBox box, MessageDone done) = 0;
  // Runs script in the main window's page; nothing when there is no page.
  virtual void evaluateScript(const std::string& script) = 0;
  // Hands an address to the system's default handler (browser, mail, phone); `done` hears, on
  // the main thread, whether a program took it.
  virtual void openExternal(const std::string& uri, std::function<void(bool opened)> done) = 0;
};

}  // namespace velmora::host::webview
