/*
 * Turns the built-in access rules text into typed tables and answers permission questions from
 * them. The text is parsed and checked on the first call that needs it, and the accessors then
 * return references into that one parsed object. A permission check combines three things: the
 * rule part for a table and method, the caller's role, and a matrix made by laying the stored
 * permissions over the defaults. Malformed rules throw std::logic_error, while malformed stored
 * permissions fall back to the defaults.
 */
#include "core/auth/access.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/auth/access_rules_text.hpp"
#include "core/store/record_store.hpp"
#include "core/util/json.hpp"

namespace velmora::auth {
namespace {

// The order must match the Role enum, because roleId and roleFromId convert by position: "staff"
// sits at index 2, which is Role::Staff.
constexpr std::array<std::string_view, 4> kRoleIds{"owner", "manager", "staff", "receptionist"};

[[noreturn]] void badRules(const std::string& what) {
  throw std::logic_error("access-rules.json: " + what);
}

struct AccessRules {
  std::vector<RoleOption> roleOptions;
  std::vector<std::string> moduleIds;
  PermissionMatrix defaults;
  TableRules tables;
  std::vector<std::string> singletons;
};

// Reads a list of texts or throws, naming `where` in the message. A key missing from the rules
// arrives here as null and fails the list check, so callers need no separate test for it.
std::vector<std::string> textList(const Json& value, const std::string& where) {
  if (!value.is_array()) badRules(where + " must be a list");
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string()) badRules(where + " must hold texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Accepts "any", "owner" or a list of module ids. Any other text is not a list, so textList
// rejects it. An unknown module throws here, since a misspelt name would otherwise never match a
// matrix entry and would quietly shut out every role but the owner.
RulePart parsePart(const Json& value, const std::string& where,
                   const std::vector<std::string>& modules) {
  if (value == "any") return {RulePart::Kind::Any, {}};
  if (value == "owner") return {RulePart::Kind::Owner, {}};
  auto listed = textList(value, where);
  for (const auto& module : listed) {
    if (std::ranges::find(modules, module) == modules.end()) {
      std::string what = where;
      what += " names an unknown module ";
      what += module;
      badRules(what);
    }
  }
  return {RulePart::Kind::Modules, std::move(listed)};
}

AccessRules parseRules() {
  const auto parsed = util::parseJson(detail::kAccessRulesText);
  if (!parsed || !parsed->is_object()) badRules("not a JSON object");
  const Json& root = *parsed;
  AccessRules rules;

  // value() returns a copy, which this reference keeps alive to the end of the function; a missing
  // key gives null and fails the next check.
  const Json& roles = root.value("roles", Json());
  if (!roles.is_array() || roles.size() != kRoleIds.size()) badRules("roles must list four roles");
  for (std::size_t i = 0; i < kRoleIds.size(); ++i) {
    const Json& entry = roles[i];
    // Position matters as well as presence, because the index is cast to Role just below.
    if (!entry.is_object() || entry.value("id", "") != kRoleIds[i] ||
        !entry.value("label", Json()).is_string()) {
      badRules("roles must be owner, manager, staff, receptionist with labels");
    }
    rules.roleOptions.push_back(
        {static_cast<Role>(i), std::string(kRoleIds[i]), entry["label"].get<std::string>()});
  }

  // Read before the defaults and the table rules, which are both resolved against this list.
  rules.moduleIds = textList(root.value("modules", Json()), "modules");

  const Json& defaults = root.value("defaultPermissions", Json());
  for (const auto roleName : kRoleIds) {
    const std::string role(roleName);
    if (!defaults.is_object() || !defaults.contains(role)) badRules("defaults miss " + role);
    const auto allowed = textList(defaults[role], "defaults of " + role);
    // The row gets an entry for every module, true or false, not just the allowed ones.
    // normalizePermissions walks these entries, so a module left out here could never be switched
    // on by stored permissions.
    PermissionRow row;
    for (const auto& module : rules.moduleIds) {
      row[module] = std::ranges::find(allowed, module) != allowed.end();
    }
    rules.defaults[role] = std::move(row);
  }

  const Json& tables = root.value("tableRules", Json());
  if (!tables.is_object()) badRules("tableRules must be an object");
  for (const auto& [table, rule] : tables.items()) {
    if (!rule.is_object() || !rule.contains("read") || !rule.contains("write")) {
      badRules(table + " needs read and write");
    }
    TableRule parsedRule{parsePart(rule["read"], table + ".read", rules.moduleIds),
                         parsePart(rule["write"], table + ".write", rules.moduleIds), std::nullopt};
    // Left empty when absent, so that ruleForMethod can fall back to the write part.
    if (rule.contains("remove")) {
      parsedRule.remove = parsePart(rule["remove"], table + ".remove", rules.moduleIds);
    }
    rules.tables.emplace(table, std::move(parsedRule));
  }

  rules.singletons = textList(root.value("singletonTables", Json()), "singletonTables");
  return rules;
}

// The static makes the first caller parse and lets concurrent callers wait for it. If parsing
// throws, nothing is kept and the next call tries again.
const AccessRules& rules() {
  static const AccessRules parsed = parseRules();
  return parsed;
}

}  // namespace

// at() throws std::out_of_range for a value cast from outside the enum.
std::string_view roleId(Role role) { return kRoleIds.at(static_cast<std::size_t>(role)); }

// The match is exact, so "Owner" with a capital gives nothing.
std::optional<Role> roleFromId(std::string_view id) {
  const auto found = std::ranges::find(kRoleIds, id);
  if (found == kRoleIds.end()) return std::nullopt;
  return static_cast<Role>(found - kRoleIds.begin());
}

std::optional<Role> accountRole(const Json& account) {
  if (!account.is_object()) return std::nullopt;
  const auto role = account.find("role");
  if (role == account.end() || !role->is_string()) return std::nullopt;
  return roleFromId(role->get_ref<const std::string&>());
}

const std::vector<RoleOption>& roleOptions() { return rules().roleOptions; }
const std::vector<std::string>& moduleIds() { return rules().moduleIds; }
const PermissionMatrix& defaultPermissions() { return rules().defaults; }
const TableRules& tableRules() { return rules().tables; }
const std::vector<std::string>& singletonTables() { return rules().singletons; }

bool isSingletonTable(std::string_view table) {
  return std::ranges::find(singletonTables(), table) != singletonTables().end();
}

// Starts from the defaults and visits only the roles and modules found there, so unknown names in
// the stored value are ignored. A stored entry counts only when it is a boolean: with a default of
// true, a stored false gives false, but a stored "false" or null leaves true.
PermissionMatrix normalizePermissions(const Json& stored) {
  static const Json kNoRow = Json::object();
  const Json& source = stored.is_object() ? stored : kNoRow;
  PermissionMatrix matrix = defaultPermissions();
  for (auto& [role, row] : matrix) {
    const auto storedRow = source.find(role);
    if (storedRow == source.end() || !storedRow->is_object()) continue;
    for (auto& [module, allowed] : row) {
      const auto value = storedRow->find(module);
      if (value != storedRow->end() && value->is_boolean()) allowed = value->get<bool>();
    }
  }
  // Done last so that a stored false cannot take a module away from the owner.
  for (auto& [module, allowed] : matrix.at("owner")) allowed = true;
  return matrix;
}

// For a module list, holding any one of the modules is enough: with modules A and B, a role
// allowed only B passes. An empty list therefore admits the owner alone.
bool ruleAllows(const RulePart& part, std::optional<Role> role, const PermissionMatrix& matrix) {
  switch (part.kind) {
    case RulePart::Kind::Any:
      return true;
    case RulePart::Kind::Owner:
      // An empty role compares unequal to Role::Owner, so a caller without a valid role fails here
      // too.
      return role == Role::Owner;
    case RulePart::Kind::Modules:
      break;
  }
  if (!role) return false;
  if (*role == Role::Owner) return true;
  const auto row = matrix.find(roleId(*role));
  if (row == matrix.end()) return false;
  return std::ranges::any_of(part.modules, [&](const std::string& module) {
    const auto allowed = row->second.find(module);
    return allowed != row->second.end() && allowed->second;
  });
}

// Every method other than GET and DELETE is governed by the write part.
std::optional<RulePart> ruleForMethod(std::string_view table, std::string_view method) {
  const auto rule = tableRules().find(table);
  if (rule == tableRules().end()) return std::nullopt;
  if (method == "GET") return rule->second.read;
  if (method == "DELETE") return rule->second.remove.value_or(rule->second.write);
  return rule->second.write;
}

PermissionMatrix loadPermissions() {
  const auto record = store::getStore()->get("permissions", "singleton");
  return normalizePermissions(record ? record->data : Json());
}

}  // namespace velmora::auth
