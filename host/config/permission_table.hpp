#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/config/permission_manifests.hpp"

namespace velmora::host::config {

// A permission or set named by a capability, "<plugin>:<identifier>", with the scope the
// capability attaches to its commands, if any.
struct CapabilityPermission {
  std::string identifier;
  std::optional<std::vector<ScopeEntry>> scopeAllow;
  std::optional<std::vector<ScopeEntry>> scopeDeny;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;  // window labels, no wildcards
  bool localOnly = true;             // only pages the host serves itself
  std::vector<CapabilityPermission> permissions;
};

// What the main window may send: the core default sets, the dialogs, the opener with its URL
// scope, the updater, restart, and the file write under the file-write scope.
const Capability& appCapability();

struct ResolvedScope {
  std::vector<ScopeEntry> allow;
  std::vector<ScopeEntry> deny;
};

struct CommandGrant {
  bool local = true;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::size_t> scope;  // index into PermissionTable::commandScopes
};

struct PermissionTable {
  // "plugin:<plugin>|<command>" to its grants.
  std::map<std::string, std::vector<CommandGrant>> allowed;
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::vector<ResolvedScope> commandScopes;
  // Plugin name ("opener") to the scope every call of that plugin is held to.
  std::map<std::string, ResolvedScope> pluginScopes;
};

enum class Platform { Linux, Windows };

// "core:window" and "title" give "plugin:window|title".
std::string commandName(std::string_view plugin, std::string_view command);

// Expands the capability's sets into permissions and collects their commands and scopes.
// Throws std::invalid_argument for a name no manifest holds.
PermissionTable resolveCapability(const Capability& capability, const Manifests& manifests,
                                  Platform platform);

// The window's table of this build.
const PermissionTable& appPermissionTable();

// The index of the file-write scope among the table's command scopes.
inline constexpr std::size_t FILE_WRITE_SCOPE = 0;

struct CallOrigin {
  std::string window;
  bool local = false;  // a page the host served from its own files
};

// The grant that admits the call, or nothing: then the command must not run.
const CommandGrant* findGrant(const PermissionTable& table, std::string_view command,
                              const CallOrigin& origin);

// What a refused call answers.
std::string refusalText(std::string_view command);

}  // namespace velmora::host::config
