/*
 * Keeps one program per data folder through a lock, and lets a later start ask the holder to show
 * its window. The request travels through a file: askToRaise rewrites it, the holder's Watch gets
 * the change on its main loop, and presentWindows raises the windows. The lock is taken before the
 * watch begins, so a start that is turned away watches nothing.
 */
#include "host/shell/single_instance.hpp"

#include <unistd.h>

#include <gtk/gtk.h>

#include <fstream>
#include <string>
#include <utility>

namespace velmora::host::shell {
namespace {

void presentWindows() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    // Presenting a hidden window would show it, so hidden ones are passed over.
    if (gtk_widget_get_visible(GTK_WIDGET(window))) gtk_window_present(window);
  }
  // The list belongs to the caller, the windows in it do not.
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
          // Plain change events are ignored, so a rewrite counts once it has settled; creation
          // counts too, for a raise file that did not exist yet.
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

SingleInstance::SingleInstance(store::FolderLock lock, std::unique_ptr<Watch> watch)
    : lock_(std::move(lock)), watch_(std::move(watch)) {}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : lock_(std::move(other.lock_)), watch_(std::move(other.watch_)) {}

SingleInstance::~SingleInstance() { release(); }

// Can run twice, before a relaunch and again from the destructor, so each step has to accept a
// repeated call.
void SingleInstance::release() {
  watch_.reset();
  lock_.release();
}

std::optional<SingleInstance> SingleInstance::acquire(const std::filesystem::path& folder) {
  auto lock = store::FolderLock::acquire(folder, store::DESKTOP_HOLDER);
  if (!lock) return std::nullopt;
  return SingleInstance(std::move(*lock),
                        std::make_unique<Watch>(folder / store::FOLDER_RAISE_FILE));
}

bool heldByDesktop(const std::filesystem::path& folder) {
  // A holder that named nothing is a desktop program of an earlier version.
  return store::FolderLock::holderOf(folder) != store::SERVER_HOLDER;
}

void askToRaise(const std::filesystem::path& folder) {
  // Truncating and writing is what triggers the holder's monitor; the process ID in the file is
  // not read by the watch.
  std::ofstream(folder / store::FOLDER_RAISE_FILE, std::ios::trunc) << ::getpid() << '\n';
}

}  // namespace velmora::host::shell
