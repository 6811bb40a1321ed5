#pragma once

// The program's windows as a smoke test finds them: its page window, its dialogs and what they
// show.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace smoke {

// The mapped top-level window that holds a web view.
inline GtkWindow* pageWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_widget_get_mapped(GTK_WIDGET(window)) &&
        WEBKIT_IS_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)))) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

// The last mapped top-level window of `type`, such as a message or file dialog.
template <typename T>
T* shownWindowOf(GType type) {
  GList* windows = gtk_window_list_toplevels();
  T* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) &&
        gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      found = static_cast<T*>(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

inline std::string messageText(GtkMessageDialog* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string said = text != nullptr ? text : "";
  g_free(text);
  return said;
}

inline std::string currentFolder(GtkFileChooser* chooser) {
  gchar* folder = gtk_file_chooser_get_current_folder(chooser);
  std::string text = folder != nullptr ? folder : "";
  g_free(folder);
  return text;
}

}  // namespace smoke
