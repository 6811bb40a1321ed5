/*
 * Checks the access rules from both ends: the shared lists of roles, modules and tables, and the
 * decisions drawn from them. A permission matrix holds a flag per role and module;
 * normalizePermissions builds a full one from loose JSON, ruleForMethod picks the part of a
 * table's rule that a request method falls under, and ruleAllows decides that part for a role
 * against the matrix. Expected values are spelled out by hand, so a change to the shared defaults
 * fails here until both agree. Only the last test touches the process-wide store, which it sets
 * and clears again.
 */
#include "core/auth/access.hpp"

#include <gtest/gtest.h>

#include "core/store/memory_store.hpp"

namespace velmora::auth {
namespace {

// Keeps MODULE_IDS order, so a result compares directly with an ordered list. at() throws on a
// role or module the matrix lacks, so an incomplete matrix fails the test instead of reading as
// "not allowed".
std::vector<std::string> allowedModules(const PermissionMatrix& matrix, const std::string& role) {
  std::vector<std::string> allowed;
  for (const auto& module : MODULE_IDS) {
    if (matrix.at(role).at(module)) allowed.push_back(module);
  }
  return allowed;
}

TEST(AccessRules, SharedFileGivesRolesModulesAndDefaults) {
  // Asserted, not just expected, because the loop below indexes four entries.
  ASSERT_EQ(ROLE_OPTIONS.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> roles{{"owner", "Owner"},
                                                               {"manager", "Manager"},
                                                               {"staff", "Staff"},
                                                               {"receptionist", "Receptionist"}};
  for (std::size_t i = 0; i < roles.size(); ++i) {
    EXPECT_EQ(ROLE_OPTIONS->at(i).id, roles[i].first);
    EXPECT_EQ(ROLE_OPTIONS->at(i).label, roles[i].second);
    // The enum value must turn back into the same text as the id beside it.
    EXPECT_EQ(roleId(ROLE_OPTIONS->at(i).role), roles[i].first);
  }
  EXPECT_EQ(*MODULE_IDS,
            (std::vector<std::string>{"dashboard", "customers", "services", "staff", "appointments",
                                      "billing", "inventory", "expenses", "payments", "offers",
                                      "feedback", "reports", "gallery", "whatsapp", "settings"}));
  EXPECT_EQ(allowedModules(DEFAULT_PERMISSIONS, "owner"), *MODULE_IDS);
  // Managers get the full list minus one entry, so a newly added module is expected for them too.
  auto managerModules = *MODULE_IDS;
  std::erase(managerModules, "expenses");
  EXPECT_EQ(allowedModules(DEFAULT_PERMISSIONS, "manager"), managerModules);
  EXPECT_EQ(
      allowedModules(DEFAULT_PERMISSIONS, "staff"),
      (std::vector<std::string>{"dashboard", "customers", "services", "staff", "appointments"}));
  EXPECT_EQ(allowedModules(DEFAULT_PERMISSIONS, "receptionist"),
            (std::vector<std::string>{"dashboard", "customers", "appointments", "billing",
                                      "payments", "offers", "feedback"}));
  EXPECT_EQ(TABLE_RULES.size(), 15u);
  // Accounts have no table rule at all; the lookup for them comes back empty, as a later test
  // shows.
  EXPECT_FALSE(TABLE_RULES->contains("users"));
  EXPECT_EQ(*SINGLETON_TABLES,
            (std::vector<std::string>{"settings", "shop_status", "permissions"}));
}

TEST(AccessRules, NormalizeKeepsBooleansOnlyAndTheOwnerWhole) {
  // Null, plain text and a role whose value is no object all fall back to the defaults.
  EXPECT_EQ(normalizePermissions(Json()), *DEFAULT_PERMISSIONS);
  EXPECT_EQ(normalizePermissions(Json("text")), *DEFAULT_PERMISSIONS);
  EXPECT_EQ(normalizePermissions(Json{{"manager", 5}}), *DEFAULT_PERMISSIONS);

  Json ownerOff = Json::object();
  // The owner's row cannot be switched off, even when every module is stored as false.
  for (const auto& module : MODULE_IDS) ownerOff["owner"][module] = false;
  EXPECT_EQ(normalizePermissions(ownerOff), *DEFAULT_PERMISSIONS);

  // Two real booleans differ from the defaults and get through: manager expenses and staff
  // dashboard. The strings "false" and "true" and the numbers 0 and 1 leave their defaults in
  // place. The unknown role and the unknown module must add no key, which the comparison of the
  // whole matrix would catch.
  const auto matrix = normalizePermissions(
      Json{{"manager", {{"expenses", true}, {"billing", "false"}, {"reports", 0}}},
           {"staff", {{"dashboard", false}, {"inventory", "true"}, {"gallery", 1}}},
           {"auditor", {{"dashboard", true}}},
           {"receptionist", {{"unknown-module", true}}}});
  auto expected = *DEFAULT_PERMISSIONS;
  expected["manager"]["expenses"] = true;
  expected["staff"]["dashboard"] = false;
  EXPECT_EQ(matrix, expected);
}

TEST(AccessRules, TableRulesUnderTheDefaultMatrix) {
  struct Case {
    const char* role;
    const char* table;
    const char* method;
    bool allowed;
  };
  // Staff have neither billing nor expenses by default, yet may read both tables and write
  // neither. The "auditor" id is not among the role options: it still passes rules that ask for no
  // module, such as reading services, but fails those that need one, such as reading customers.
  const Case cases[] = {
      {"staff", "bills", "GET", true},
      {"staff", "expenses", "GET", true},
      {"staff", "bills", "POST", false},
      {"staff", "expenses", "PUT", false},
      {"manager", "expenses", "GET", true},
      {"manager", "expenses", "POST", false},
      {"staff", "inventory_items", "GET", false},
      {"receptionist", "inventory_items", "GET", false},
      {"receptionist", "bills", "POST", true},
      {"receptionist", "services", "PUT", false},
      {"receptionist", "feedback", "GET", true},
      {"staff", "feedback", "GET", false},
      {"staff", "shop_status", "PUT", true},
      {"receptionist", "permissions", "GET", true},
      {"manager", "permissions", "PUT", false},
      {"owner", "permissions", "PUT", true},
      {"owner", "expenses", "DELETE", true},
      {"staff", "bills", "DELETE", false},
      {"receptionist", "bills", "DELETE", true},
      {"auditor", "services", "GET", true},
      {"auditor", "customers", "GET", false},
      {"auditor", "shop_status", "DELETE", true},
      {"auditor", "permissions", "PUT", false},
  };
  const auto matrix = *DEFAULT_PERMISSIONS;
  for (const auto& c : cases) {
    const auto part = ruleForMethod(c.table, c.method);
    // A table without a rule gives no part, and the next line dereferences it.
    ASSERT_TRUE(part) << c.table;
    EXPECT_EQ(ruleAllows(*part, roleFromId(c.role), matrix), c.allowed)
        << c.role << " " << c.method << " " << c.table;
  }
  EXPECT_FALSE(ruleForMethod("users", "GET"));
  EXPECT_FALSE(ruleForMethod("_audit", "POST"));
}

TEST(AccessRules, RemovalUsesItsOwnPartOrTheWritePart) {
  // Bills have no removal part of their own, so DELETE falls back to the write part. Appointments
  // do have one, which the two differing answers below show.
  EXPECT_EQ(ruleForMethod("bills", "DELETE"), ruleForMethod("bills", "POST"));
  const auto matrix =
      normalizePermissions(Json{{"staff", {{"dashboard", false}, {"appointments", false}}}});
  // Staff keep only `customers` among the appointment modules: enough to remove, not to write.
  EXPECT_TRUE(ruleAllows(*ruleForMethod("appointments", "DELETE"), Role::Staff, matrix));
  EXPECT_FALSE(ruleAllows(*ruleForMethod("appointments", "PUT"), Role::Staff, matrix));
}

TEST(AccessRules, LoadPermissionsReadsTheStoredSingleton) {
  auto memory = std::make_shared<store::MemoryStore>();
  store::setStore(memory);
  EXPECT_EQ(loadPermissions(), *DEFAULT_PERMISSIONS);
  // Receptionists lack inventory by default, so a true flag can only come from this stored row.
  memory->put("permissions", {"singleton", Json{{"receptionist", {{"inventory", true}}}}, "", ""});
  EXPECT_TRUE(loadPermissions().at("receptionist").at("inventory"));
  // The store is global; clearing it keeps this one from leaking into later tests.
  store::setStore(nullptr);
}

}  // namespace
}  // namespace velmora::auth
