/*
 * Shows the program's GTK dialogs. Except for the modal error, which blocks, each function shows
 * its dialog and returns at once, and the answer comes later through the "response" signal. What
 * the handler needs is put on the heap, released to the signal connection and freed by the
 * connection's destroy callback, so it lives as long as the handler can be called. A dismissed
 * dialog still answers, with an empty result.
 */
#include "host/webview/gtk_dialogs.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "host/webview/gobject_ref.hpp"

namespace velmora::host::webview {
namespace {

GtkFileChooserAction chooserAction(FileChooser::Mode mode) {
  switch (mode) {
    case FileChooser::Mode::Save:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileChooser::Mode::OpenFile:
      return GTK_FILE_CHOOSER_ACTION_OPEN;
    case FileChooser::Mode::OpenFolder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  }
  // Reached only by a value outside the enumeration, since every mode above returns.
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

// A chooser while it is open: it holds the dialog, and the dialog's response handler holds it.
struct OpenChooser {
  // This reference keeps the native dialog alive after showFileChooser has returned; the response
  // handler takes it out again.
  GObjectRef<GtkFileChooserNative> dialog;
  ChooserDone done;
};

void onChooserResponse(GtkNativeDialog* native, gint response, gpointer data) {
  auto* open = static_cast<OpenChooser*>(data);
  std::vector<std::string> chosen;
  // Cancelling or closing the dialog gives another response, so the list stays empty and done
  // learns that nothing was chosen.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    for (GSList* item = names; item != nullptr; item = item->next) {
      chosen.emplace_back(static_cast<char*>(item->data));
    }
    // The caller owns both the list and its strings; chosen already has copies of them.
    g_slist_free_full(names, g_free);
  }
  // The dialog goes with the last of these; its handler data (open) after this call returns.
  const auto keepDuringCall = addRef(native);
  // Taking the dialog out of its own handler data breaks the circle of references; left in place,
  // the two would keep each other alive for good.
  const auto dialog = std::move(open->dialog);
  const auto done = std::move(open->done);
  // Called from a local, so done no longer depends on the handler data while it runs.
  done(std::move(chosen));
}

}  // namespace

// The text is passed through "%s" so that a percent sign in it is not read as a format.
// gtk_dialog_run turns a loop of its own until there is a response and leaves the dialog in
// existence, hence the explicit destroy.
void showModalError(const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Velmora");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void showFileChooser(GtkWindow* parent, const FileChooser& chooser, ChooserDone done) {
  const char* accept = chooser.mode == FileChooser::Mode::Save ? "_Save" : "_Open";
  auto dialog =
      adoptRef(gtk_file_chooser_native_new(chooser.title.empty() ? nullptr : chooser.title.c_str(),
                                           parent, chooserAction(chooser.mode), accept, "_Cancel"));
  GtkFileChooser* files = GTK_FILE_CHOOSER(dialog.get());
  if (chooser.mode == FileChooser::Mode::Save) {
    // GTK asks before an existing file is chosen, so a path answered in Save mode has been
    // confirmed by the user.
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  } else {
    gtk_file_chooser_set_select_multiple(files, chooser.multiple ? TRUE : FALSE);
  }
  // Receives the error of the folder check, so an unreadable start folder is skipped and does not
  // throw.
  std::error_code missing;
  if (!chooser.startFolder.empty() && std::filesystem::is_directory(chooser.startFolder, missing)) {
    gtk_file_chooser_set_current_folder(files, chooser.startFolder.c_str());
  }
  for (const auto& filter : chooser.filters) {
    GtkFileFilter* choice = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(choice, filter.name.c_str());
    for (const auto& pattern : filter.patterns)
      gtk_file_filter_add_pattern(choice, pattern.c_str());
    gtk_file_chooser_add_filter(files, choice);
  }
  // Applied after startFolder, so an existing parent folder in defaultPath wins. In Save mode
  // "/home/a/bill.pdf" opens "/home/a" with "bill.pdf" filled in; a bare "bill.pdf" has no parent,
  // so the start folder stands and only the name is set.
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
  // Taken before the dialog is moved into the handler data; the pointer stays valid because that
  // data now holds the reference.
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(dialog.get());
  auto open = std::make_unique<OpenChooser>(OpenChooser{std::move(dialog), std::move(done)});
  g_signal_connect_data(
      native, "response", G_CALLBACK(&onChooserResponse), open.release(),
      [](gpointer data, GClosure*) {
        // Takes back what release() gave away and frees it once the handler is disconnected.
        const std::unique_ptr<OpenChooser> owned(static_cast<OpenChooser*>(data));
      },
      G_CONNECT_DEFAULT);
  gtk_native_dialog_show(native);
}

// The box and done are taken by value because the answer arrives after this function has returned.
// GTK copies the texts into its widgets, while done moves to the heap for the handler.
void showMessageBox(GtkWindow* parent, MessageBox box, MessageDone done) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      messageType(box.kind), GTK_BUTTONS_NONE, "%s", box.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), box.title.empty() ? "Velmora" : box.title.c_str());
  // A button's index is its response id: of "Keep" and "Delete", the second answers 1.
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), box.buttons[i].c_str(), static_cast<gint>(i));
  }
  // A toplevel belongs to GTK until it is destroyed; the handler destroys it after answering.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        std::optional<std::size_t> chosen;
        // GTK's own responses, such as closing the window, are negative and leave chosen empty.
        if (response >= 0) chosen = static_cast<std::size_t>(response);
        (*static_cast<MessageDone*>(data))(chosen);
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      std::make_unique<MessageDone>(std::move(done)).release(),
      [](gpointer data, GClosure*) {
        // Frees the callback when destroying the dialog disconnects the handler.
        const std::unique_ptr<MessageDone> owned(static_cast<MessageDone*>(data));
      },
      G_CONNECT_DEFAULT);
  gtk_widget_show(dialog);
}

// The prompt's entry, on its dialog (which holds it as a child).
constexpr const char* kPromptEntry = "velmora-prompt-entry";

// Takes over prompt() only; for the page's other dialogs it answers false before creating
// anything.
bool showPrompt(GtkWindow* parent, WebKitScriptDialog* dialog) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) return false;
  GtkWidget* window = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, "%s", webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(window), "Velmora");
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(dialog));
  // Enter in the entry triggers the default response, which the next call sets to OK.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
  gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window))), entry,
                   FALSE, FALSE, 0);
  // The response handler gets only the dialog and the script dialog, so it finds the entry through
  // this key.
  g_object_set_data(G_OBJECT(window), kPromptEntry, entry);
  // The page waits for the answer: the dialog is kept until it is closed here.
  g_signal_connect_data(
      window, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        auto* asked = static_cast<WebKitScriptDialog*>(data);
        // Any other response closes the script dialog without setting a text.
        if (response == GTK_RESPONSE_OK) {
          auto* typed = GTK_ENTRY(g_object_get_data(G_OBJECT(self), kPromptEntry));
          webkit_script_dialog_prompt_set_text(asked, gtk_entry_get_text(typed));
        }
        // Must happen for every response, or the page's script would stay stopped in prompt().
        webkit_script_dialog_close(asked);
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      webkit_script_dialog_ref(dialog),
      [](gpointer data, GClosure*) {
        // Gives back the reference taken when the handler was connected.
        webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(data));
      },
      G_CONNECT_DEFAULT);
  // show_all is needed because the entry was added by hand and would stay hidden otherwise.
  gtk_widget_show_all(window);
  return true;
}

}  // namespace velmora::host::webview
