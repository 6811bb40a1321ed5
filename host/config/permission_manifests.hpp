#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::host::config {

// One entry of a scope list: {"path": ...} for files, {"url": ...} for the opener.
struct ScopeEntry {
  std::string key;
  std::string value;

  bool operator==(const ScopeEntry&) const = default;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> allow;  // commands of its plugin
  std::vector<std::string> deny;
  std::optional<std::vector<ScopeEntry>> scopeAllow;
  std::optional<std::vector<ScopeEntry>> scopeDeny;
  std::optional<std::vector<std::string>> platforms;  // none: every platform
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  // Permissions or sets of the same manifest; the "core" default set names other manifests'
  // sets as "<plugin>:<set>".
  std::vector<std::string> members;
};

struct Manifest {
  PermissionSet defaultSet;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> sets;
};

// Plugin identifier ("core", "core:window", "fs", ...) to manifest, ordered by identifier.
using Manifests = std::map<std::string, Manifest>;

// The permission manifests of the sixteen plugins, built from their command lists by the
// naming rules ("allow-" and "deny-" per command) with the exceptions of dialog, fs and opener.
const Manifests& pluginManifests();

}  // namespace velmora::host::config
