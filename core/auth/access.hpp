#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"

// Who may do what: roles, admin modules, the permission matrix and the per-table rules of the
// local API. The constants come from assets/access-rules.json, which the interface imports too,
// so both sides always agree.
namespace velmora::auth {

enum class Role { Owner, Manager, Staff, Receptionist };

// "owner", "manager", "staff", "receptionist".
std::string_view roleId(Role role);
std::optional<Role> roleFromId(std::string_view id);
// The role an account's stored data names in its "role" field; nothing when that is no role.
std::optional<Role> accountRole(const Json& account);

struct RoleOption {
  Role role;
  std::string id;
  std::string label;
};

// Role id to module id to allowed. An effective matrix holds exactly the four roles and the
// fifteen modules.
using PermissionRow = std::map<std::string, bool, std::less<>>;
using PermissionMatrix = std::map<std::string, PermissionRow, std::less<>>;

// One part (read, write or remove) of a table's rule.
struct RulePart {
  enum class Kind { Any, Owner, Modules };
  Kind kind = Kind::Owner;
  std::vector<std::string> modules;  // Kind::Modules only; order has no effect

  bool operator==(const RulePart&) const = default;
};

struct TableRule {
  RulePart read;
  RulePart write;
  std::optional<RulePart> remove;  // DELETE falls back to write without it
};

using TableRules = std::map<std::string, TableRule, std::less<>>;

// Loaders behind the constants below; the text is parsed once, on first use.
const std::vector<RoleOption>& roleOptions();
const std::vector<std::string>& moduleIds();
const PermissionMatrix& defaultPermissions();
const TableRules& tableRules();
const std::vector<std::string>& singletonTables();

// A shared constant read on first use, so it is safe even inside other static initialisers.
template <class T, const T& (*Load)()>
struct SharedConstant {
  const T& get() const { return Load(); }
  operator const T&() const { return Load(); }
  const T& operator*() const { return Load(); }
  const T* operator->() const { return &Load(); }
  auto begin() const { return Load().begin(); }
  auto end() const { return Load().end(); }
  auto size() const { return Load().size(); }
};

inline constexpr SharedConstant<std::vector<RoleOption>, &roleOptions> ROLE_OPTIONS{};
inline constexpr SharedConstant<std::vector<std::string>, &moduleIds> MODULE_IDS{};
inline constexpr SharedConstant<PermissionMatrix, &defaultPermissions> DEFAULT_PERMISSIONS{};
inline constexpr SharedConstant<TableRules, &tableRules> TABLE_RULES{};
inline constexpr SharedConstant<std::vector<std::string>, &singletonTables> SINGLETON_TABLES{};

bool isSingletonTable(std::string_view table);

// Any stored value (null for nothing) over the defaults; the owner always gets every module.
PermissionMatrix normalizePermissions(const Json& stored);

// Whether `role` passes `part`; an account without a valid role passes only Any.
bool ruleAllows(const RulePart& part, std::optional<Role> role, const PermissionMatrix& matrix);

// The part governing `method` ("GET", "POST", "PUT", "DELETE"), or nothing for a table without
// a rule.
std::optional<RulePart> ruleForMethod(std::string_view table, std::string_view method);

// The effective matrix from the `permissions` singleton; reads without the write lock. Store
// errors pass to the caller.
PermissionMatrix loadPermissions();

}  // namespace velmora::auth
