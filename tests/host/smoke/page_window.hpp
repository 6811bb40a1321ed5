#pragma once

// The mapped top-level window that holds a web view: the program's page window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace smoke {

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

}  // namespace smoke
