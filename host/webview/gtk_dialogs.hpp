#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "host/webview/runtime.hpp"

namespace velmora::host::webview {

// A modal error that blocks until the user closes it; for failures before the loop runs.
void showModalError(const std::string& text);

// The system's file chooser over parent (may be null); done runs once with the chosen paths.
void showFileChooser(GtkWindow* parent, const FileChooser& chooser, ChooserDone done);

// A message box over parent (may be null); done runs once with the chosen button.
void showMessageBox(GtkWindow* parent, MessageBox box, MessageDone done);

// The page's prompt() as a dialog titled like the program's others (the web view's own is
// titled with the page's address); answers whether the dialog was taken over.
bool showPrompt(GtkWindow* parent, WebKitScriptDialog* dialog);

}  // namespace velmora::host::webview
