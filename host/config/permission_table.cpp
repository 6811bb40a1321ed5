/*
 * Turns a capability's named permissions into a table of commands and decides from it whether a
 * call may run. resolveCapability walks the entries, and the Resolver follows sets down to single
 * permissions, which file the grant under their command names. appPermissionTable does this for
 * the window's capability and keeps the result. findGrant only reads a finished table: it looks up
 * the command, then compares the call's window and origin with each grant.
 */
#include "host/config/permission_table.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmora::host::config {
namespace {

struct Reference {
  std::string plugin;
  std::string identifier;
};

// The last colon separates, because a plugin identifier may hold one itself: "core:window:default"
// gives "core:window" and "default".
Reference split(std::string_view name) {
  const auto colon = name.rfind(':');
  if (colon == std::string_view::npos) {
    throw std::invalid_argument("not a plugin-qualified permission: " + std::string(name));
  }
  return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

// A list that is present but empty applies nowhere, unlike a missing one. Anything but Linux is
// looked up as "windows", so a new enumerator needs its own name here.
bool appliesTo(const Permission& permission, Platform platform) {
  if (!permission.platforms) return true;
  const char* name = platform == Platform::Linux ? "linux" : "windows";
  return std::find(permission.platforms->begin(), permission.platforms->end(), name) !=
         permission.platforms->end();
}

class Resolver {
 public:
  Resolver(const Manifests& manifests, Platform platform, PermissionTable& table)
      : manifests_(manifests), platform_(platform), table_(table) {}

  // "default" is tested first and sets come before permissions, so a set hides a permission of the
  // same name in its manifest.
  void expand(const std::string& plugin, const std::string& identifier, const CommandGrant& grant,
              int depth = 0) {
    // Sets that name each other would recurse without end; depths 0 to 16 pass and 17 throws.
    if (depth > 16) throw std::invalid_argument("permission sets nest too deep: " + identifier);
    const auto manifest = manifests_.find(plugin);
    if (manifest == manifests_.end()) throw std::invalid_argument("no plugin " + plugin);
    const PermissionSet* set = nullptr;
    if (identifier == "default") {
      set = &manifest->second.defaultSet;
    } else if (const auto found = manifest->second.sets.find(identifier);
               found != manifest->second.sets.end()) {
      set = &found->second;
    }
    if (set != nullptr) {
      for (const auto& member : set->members) {
        if (member.find(':') != std::string::npos) {
          const auto reference = split(member);
          expand(reference.plugin, reference.identifier, grant, depth + 1);
        } else {
          expand(plugin, member, grant, depth + 1);
        }
      }
      return;
    }
    const auto permission = manifest->second.permissions.find(identifier);
    if (permission == manifest->second.permissions.end()) {
      throw std::invalid_argument("no permission " + plugin + ":" + identifier);
    }
    apply(plugin, permission->second, grant);
  }

 private:
  void apply(const std::string& plugin, const Permission& permission, const CommandGrant& grant) {
    if (!appliesTo(permission, platform_)) return;
    for (const auto& command : permission.allow) {
      // A command reached through two sets collects the grant twice, which does no harm because
      // findGrant returns the first that fits.
      table_.allowed[commandName(plugin, command)].push_back(grant);
    }
    for (const auto& command : permission.deny) {
      table_.denied[commandName(plugin, command)].push_back(grant);
    }
    // A permission without commands is a bare scope and counts for the whole plugin; the lists of
    // several such permissions are joined.
    if (permission.allow.empty() && permission.deny.empty()) {
      auto& scope = table_.pluginScopes[pluginName(plugin)];
      if (permission.scopeAllow) {
        scope.allow.insert(scope.allow.end(), permission.scopeAllow->begin(),
                           permission.scopeAllow->end());
      }
      if (permission.scopeDeny) {
        scope.deny.insert(scope.deny.end(), permission.scopeDeny->begin(),
                          permission.scopeDeny->end());
      }
    }
  }

  static std::string pluginName(std::string_view plugin) {
    return std::string(plugin.starts_with("core:") ? plugin.substr(5) : plugin);
  }

  const Manifests& manifests_;
  Platform platform_;
  PermissionTable& table_;
};

Capability buildAppCapability() {
  Capability capability;
  capability.identifier = "app_capability";
  capability.windows = {"main"};
  capability.localOnly = true;
  // The file write is the sole entry with scope lists, so it takes index 0, as FILE_WRITE_SCOPE
  // expects; a scoped entry ahead of it would shift that. Its lists are empty but present, and
  // presence is what creates the scope.
  capability.permissions = {
      {"core:default", {}, {}},
      {"dialog:default", {}, {}},
      {"opener:default", {}, {}},
      {"updater:default", {}, {}},
      {"process:allow-restart", {}, {}},
      // The allow list is filled while the program runs, from the dialogs' answers.
      {"fs:allow-write-file", std::vector<ScopeEntry>{}, std::vector<ScopeEntry>{}},
  };
  return capability;
}

}  // namespace

const Capability& appCapability() {
  static const Capability capability = buildAppCapability();
  return capability;
}

std::string commandName(std::string_view plugin, std::string_view command) {
  if (plugin.starts_with("core:")) plugin.remove_prefix(5);
  std::string name = "plugin:";
  name += plugin;
  name += '|';
  name += command;
  return name;
}

PermissionTable resolveCapability(const Capability& capability, const Manifests& manifests,
                                  Platform platform) {
  PermissionTable table;
  Resolver resolver(manifests, platform, table);
  for (const auto& entry : capability.permissions) {
    CommandGrant grant;
    grant.local = capability.localOnly;
    grant.windows = capability.windows;
    if (entry.scopeAllow || entry.scopeDeny) {
      // Taken before the push, the size is the new element's index. An index stays right when the
      // vector grows and moves its elements, which a pointer would not.
      grant.scope = table.commandScopes.size();
      table.commandScopes.push_back(
          ResolvedScope{entry.scopeAllow.value_or(std::vector<ScopeEntry>{}),
                        entry.scopeDeny.value_or(std::vector<ScopeEntry>{})});
    }
    const auto reference = split(entry.identifier);
    resolver.expand(reference.plugin, reference.identifier, grant);
  }
  return table;
}

const PermissionTable& appPermissionTable() {
  // Built on the first call and kept until the program ends, so grants found in it can be held by
  // pointer.
  static const PermissionTable table =
      resolveCapability(appCapability(), pluginManifests(), Platform::Linux);
  return table;
}

const CommandGrant* findGrant(const PermissionTable& table, std::string_view command,
                              const CallOrigin& origin) {
  const std::string name(command);
  // A denial counts for the command as a whole, whatever window or origin its grant names.
  if (table.denied.contains(name)) return nullptr;
  const auto entry = table.allowed.find(name);
  if (entry == table.allowed.end()) return nullptr;
  for (const auto& grant : entry->second) {
    const bool window =
        std::find(grant.windows.begin(), grant.windows.end(), origin.window) != grant.windows.end();
    // A local-only grant needs a local page, so a remote page shown in "main" gets nothing from
    // it.
    if (window && (origin.local || !grant.local)) return &grant;
  }
  return nullptr;
}

std::string refusalText(std::string_view command) {
  return "Command " + std::string(command) + " is not allowed.";
}

}  // namespace velmora::host::config
