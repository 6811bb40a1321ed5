/*
 * Pins down which commands the main window may send and how that table comes out of the plugin
 * manifests. The first two tests look at the finished application table, once as data against a
 * handwritten list and once through findGrant, as a caller would use it. The rest look at its
 * source: the size and consistency of the manifests, then single permissions resolved through
 * resolveCapability to show what one identifier expands to. A deliberate change to the permissions
 * therefore has to be repeated here by hand.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/config/permission_table.hpp"

namespace velmora::host::config {
namespace {

// Written out from the list of what the main window may send, not from the manifests.
const std::vector<std::string> kGoldenAllowed = {
    "plugin:app|bundle_type",
    "plugin:app|framework_version",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:fs|open",
    "plugin:fs|write",
    "plugin:fs|write_file",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:process|restart",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

// Reduces a grant map to its command names, so that allowed and denied can both be compared as
// sets, without regard to the grants behind each name.
std::set<std::string> commandsOf(const std::map<std::string, std::vector<CommandGrant>>& map) {
  std::set<std::string> names;
  for (const auto& [name, grants] : map) names.insert(name);
  return names;
}

TEST(PermissionTable, MainWindowMaySendExactlyTheGoldenList) {
  const auto& table = appPermissionTable();
  // Counted on the vector because the set built below would swallow a repeated entry: a duplicate
  // would make 106 here and go unnoticed there.
  EXPECT_EQ(kGoldenAllowed.size(), 105u);
  // Set equality works in both directions, so a command missing from the table fails just as a
  // surplus one does.
  EXPECT_EQ(commandsOf(table.allowed),
            std::set<std::string>(kGoldenAllowed.begin(), kGoldenAllowed.end()));
  EXPECT_TRUE(table.denied.empty());
  for (const auto& [name, grants] : table.allowed) {
    // This stops the whole test rather than going on, because the lines below index grants[0].
    ASSERT_EQ(grants.size(), 1u) << name;
    EXPECT_TRUE(grants[0].local) << name;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << name;
    EXPECT_TRUE(grants[0].webviews.empty()) << name;
    // The trailing bar keeps the match to the fs plugin itself. Its three commands are the ones
    // that must carry a scope; a scope on another command fails the next check too.
    const bool fileWrite = name.starts_with("plugin:fs|");
    EXPECT_EQ(grants[0].scope.has_value(), fileWrite) << name;
    if (fileWrite) {
      EXPECT_EQ(*grants[0].scope, FILE_WRITE_SCOPE);
    }
  }
  ASSERT_EQ(table.commandScopes.size(), 1u);
  EXPECT_TRUE(table.commandScopes[0].allow.empty());
  EXPECT_TRUE(table.commandScopes[0].deny.empty());
  // The opener is the sole plugin with a scope that applies to the plugin as a whole instead of to
  // one command.
  ASSERT_EQ(table.pluginScopes.size(), 1u);
  const auto& opener = table.pluginScopes.at("opener");
  // Vectors compare in order, so moving these patterns around in the manifest or capability fails
  // the test even though the same addresses are listed.
  EXPECT_EQ(opener.allow,
            (std::vector<ScopeEntry>{
                {"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}}));
  EXPECT_TRUE(opener.deny.empty());
}

TEST(PermissionTable, TheCheck) {
  const auto& table = appPermissionTable();
  // The origin is a window label plus a flag for local content. Both have to fit the grant, which
  // the table below shows by changing one at a time.
  const CallOrigin main{"main", true};
  struct Case {
    const char* command;
    CallOrigin origin;
    bool allowed;
  };
  // Names are matched whole: plugin:dialog| is the beginning of three allowed commands and still
  // gets no grant, and neither does an empty name. The refused commands of allowed plugins, such
  // as plugin:process|exit next to restart, show that a grant for one command does not open its
  // plugin.
  const Case cases[] = {
      {"plugin:process|restart", main, true},
      {"plugin:dialog|message", main, true},
      {"plugin:fs|write_file", main, true},
      {"plugin:process|exit", main, false},
      {"plugin:fs|read_file", main, false},
      {"plugin:fs|mkdir", main, false},
      {"plugin:fs|remove", main, false},
      {"plugin:log|log", main, false},
      {"plugin:window|set_title", main, false},
      {"plugin:window|close", main, false},
      {"plugin:webview|create_webview", main, false},
      {"plugin:opener|open_path", main, false},
      {"plugin:dialog|message", {"main", false}, false},  // a remote page in the main window
      {"plugin:dialog|message", {"other", true}, false},
      {"", main, false},
      {"plugin:dialog|", main, false},
  };
  for (const auto& c : cases) {
    // A null result means refused, so only the presence of a grant is compared here, not its
    // contents.
    EXPECT_EQ(findGrant(table, c.command, c.origin) != nullptr, c.allowed) << c.command;
  }
}

TEST(PermissionManifests, SizesOfTheSixteenManifests) {
  const auto& manifests = pluginManifests();
  // Each pair holds the number of permissions, then the number of sets. The default set is a
  // separate field and is not counted, which is why plugins that have one still show 0; fs alone
  // has further sets.
  const std::map<std::string, std::pair<std::size_t, std::size_t>> expected{
      {"core", {0, 0}},
      {"core:app", {32, 0}},
      {"core:event", {8, 0}},
      {"core:image", {10, 0}},
      {"core:menu", {44, 0}},
      {"core:path", {16, 0}},
      {"core:resources", {2, 0}},
      {"core:tray", {24, 0}},
      {"core:webview", {36, 0}},
      {"core:window", {158, 0}},
      {"dialog", {10, 0}},
      {"fs", {136, 155}},
      {"log", {2, 0}},
      {"opener", {7, 0}},
      {"process", {4, 0}},
      {"updater", {8, 0}},
  };
  std::map<std::string, std::pair<std::size_t, std::size_t>> actual;
  std::size_t permissions = 0;
  for (const auto& [id, manifest] : manifests) {
    actual[id] = {manifest.permissions.size(), manifest.sets.size()};
    permissions += manifest.permissions.size();
  }
  // Comparing the whole maps also catches a manifest that was added, lost or renamed, not just a
  // changed size.
  EXPECT_EQ(actual, expected);
  // The total is the sum of the first numbers above, so a changed row needs a new total as well:
  // one more permission in dialog makes its 10 an 11 and this 498.
  EXPECT_EQ(permissions, 497u);
}

TEST(PermissionManifests, DefaultSetMembersExist) {
  for (const auto& [id, manifest] : pluginManifests()) {
    EXPECT_EQ(manifest.defaultSet.identifier, "default") << id;
    for (const auto& member : manifest.defaultSet.members) {
      // The core manifest has no permissions or sets of its own, so its members name the default
      // sets of other manifests and need a different lookup from the rest.
      if (id == "core") {
        // This must hold before the suffix is cut off: a shorter member would make size() - 8 wrap
        // around.
        ASSERT_TRUE(member.ends_with(":default")) << member;
        // The suffix :default is 8 characters long, so core:app:default, with 16, leaves core:app,
        // which must be the key of a manifest.
        EXPECT_TRUE(pluginManifests().contains(member.substr(0, member.size() - 8))) << member;
      } else {
        EXPECT_TRUE(manifest.permissions.contains(member) || manifest.sets.contains(member))
            << id << " " << member;
      }
    }
  }
}

// Resolving single permissions the way a capability would name them.
PermissionTable resolveOne(const std::string& identifier, Platform platform = Platform::Linux) {
  // The capability is built with the same window and local setting as the grants of the real
  // table, and with a single permission, so whatever comes back was caused by that one identifier.
  Capability capability{"test", {"main"}, true, {{identifier, {}, {}}}};
  return resolveCapability(capability, pluginManifests(), platform);
}

TEST(PermissionManifests, Expansions) {
  // A set can reach much further than one command: this identifier alone yields eleven, including
  // remove and rename.
  const auto write = resolveOne("fs:allow-document-write-recursive");
  EXPECT_EQ(commandsOf(write.allowed),
            (std::set<std::string>{"plugin:fs|mkdir", "plugin:fs|create", "plugin:fs|copy_file",
                                   "plugin:fs|remove", "plugin:fs|rename", "plugin:fs|truncate",
                                   "plugin:fs|ftruncate", "plugin:fs|write", "plugin:fs|write_file",
                                   "plugin:fs|open", "plugin:fs|write_text_file"}));
  // The folder itself and everything below it are two separate entries. The $DOCUMENT variable is
  // still unexpanded in the resolved table.
  EXPECT_EQ(write.pluginScopes.at("fs").allow,
            (std::vector<ScopeEntry>{{"path", "$DOCUMENT"}, {"path", "$DOCUMENT/**"}}));

  const auto linux = resolveOne("fs:default", Platform::Linux);
  const auto windows = resolveOne("fs:default", Platform::Windows);
  const std::set<std::string> reads{"plugin:fs|mkdir",
                                    "plugin:fs|read_dir",
                                    "plugin:fs|read_file",
                                    "plugin:fs|read_text_file",
                                    "plugin:fs|read_text_file_lines",
                                    "plugin:fs|read_text_file_lines_next",
                                    "plugin:fs|exists"};
  EXPECT_EQ(commandsOf(linux.allowed), reads);
  EXPECT_EQ(linux.pluginScopes.at("fs").allow.size(), 5u + 10u);
  // Only the platform argument differs between the two results, yet Windows gets one deny entry
  // and Linux nine, so scope entries are chosen per platform while resolving.
  EXPECT_EQ(windows.pluginScopes.at("fs").deny,
            (std::vector<ScopeEntry>{{"path", "$APPLOCALDATA/EBWebView/**"}}));
  EXPECT_EQ(linux.pluginScopes.at("fs").deny.size(), 9u);

  // A permission need not be named after its command: confirm is sent as message, so the command
  // cannot be derived from the identifier.
  EXPECT_EQ(commandsOf(resolveOne("dialog:allow-confirm").allowed),
            std::set<std::string>{"plugin:dialog|message"});
  EXPECT_EQ(commandsOf(resolveOne("log:default").allowed), std::set<std::string>{"plugin:log|log"});
  // A deny permission fills the denied map, which the application table leaves empty.
  EXPECT_EQ(commandsOf(resolveOne("fs:deny-write-file").denied),
            std::set<std::string>{"plugin:fs|write_file"});
  // An unknown identifier throws instead of resolving to nothing, so a misspelled permission
  // cannot pass as an empty one.
  EXPECT_THROW(resolveOne("fs:allow-everything"), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::host::config
