#include "host/shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace velmora::host::shell {
namespace {

constexpr const char* LOCK_FILE = "instance.lock";
constexpr const char* RAISE_FILE = "instance.raise";

void presentWindows() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_widget_get_visible(GTK_WIDGET(window))) gtk_window_present(window);
  }
  g_list_free(windows);
}

}  // namespace

// Watches the raise file; the program's main loop delivers the changes.
struct SingleInstance::Watch {
  explicit Watch(const std::filesystem::path& file) {
    GFile* watched = g_file_new_for_path(file.c_str());
    monitor = g_file_monitor_file(watched, G_FILE_MONITOR_NONE, nullptr, nullptr);
    g_object_unref(watched);
    if (monitor == nullptr) return;  // the later start then only exits
    g_signal_connect(
        monitor, "changed",
        G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer) {
          if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT ||
              event == G_FILE_MONITOR_EVENT_CREATED) {
            presentWindows();
          }
        }),
        nullptr);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
    if (monitor != nullptr) {
      g_file_monitor_cancel(monitor);
      g_object_unref(monitor);
    }
  }
  GFileMonitor* monitor = nullptr;
};

SingleInstance::SingleInstance(int descriptor, std::unique_ptr<Watch> watch)
    : descriptor_(descriptor), watch_(std::move(watch)) {}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : descriptor_(other.descriptor_), watch_(std::move(other.watch_)) {
  other.descriptor_ = -1;
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  watch_.reset();
  if (descriptor_ >= 0) {
    ::close(descriptor_);  // drops the lock
    descriptor_ = -1;
  }
}

std::optional<SingleInstance> SingleInstance::acquire(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create " + folder.string() + ": " + error.message());
  const auto file = folder / LOCK_FILE;
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
  }
  // The kernel drops the lock when the process ends, however it ends.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    ::close(descriptor);
    if (reason == EWOULDBLOCK) return std::nullopt;
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(reason));
  }
  return SingleInstance(descriptor, std::make_unique<Watch>(folder / RAISE_FILE));
}

void askToRaise(const std::filesystem::path& folder) {
  std::ofstream(folder / RAISE_FILE, std::ios::trunc) << ::getpid() << '\n';
}

}  // namespace velmora::host::shell
