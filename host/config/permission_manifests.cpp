/*
 * Builds the tables of permissions and permission sets that each plugin offers, together with the
 * default set of each. buildManifests fills a map keyed by plugin name, and pluginManifests runs
 * it once and hands out the shared result. Most plugins come straight from fromCommands, which
 * derives an allow and a deny permission from each command name; the dialog, opener and fs
 * builders then add or alter entries by hand. Sets refer to permissions and to other sets by plain
 * string, so renaming an entry means changing each list that mentions it.
 */
#include "host/config/permission_manifests.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace velmora::host::config {
namespace {

using Names = std::vector<std::string_view>;

// "write_file" gives "write-file".
std::string dashed(std::string_view command) {
  std::string out(command);
  for (auto& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

// The identifier is copied out first because it is needed twice, as the map key and inside the
// moved permission. emplace leaves an existing entry alone, so adding the same identifier again
// would not replace it; fsManifest therefore alters generated permissions through operator[].
void add(Manifest& manifest, Permission permission) {
  auto identifier = permission.identifier;
  manifest.permissions.emplace(std::move(identifier), std::move(permission));
}

// As in add, the name serves as both key and field. Members are stored as given and not looked up,
// so a set may list names that are added to the manifest later.
void addSet(Manifest& manifest, std::string identifier, std::vector<std::string> members) {
  auto key = identifier;
  manifest.sets.emplace(std::move(key),
                        PermissionSet{std::move(identifier), "", std::move(members)});
}

// Rule 1: "allow-<command>" and "deny-<command>" for every command.
Manifest fromCommands(const Names& commands, std::vector<std::string> defaults) {
  Manifest manifest;
  // The defaults are taken as they come, without being matched against `commands`. This lets a
  // caller list names it adds afterwards, such as "allow-default-urls" in openerManifest or the
  // set "deny-default" in fsManifest.
  manifest.defaultSet = PermissionSet{"default", "", std::move(defaults)};
  for (const auto command : commands) {
    // Dashes go into the identifier alone; the command keeps its underscores. "open_url" gives
    // "allow-open-url", which allows "open_url", and "deny-open-url", which denies it.
    add(manifest, Permission{"allow-" + dashed(command), {std::string(command)}, {}, {}, {}, {}});
    add(manifest, Permission{"deny-" + dashed(command), {}, {std::string(command)}, {}, {}, {}});
  }
  return manifest;
}

// Lets a default list be written as command names instead of identifiers: "set_icon" becomes
// "allow-set-icon". It uses the same dashed() as fromCommands, so the names agree as long as the
// command is also in the list given there.
std::vector<std::string> allowAll(const Names& commands) {
  std::vector<std::string> out;
  for (const auto command : commands) out.push_back("allow-" + dashed(command));
  return out;
}

std::vector<ScopeEntry> paths(std::initializer_list<std::string> values) {
  std::vector<ScopeEntry> out;
  for (const auto& value : values) out.push_back({"path", value});
  return out;
}

const Names kAppCommands{"app_hide",
                         "app_show",
                         "bundle_type",
                         "default_window_icon",
                         "exit",
                         "fetch_data_store_identifiers",
                         "framework_version",
                         "identifier",
                         "name",
                         "register_listener",
                         "remove_data_store",
                         "remove_listener",
                         "set_app_theme",
                         "set_dock_visibility",
                         "supports_multiple_windows",
                         "version"};
const Names kEventCommands{"emit", "emit_to", "listen", "unlisten"};
const Names kImageCommands{"from_bytes", "from_path", "new", "rgba", "size"};
const Names kMenuCommands{"append",
                          "create_default",
                          "get",
                          "insert",
                          "is_checked",
                          "is_enabled",
                          "items",
                          "new",
                          "popup",
                          "prepend",
                          "remove",
                          "remove_at",
                          "set_accelerator",
                          "set_as_app_menu",
                          "set_as_help_menu_for_nsapp",
                          "set_as_window_menu",
                          "set_as_windows_menu_for_nsapp",
                          "set_checked",
                          "set_enabled",
                          "set_icon",
                          "set_text",
                          "text"};
// Holds the same 22 commands as kMenuCommands in another order, so the whole menu plugin is
// allowed by default. A command added to that list alone gets its permissions but stays out of the
// default set.
const Names kMenuDefaults{"new",
                          "append",
                          "prepend",
                          "insert",
                          "remove",
                          "remove_at",
                          "items",
                          "get",
                          "popup",
                          "create_default",
                          "set_as_app_menu",
                          "set_as_window_menu",
                          "text",
                          "set_text",
                          "is_enabled",
                          "set_enabled",
                          "set_accelerator",
                          "set_as_windows_menu_for_nsapp",
                          "set_as_help_menu_for_nsapp",
                          "is_checked",
                          "set_checked",
                          "set_icon"};
const Names kPathCommands{"basename", "dirname",   "extname", "is_absolute",
                          "join",     "normalize", "resolve", "resolve_directory"};
const Names kTrayCommands{"get_by_id",
                          "new",
                          "remove_by_id",
                          "set_icon",
                          "set_icon_as_template",
                          "set_icon_with_as_template",
                          "set_menu",
                          "set_show_menu_on_left_click",
                          "set_temp_dir_path",
                          "set_title",
                          "set_tooltip",
                          "set_visible"};
// The same 12 commands as kTrayCommands, reordered. A new tray command has to go into both lists
// to be allowed by default.
const Names kTrayDefaults{"new",
                          "get_by_id",
                          "remove_by_id",
                          "set_icon",
                          "set_menu",
                          "set_tooltip",
                          "set_title",
                          "set_visible",
                          "set_temp_dir_path",
                          "set_icon_as_template",
                          "set_icon_with_as_template",
                          "set_show_menu_on_left_click"};
const Names kWebviewCommands{"clear_all_browsing_data",
                             "create_webview",
                             "create_webview_window",
                             "get_all_webviews",
                             "internal_toggle_devtools",
                             "print",
                             "reparent",
                             "set_webview_auto_resize",
                             "set_webview_background_color",
                             "set_webview_focus",
                             "set_webview_position",
                             "set_webview_size",
                             "set_webview_zoom",
                             "webview_close",
                             "webview_hide",
                             "webview_position",
                             "webview_show",
                             "webview_size"};
const Names kWindowCommands{"activity_name",
                            "available_monitors",
                            "center",
                            "close",
                            "create",
                            "current_monitor",
                            "cursor_position",
                            "destroy",
                            "get_all_windows",
                            "hide",
                            "inner_position",
                            "inner_size",
                            "internal_toggle_maximize",
                            "is_always_on_top",
                            "is_closable",
                            "is_decorated",
                            "is_enabled",
                            "is_focused",
                            "is_fullscreen",
                            "is_maximizable",
                            "is_maximized",
                            "is_minimizable",
                            "is_minimized",
                            "is_resizable",
                            "is_visible",
                            "maximize",
                            "minimize",
                            "monitor_from_point",
                            "outer_position",
                            "outer_size",
                            "primary_monitor",
                            "request_user_attention",
                            "scale_factor",
                            "scene_identifier",
                            "set_always_on_bottom",
                            "set_always_on_top",
                            "set_background_color",
                            "set_badge_count",
                            "set_badge_label",
                            "set_closable",
                            "set_content_protected",
                            "set_cursor_grab",
                            "set_cursor_icon",
                            "set_cursor_position",
                            "set_cursor_visible",
                            "set_decorations",
                            "set_effects",
                            "set_enabled",
                            "set_focus",
                            "set_focusable",
                            "set_fullscreen",
                            "set_fullscreen_on_monitor",
                            "set_icon",
                            "set_ignore_cursor_events",
                            "set_max_size",
                            "set_maximizable",
                            "set_min_size",
                            "set_minimizable",
                            "set_overlay_icon",
                            "set_position",
                            "set_progress_bar",
                            "set_resizable",
                            "set_shadow",
                            "set_simple_fullscreen",
                            "set_size",
                            "set_size_constraints",
                            "set_skip_taskbar",
                            "set_theme",
                            "set_title",
                            "set_title_bar_style",
                            "set_visible_on_all_workspaces",
                            "show",
                            "start_dragging",
                            "start_resize_dragging",
                            "theme",
                            "title",
                            "toggle_maximize",
                            "unmaximize",
                            "unminimize"};
// A subset of kWindowCommands: the queries, plus "internal_toggle_maximize". Commands that change
// a window, such as "close", "set_title" or "start_dragging", have generated permissions too but
// must be granted by name.
const Names kWindowDefaults{"get_all_windows",    "scale_factor",
                            "inner_position",     "outer_position",
                            "inner_size",         "outer_size",
                            "is_fullscreen",      "is_minimized",
                            "is_maximized",       "is_focused",
                            "is_decorated",       "is_resizable",
                            "is_maximizable",     "is_minimizable",
                            "is_closable",        "is_visible",
                            "is_enabled",         "title",
                            "current_monitor",    "primary_monitor",
                            "monitor_from_point", "available_monitors",
                            "cursor_position",    "theme",
                            "is_always_on_top",   "activity_name",
                            "scene_identifier",   "internal_toggle_maximize"};
const Names kFsCommands{"copy_file",
                        "create",
                        "exists",
                        "fstat",
                        "ftruncate",
                        "lstat",
                        "mkdir",
                        "open",
                        "read",
                        "read_dir",
                        "read_file",
                        "read_text_file",
                        "read_text_file_lines",
                        "read_text_file_lines_next",
                        "remove",
                        "rename",
                        "seek",
                        "size",
                        "start_accessing_security_scoped_resource",
                        "stat",
                        "stop_accessing_security_scoped_resource",
                        "truncate",
                        "unwatch",
                        "watch",
                        "write",
                        "write_file",
                        "write_text_file"};

Manifest dialogManifest() {
  auto manifest =
      fromCommands({"message", "open", "save"}, {"allow-message", "allow-save", "allow-open"});
  // There are no commands "ask" and "confirm": both are the message dialog.
  for (const char* name : {"ask", "confirm"}) {
    // The identifier and the command differ here. "allow-ask" allows "message", so it grants the
    // same command as "allow-message", and "deny-confirm" denies the command that all three names
    // share.
    add(manifest, Permission{std::string("allow-") + name, {"message"}, {}, {}, {}, {}});
    add(manifest, Permission{std::string("deny-") + name, {}, {"message"}, {}, {}, {}});
  }
  return manifest;
}

Manifest openerManifest() {
  // "open_path" gets its permissions like the others but is left out of the defaults, so opening a
  // path needs an explicit grant.
  auto manifest =
      fromCommands({"open_path", "open_url", "reveal_item_in_dir"},
                   {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  // The scope is given as an empty vector rather than {} because the field is optional: {} would
  // leave it without a value, and the push_back through -> below needs one. The permission carries
  // URL patterns and no command; "allow-open-url" in the same default set supplies the command.
  Permission urls{"allow-default-urls", {}, {}, std::vector<ScopeEntry>{}, {}, {}};
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    urls.scopeAllow->push_back({"url", pattern});
  }
  add(manifest, std::move(urls));
  return manifest;
}

// Adds three scope permissions and six sets for each folder, 75 permissions and 150 sets in all.
// The scopes hold paths without commands, and the sets join them to a group of commands.
void addFsScopes(Manifest& manifest) {
  // The array size is written out, so it has to grow with the list. A size larger than the number
  // of names would leave empty entries at the end, which would produce a permission called
  // "scope-" for the variable "$".
  static constexpr std::array<std::string_view, 25> kFolders{
      "app",     "appcache", "appconfig", "appdata", "applocaldata", "applog",   "audio",
      "cache",   "config",   "data",      "desktop", "document",     "download", "exe",
      "font",    "home",     "localdata", "log",     "picture",      "public",   "resource",
      "runtime", "temp",     "template",  "video"};
  static constexpr std::array<std::string_view, 5> kAppFolders{
      "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"};
  for (const auto folder : kFolders) {
    std::vector<std::string> variables;
    // "app" is not a variable of its own but stands for the five application folders. Its plain
    // and recursive scopes therefore hold ten entries each and its index scope five, where any
    // other folder has two, two and one.
    if (folder == "app") {
      variables.assign(kAppFolders.begin(), kAppFolders.end());
    } else {
      std::string variable = "$";
      // Uppercases by shifting ASCII letters, so "home" gives "$HOME". This holds for the letters
      // a to z alone; a dash or digit in a folder name would turn into some other character.
      for (const char c : folder) variable += static_cast<char>(c - 'a' + 'A');
      variables.push_back(variable);
    }
    std::vector<ScopeEntry> direct;
    std::vector<ScopeEntry> index;
    std::vector<ScopeEntry> recursive;
    for (const auto& variable : variables) {
      direct.push_back({"path", variable});
      direct.push_back({"path", variable + "/*"});
      index.push_back({"path", variable});
      recursive.push_back({"path", variable});
      recursive.push_back({"path", variable + "/**"});
    }
    const std::string scope = "scope-" + std::string(folder);
    add(manifest, Permission{scope, {}, {}, direct, {}, {}});
    add(manifest, Permission{scope + "-index", {}, {}, index, {}, {}});
    add(manifest, Permission{scope + "-recursive", {}, {}, recursive, {}, {}});

    const std::string set = "allow-" + std::string(folder);
    addSet(manifest, set + "-read", {"read-all", scope});
    addSet(manifest, set + "-read-recursive", {"read-all", scope + "-recursive"});
    addSet(manifest, set + "-write", {"write-all", scope});
    addSet(manifest, set + "-write-recursive", {"write-all", scope + "-recursive"});
    addSet(manifest, set + "-meta", {"read-meta", scope + "-index"});
    addSet(manifest, set + "-meta-recursive", {"read-meta", scope + "-recursive"});
  }
}

Manifest fsManifest() {
  // All three defaults are sets added near the end of this function. Together they allow creating
  // the application folders and reading below them, and deny the webview's data; writing files is
  // not among them.
  auto manifest = fromCommands(kFsCommands, {"create-app-specific-dirs",
                                             "read-app-specific-dirs-recursive", "deny-default"});
  // Replaces the generated allow list, because reading by lines takes two commands: one to start
  // and one to fetch the next line. operator[] would silently create an entry with no identifier
  // if the key did not exist, so these keys must match commands in kFsCommands.
  manifest.permissions["allow-read-text-file-lines"].allow = {"read_text_file_lines",
                                                              "read_text_file_lines_next"};
  // Granting this also grants "open" and "write", even without "allow-open" or "allow-write". The
  // matching "deny-write-file" is untouched and still denies "write_file" alone.
  manifest.permissions["allow-write-file"].allow = {"write_file", "open", "write"};

  // The commands of "read-files" plus "read_dir", "watch" and "unwatch". "size" is not included;
  // of these groups, "read-meta" alone has it. The lists are written out separately, so a new read
  // command has to be added to each group that should carry it.
  add(manifest, Permission{"read-all",
                           {"read_dir", "read_file", "read", "open", "read_text_file",
                            "read_text_file_lines", "read_text_file_lines_next", "seek", "stat",
                            "lstat", "fstat", "exists", "watch", "unwatch"},
                           {},
                           {},
                           {},
                           {}});
  add(manifest,
      Permission{"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}, {}, {}, {}, {}});
  add(manifest,
      Permission{"read-files",
                 {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
                  "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"},
                 {},
                 {},
                 {},
                 {}});
  // Equals "read-dirs" plus "size". It can list a folder and inspect its entries but has no
  // command that reads file contents.
  add(manifest,
      Permission{
          "read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}, {}, {}, {}, {}});
  // Has neither commands nor paths, so listing it adds nothing by itself.
  add(manifest, Permission{"scope", {}, {}, {}, {}, {}});
  // The paths sit one field after the allowed scope used by the "scope-" permissions, which makes
  // them denied paths. The last field limits the entry to one platform, so the Windows and Linux
  // lists can both stand in "deny-default".
  add(manifest, Permission{"deny-webview-data-windows",
                           {},
                           {},
                           {},
                           paths({"$APPLOCALDATA/EBWebView/**"}),
                           std::vector<std::string>{"windows"}});
  add(manifest, Permission{"deny-webview-data-linux",
                           {},
                           {},
                           {},
                           paths({"$APPLOCALDATA/CacheStorage/**", "$APPLOCALDATA/cookies",
                                  "$APPLOCALDATA/hsts-storage.sqlite",
                                  "$APPLOCALDATA/serviceworkers/**", "$APPLOCALDATA/WebKitCache/**",
                                  "$APPLOCALDATA/databases/**", "$APPLOCALDATA/localstorage/**",
                                  "$APPLOCALDATA/mediakeys/**", "$APPLOCALDATA/storage/**"}),
                           std::vector<std::string>{"linux"}});
  // Supplies "scope-app-index" and "scope-app-recursive", which the sets below refer to.
  addFsScopes(manifest);

  // Uses the index scope, which has the five application folders and no wildcard, so the set
  // allows making those folders themselves but not others inside them.
  addSet(manifest, "create-app-specific-dirs", {"allow-mkdir", "scope-app-index"});
  addSet(manifest, "read-app-specific-dirs-recursive",
         {"allow-read-dir", "allow-read-file", "allow-read-text-file", "allow-read-text-file-lines",
          "allow-read-text-file-lines-next", "allow-exists", "scope-app-recursive"});
  addSet(manifest, "deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
  std::vector<std::string> writeAll{"allow-mkdir",          "allow-create", "allow-copy-file",
                                    "allow-remove",         "allow-rename", "allow-truncate",
                                    "allow-ftruncate",      "allow-write",  "allow-write-file",
                                    "allow-write-text-file"};
  // The set gets a copy of the list, which is then reused for "write-files". Erasing the first
  // member drops "allow-mkdir" and leaves the other nine, so "allow-mkdir" must stay first: a name
  // placed before it would be dropped instead and folder creation would slip into "write-files".
  addSet(manifest, "write-all", writeAll);
  writeAll.erase(writeAll.begin());
  addSet(manifest, "write-files", writeAll);
  return manifest;
}

Manifests buildManifests() {
  Manifests manifests;
  // "core" has no commands of its own; its default set just collects the defaults of nine plugins.
  // Each "core:<name>:default" here needs an entry under "core:<name>" below, so adding or
  // removing a core plugin means changing both places.
  manifests["core"].defaultSet =
      PermissionSet{"default",
                    "",
                    {"core:path:default", "core:event:default", "core:window:default",
                     "core:webview:default", "core:app:default", "core:image:default",
                     "core:resources:default", "core:menu:default", "core:tray:default"}};
  // Half of the 16 commands are allowed by default. Others, such as "exit", "app_hide" and
  // "remove_data_store", need a grant of their own.
  manifests["core:app"] = fromCommands(
      kAppCommands, {"allow-version", "allow-name", "allow-framework-version", "allow-identifier",
                     "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                     "allow-supports-multiple-windows"});
  manifests["core:event"] = fromCommands(
      kEventCommands, {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"});
  manifests["core:image"] = fromCommands(
      kImageCommands,
      {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"});
  manifests["core:menu"] = fromCommands(kMenuCommands, allowAll(kMenuDefaults));
  manifests["core:path"] = fromCommands(
      kPathCommands, {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
                      "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"});
  manifests["core:resources"] = fromCommands({"close"}, {"allow-close"});
  manifests["core:tray"] = fromCommands(kTrayCommands, allowAll(kTrayDefaults));
  // Just 4 of the 18 commands are allowed by default. Creating, closing, moving or resizing a
  // webview needs an explicit permission.
  manifests["core:webview"] =
      fromCommands(kWebviewCommands, {"allow-get-all-webviews", "allow-webview-position",
                                      "allow-webview-size", "allow-internal-toggle-devtools"});
  manifests["core:window"] = fromCommands(kWindowCommands, allowAll(kWindowDefaults));
  manifests["dialog"] = dialogManifest();
  manifests["fs"] = fsManifest();
  manifests["log"] = fromCommands({"log"}, {"allow-log"});
  manifests["opener"] = openerManifest();
  manifests["process"] = fromCommands({"exit", "restart"}, {"allow-exit", "allow-restart"});
  manifests["updater"] = fromCommands(
      {"check", "download", "download_and_install", "install"},
      {"allow-check", "allow-download", "allow-install", "allow-download-and-install"});
  return manifests;
}

}  // namespace

const Manifests& pluginManifests() {
  // Built on the first call and kept until the program ends, so the address that
  // buildAppContextFrom stores in the context stays valid. Initialization of a local static runs
  // once even when several threads call at the same time, and the map is const afterwards.
  static const Manifests manifests = buildManifests();
  return manifests;
}

}  // namespace velmora::host::config
