/*
 * Serves the page's save, open and message commands through the runtime's dialogs. run turns the
 * call's options into a FileChooser, or passes a message call on to a message box, and the
 * dialog's callback makes the reply. A file dialog that yields no path answers with a success that
 * carries no value. Chosen paths are granted to the file-write scope or to the core before the
 * reply names them. initialise has to come before run, as it sets the host pointer.
 */
#include <algorithm>
#include <array>

#include "core/files/chosen_files.hpp"
#include "host/plugins/plugins.hpp"
#include "host/scripts/injected_scripts.hpp"

namespace velmora::host::plugins {
namespace {

using shell::CommandCall;
using shell::CommandReply;
using shell::CommandResult;
using webview::FileChooser;

// A missing key, a value of another type and a non-object all read as empty text, so callers can
// pass the page's JSON unchecked.
std::string text(const Json& object, const char* key) {
  const auto found = object.is_object() ? object.find(key) : object.end();
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag(const Json& object, const char* key) {
  const auto found = object.is_object() ? object.find(key) : object.end();
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Letters and digits are compared by ASCII range, whatever the locale. "png" passes, while
// "tar.gz" fails for its dot, so no separator or further wildcard gets into the pattern built from
// it.
bool plainExtension(const std::string& extension) {
  if (extension == "*") return true;
  if (extension.empty() || extension.size() > 16) return false;
  return std::all_of(extension.begin(), extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// The page's type list, { name, extensions }, as the chooser's choices; "*" stands for every
// file. Anything else in the list is left out rather than handed to the dialog.
std::vector<FileChooser::Filter> filtersOf(const Json& options) {
  // Limits the accepted filters; entries that are dropped use up none of the eight.
  constexpr std::size_t MAX_FILTERS = 8;
  std::vector<FileChooser::Filter> filters;
  const auto list = options.is_object() ? options.find("filters") : options.end();
  if (list == options.end() || !list->is_array()) return filters;
  for (const auto& entry : *list) {
    if (filters.size() == MAX_FILTERS) break;
    const std::string name = text(entry, "name");
    const auto extensions = entry.is_object() ? entry.find("extensions") : entry.end();
    if (name.empty() || name.size() > 80 || extensions == entry.end() || !extensions->is_array())
      continue;
    FileChooser::Filter filter{name, {}};
    for (const auto& extension : *extensions) {
      // The type test must come first, because get<std::string> throws on other JSON types.
      if (!extension.is_string() || !plainExtension(extension.get<std::string>())) continue;
      const auto& plain = extension.get_ref<const std::string&>();
      // The list ["png", "*", "a/b"] ends up as "*.png" and "*".
      filter.patterns.push_back(plain == "*" ? plain : "*." + plain);
    }
    // A filter that lost all its extensions is dropped too, as it would have no pattern to match.
    if (!filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

// Buttons in the order shown, the answer each gives, and the answer when the box is closed.
struct ButtonSet {
  std::string_view name;
  // labels and answers run in parallel: the pressed button's index picks the answer, so "OK" at
  // index 1 of OkCancel gives "Ok".
  std::vector<std::string> labels;
  std::vector<std::string> answers;
  std::string closed;
};

const ButtonSet* buttonSet(std::string_view name) {
  // Static, because the message callback keeps a pointer to the set after run has returned.
  static const std::array<ButtonSet, 4> sets{{
      {"Ok", {"OK"}, {"Ok"}, "Ok"},
      {"OkCancel", {"Cancel", "OK"}, {"Cancel", "Ok"}, "Cancel"},
      {"YesNo", {"No", "Yes"}, {"No", "Yes"}, "No"},
      {"YesNoCancel", {"Cancel", "No", "Yes"}, {"Cancel", "No", "Yes"}, "Cancel"},
  }};
  for (const auto& set : sets) {
    if (set.name == name) return &set;
  }
  return nullptr;
}

webview::MessageBox::Kind kindOf(std::string_view kind) {
  if (kind == "warning") return webview::MessageBox::Kind::Warning;
  if (kind == "error") return webview::MessageBox::Kind::Error;
  return webview::MessageBox::Kind::Info;
}

class DialogPlugin final : public shell::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "dialog"; }
  [[nodiscard]] std::vector<std::string> scripts() const override {
    return {std::string(scripts::dialog())};
  }
  void initialise(const Json&, shell::PluginHost& host) override { host_ = &host; }
  [[nodiscard]] bool implements(std::string_view command) const override {
    return command == "save" || command == "open" || command == "message";
  }

  void run(CommandCall call, CommandReply reply) override {
    if (call.command == "message") return message(call.args, std::move(reply));
    // value would throw on arguments that are not an object; they become a null Json instead,
    // which text, flag and filtersOf read as no options.
    const Json options =
        call.args.is_object() ? call.args.value("options", Json::object()) : Json();
    FileChooser chooser;
    chooser.title = text(options, "title");
    chooser.defaultPath = text(options, "defaultPath");
    const bool save = call.command == "save";
    // A save ignores "directory" and "multiple", so it grants files and never a folder.
    const bool folders = !save && flag(options, "directory");
    // Never the bare program name: a dialog says what it is for.
    if (chooser.title.empty())
      chooser.title = save ? "Save file" : (folders ? "Choose a folder" : "Open file");
    const bool multiple = !save && flag(options, "multiple");
    chooser.mode = save ? FileChooser::Mode::Save
                        : (folders ? FileChooser::Mode::OpenFolder : FileChooser::Mode::OpenFile);
    chooser.multiple = multiple;
    if (!folders) chooser.filters = filtersOf(options);
    auto* host = host_;
    host->runtime().chooseFiles(
        std::move(chooser),
        [host, save, folders, multiple, reply = std::move(reply)](std::vector<std::string> paths) {
          if (paths.empty()) return reply(CommandResult::ok());
          // Granted before the page learns the path, so its write can follow at once.
          for (const auto& path : paths) {
            if (save) host->fileWriteScope().grantFile(path);
            if (folders) host->fileWriteScope().grantFolder(path);
            // A chosen file may be read by the core (a backup to open), nothing more.
            if (!save && !folders) files::grantChosenFile(path);
          }
          // A page that asked for several gets an array even for one path. Otherwise front() has
          // an element, the empty case having returned above.
          if (multiple) return reply(CommandResult::ok(Json(paths)));
          reply(CommandResult::ok(paths.front()));
        });
  }

 private:
  void message(const Json& args, CommandReply reply) {
    // Without a "buttons" text the box gets a lone OK button; an unknown name gives null and is
    // refused.
    const auto* buttons = buttonSet(text(args, "buttons").empty() ? "Ok" : text(args, "buttons"));
    if (buttons == nullptr)
      return reply(CommandResult::failure("These buttons are not available."));
    webview::MessageBox box;
    box.title = text(args, "title");
    box.message = text(args, "message");
    box.kind = kindOf(text(args, "kind"));
    box.buttons = buttons->labels;
    host_->runtime().showMessage(
        std::move(box), [buttons, reply = std::move(reply)](std::optional<std::size_t> chosen) {
          // No choice, or an index past the answers, counts as closing the box: YesNo then answers
          // "No".
          const auto& answer = chosen && *chosen < buttons->answers.size()
                                   ? buttons->answers[*chosen]
                                   : buttons->closed;
          reply(CommandResult::ok(answer));
        });
  }

  shell::PluginHost* host_ = nullptr;
};

}  // namespace

std::unique_ptr<shell::Plugin> makeDialogPlugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace velmora::host::plugins
