/*
 * Tests the table routes through the local request handler, with a memory store behind it. The
 * first part writes out which modules may read, write and remove in each table; allows() and
 * allowedStatus() turn that into the status expected for a role and a method, and one test walks
 * through the combinations. The other tests take a rule each, such as row ids, size limits, bill
 * numbers, audit entries and writes that fail. They work mainly as the owner, so that permissions
 * do not hide the rule in question, and compare stored records as well as answers.
 */
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/backend/backend_support.hpp"

namespace velmora::backend {
namespace {

using testing::BackendTest;
using testing::bodyOf;
using testing::errorBody;

using Modules = std::set<std::string>;
// A marker and not a module: allows() compares the whole set with it. The empty set next to it can
// match no module, which leaves the owner alone.
const Modules kAny = {"*any*"};
const Modules kOwnerOnly = {};

// Holding any one of the modules in a set is enough for that kind of access.
struct Rule {
  Modules read;
  Modules write;
  Modules remove;
};

// Who may do what, written out independently of the code under test.
const std::map<std::string, Rule> kRules = [] {
  const Modules whatsapp = {"whatsapp",  "billing", "appointments",
                            "customers", "offers",  "dashboard"};
  std::map<std::string, Rule> rules = {
      {"bills",
       {{"dashboard", "billing", "customers", "staff", "payments", "reports"},
        {"billing", "payments"},
        {"billing", "payments"}}},
      {"appointments",
       {{"dashboard", "appointments", "customers", "staff", "offers", "reports"},
        {"appointments", "dashboard"},
        {"appointments", "dashboard", "customers"}}},
      {"customers", {{"customers"}, {"customers"}, {"customers"}}},
      {"services", {kAny, {"services"}, {"services"}}},
      {"staff", {kAny, {"staff"}, {"staff"}}},
      {"offers", {kAny, {"offers"}, {"offers"}}},
      {"attendance", {kAny, {"staff"}, {"staff"}}},
      {"expenses", {{"expenses", "dashboard", "reports"}, {"expenses"}, {"expenses"}}},
      {"inventory_items", {{"inventory"}, {"inventory"}, {"inventory"}}},
      {"gallery_images", {kAny, {"gallery"}, {"gallery"}}},
      {"feedback", {{"feedback"}, {"feedback"}, {"feedback"}}},
      {"whatsapp_log", {whatsapp, whatsapp, whatsapp}},
      {"settings", {kAny, {"settings"}, {"settings"}}},
      {"shop_status", {kAny, kAny, kAny}},
      {"permissions", {kAny, kOwnerOnly, kOwnerOnly}},
  };
  return rules;
}();

// The owner is absent because allows() answers for that role before it looks here; at() would
// throw for a role that is not listed.
const std::map<std::string, Modules> kRoleModules = {
    {"manager",
     {"dashboard", "customers", "services", "staff", "appointments", "billing", "inventory",
      "payments", "offers", "feedback", "reports", "gallery", "whatsapp", "settings"}},
    {"staff", {"dashboard", "customers", "services", "staff", "appointments"}},
    {"receptionist",
     {"dashboard", "customers", "appointments", "billing", "payments", "offers", "feedback"}},
    {"intern", {}},  // a stored role that is none of the four
};

const std::set<std::string> kSingletons = {"settings", "shop_status", "permissions"};

// For bills, a receptionist holds billing and may write. Staff hold neither billing nor payments,
// so they may not, but they may read bills through dashboard.
bool allows(const Modules& part, const std::string& role) {
  if (part == kAny || role == "owner") return true;
  const auto& modules = kRoleModules.at(role);
  for (const auto& module : part) {
    if (modules.contains(module)) return true;
  }
  return false;
}

// The status a signed-in role gets when the rule lets it through. The methods
// run in order on one row id, so PUT and DELETE find what POST stored.
int allowedStatus(const std::string& table, const std::string& method) {
  // PUT needs an existing row in an ordinary table, which the POST before it has stored; a
  // singleton can be written without one.
  if (method == "GET" || method == "PUT") return 200;
  if (method == "PATCH") return 405;
  return kSingletons.contains(table) ? 405 : 200;  // POST, DELETE
}

class DataRoutesTest : public BackendTest {};

TEST_F(DataRoutesTest, AccessFollowsTheTableRulesForEveryRoleAndMethod) {
  // The order matters: POST stores row-1, PUT then finds it, and DELETE removes it only
  // afterwards.
  const std::vector<std::string> methods = {"GET", "POST", "PUT", "DELETE", "PATCH"};
  const Json row = {{"id", "row-1"}, {"note", "x"}};
  for (const std::string role : {"", "owner", "manager", "staff", "receptionist", "intern"}) {
    // Called by hand because the framework runs it once per test and not once per role. It has to
    // come before signIn, which puts the account into the new store.
    SetUp();  // a fresh store for each caller
    const std::string token = role.empty() ? "" : signIn(role);
    for (const auto& [table, rule] : kRules) {
      for (const auto& method : methods) {
        SCOPED_TRACE(role + " " + method + " " + table);
        const std::string path = "/api/data/" + table + (method == "DELETE" ? "?id=row-1" : "");
        const auto response = call(method, path, row, token);
        if (role.empty()) {
          // Feedback and bookings from the customer mode are sent without a session; this row
          // has none of their fields, so it is refused by their rules.
          const bool publicRead = method == "GET" && (rule.read == kAny || table == "feedback");
          if (method == "POST" && (table == "feedback" || table == "appointments")) {
            EXPECT_EQ(response.status, 400);
            continue;
          }
          EXPECT_EQ(response.status, publicRead ? 200 : 401);
          if (!publicRead) {
            EXPECT_EQ(response.data, errorBody("Not logged in."));
          }
          continue;
        }
        // POST, PUT and PATCH all go by the write rule. A role without it therefore gets 403 for
        // PATCH, and only a role that has it gets as far as the 405.
        const Modules& part = method == "GET"      ? rule.read
                              : method == "DELETE" ? rule.remove
                                                   : rule.write;
        if (allows(part, role)) {
          EXPECT_EQ(response.status, allowedStatus(table, method)) << response.data.dump();
        } else {
          EXPECT_EQ(response.status, 403);
          EXPECT_EQ(response.data, errorBody("You do not have permission to do that."));
        }
      }
    }
  }
}

TEST_F(DataRoutesTest, InternalAndUnknownTablesAreUnknownToEveryone) {
  const std::string owner = signIn("owner");
  // The first three are names of tables the program does use, but this route does not serve them.
  // "Bills" shows that names are matched with their case.
  for (const std::string table : {"users", "_meta", "_audit", "nope", "Bills"}) {
    // A caller without a session gets the same 404 and not 401, so the table name is checked
    // before the session.
    for (const std::string& token : {owner, std::string()}) {
      const auto response = call("GET", "/api/data/" + table, std::nullopt, token);
      EXPECT_EQ(response.status, 404) << table;
      EXPECT_EQ(response.data, errorBody("Unknown table.")) << table;
    }
  }
}

TEST_F(DataRoutesTest, EmptyTablesAndUnsetSingletons) {
  const std::string owner = signIn("owner");
  // Nothing stored is not an error: a table answers an empty list and a singleton an empty object.
  EXPECT_EQ(api::answerBody(call("GET", "/api/data/customers", std::nullopt, owner)),
            R"({"rows":[]})");
  EXPECT_EQ(call("GET", "/api/data/settings", std::nullopt, owner).data,
            (Json{{"row", Json::object()}}));
}

TEST_F(DataRoutesTest, RowIdsMustMatchThePattern) {
  const std::string owner = signIn("owner");
  const Json idRequired = errorBody(R"("id" is required.)");
  // 101 characters is one over the limit, as the id of 100 is accepted below. A number or null is
  // refused like an id that is missing.
  const std::vector<Json> badIds = {std::string(101, 'a'), "a b", "", "é", 5, nullptr};
  for (const auto& id : badIds) {
    for (const std::string method : {"POST", "PUT"}) {
      const auto response = call(method, "/api/data/customers", Json{{"id", id}}, owner);
      EXPECT_EQ(response.status, 400) << method << " " << id.dump();
      EXPECT_EQ(response.data, idRequired);
    }
  }
  EXPECT_EQ(call("POST", "/api/data/customers", Json{{"name", "no id"}}, owner).data, idRequired);
  EXPECT_EQ(call("POST", "/api/data/customers", Json{{"id", std::string(100, 'a')}}, owner).status,
            200);
  EXPECT_EQ(call("POST", "/api/data/customers", Json{{"id", "a:b.c-d_9"}}, owner).status, 200);
  // Only the two accepted ids were stored.
  EXPECT_EQ(store_->all("customers").size(), 2u);
}

// `measured` with a `pad` text that makes its compact JSON text exactly `units`
// UTF-16 code units long, mostly emoji (two units, four bytes each).
Json paddedTo(Json measured, std::size_t units) {
  // The empty pad is measured first, so its key and quotes count too. For an empty object that
  // text is {"pad":""}, 10 characters, so a target of 1'000'000 needs 999'990 units, which is
  // 499'995 emoji.
  measured["pad"] = "";
  // The size is in bytes, which equals UTF-16 units only while the text is ASCII. The subtraction
  // is unsigned, so units must not be smaller than that size.
  const std::size_t padUnits = units - util::toJson(measured).size();
  std::string pad;
  // Four bytes for two units: the padded text has nearly twice as many bytes as units, so a limit
  // that counted bytes would refuse a row that is exactly at the limit.
  for (std::size_t i = 0; i < padUnits / 2; ++i) pad += "\xF0\x9F\x98\x80";
  if (padUnits % 2) pad += 'x';
  measured["pad"] = pad;
  return measured;
}

Json withId(const std::string& id, const Json& data) {
  Json row = {{"id", id}};
  for (const auto& [key, value] : data.items()) row[key] = value;
  return row;
}

TEST_F(DataRoutesTest, RowSizeLimitsCountUtf16UnitsOfTheJsonText) {
  const std::string owner = signIn("owner");
  const Json tooLarge = errorBody("Row is too large.");
  // Both bills must exist before the loop, as the PUT case updates them and would otherwise answer
  // 404.
  ASSERT_EQ(call("POST", "/api/data/bills", Json{{"id", "edge"}}, owner).status, 200);
  ASSERT_EQ(call("POST", "/api/data/bills", Json{{"id", "over"}}, owner).status, 200);
  struct Case {
    std::string method;
    std::string table;
    std::size_t limit;
  };
  // The row's data is measured without its id.
  for (const auto& c : std::vector<Case>{{"POST", "customers", 1'000'000},
                                         {"POST", "gallery_images", 4'000'000},
                                         {"PUT", "bills", 1'000'000}}) {
    SCOPED_TRACE(c.method + " " + c.table);
    const std::string path = "/api/data/" + c.table;
    // The id is added after the padding, so the text sent is longer than the limit while the
    // measured data meets it exactly.
    EXPECT_EQ(call(c.method, path, withId("edge", paddedTo({}, c.limit)), owner).status, 200);
    const auto over = call(c.method, path, withId("over", paddedTo({}, c.limit + 1)), owner);
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.data, tooLarge);
  }
  EXPECT_FALSE(store_->get("customers", "over"));

  // A singleton's whole body counts, its id included.
  const Json atLimit = paddedTo({{"id", "x"}}, 4'000'000);
  EXPECT_EQ(call("PUT", "/api/data/settings", atLimit, owner).status, 200);
  EXPECT_EQ(call("PUT", "/api/data/settings", paddedTo({{"id", "xy"}}, 4'000'001), owner).data,
            tooLarge);
  EXPECT_EQ(store_->get("settings", "singleton")->data, atLimit);
}

// The page keeps a lone surrogate and JSON.stringify writes it as its six-character escape.
TEST_F(DataRoutesTest, RowSizeLimitsCountALoneSurrogateAsTheSixCharactersOfItsEscape) {
  const std::string owner = signIn("owner");
  const auto filler = [](std::size_t n) { return std::string(n, 'a'); };
  // A lone surrogate counts six: 8 + 999'986 + 6 is 1'000'000 and passes, one more letter is
  // refused. U+FFFD itself counts one, so 999'991 letters fit beside it, and a proper pair counts
  // two, so 999'990 do. With the surrogate as the key, {"":""} takes 7, and 7 + 6 + 999'988 is one
  // over.
  struct Case {
    const char* name;
    std::string members;  // the body after its id, as sent
    int status;
  };
  // {"s":""} is 8 characters; the limit is 1,000,000.
  const Case cases[] = {
      {"plain, at the limit", R"("s":")" + filler(999'992) + R"(")", 200},
      {"lone high, at the limit", R"("s":")" + filler(999'986) + R"(\ud800")", 200},
      {"lone high, one over", R"("s":")" + filler(999'987) + R"(\ud800")", 413},
      {"lone low, one over", R"("s":"\udc00)" + filler(999'987) + R"(")", 413},
      {"a real U+FFFD is one", R"("s":")" + filler(999'991) + R"(\ufffd")", 200},
      {"a pair is two", R"("s":")" + filler(999'990) + R"(\ud83d\ude00")", 200},
      {"in a key, one over", R"("\ud800":")" + filler(999'988) + R"(")", 413},
      {"beside a private-use character", R"("s":"\ue000)" + filler(999'985) + R"(\ud800")", 200},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Gives the ids c0, c1 and so on; c1, the lone surrogate at the limit, is read back after the
    // loop.
    const std::string id = "c" + std::to_string(n++);
    const auto answer =
        call("POST", "/api/data/customers", R"({"id":")" + id + R"(",)" + c.members + "}", owner);
    EXPECT_EQ(answer.status, c.status) << c.name;
  }
  // What is stored is what it always was: U+FFFD in place of the lone surrogate.
  const auto stored = store_->get("customers", "c1");
  ASSERT_TRUE(stored);
  // The stored text is five characters shorter than the measured one, so the size cannot be taken
  // from what is stored.
  EXPECT_EQ(stored->data["s"], filler(999'986) + "\uFFFD");
}

TEST_F(DataRoutesTest, CustomerBookingIsStoredPending) {
  const Json booking = {{"id", "ap-1"},
                        {"clientName", "Asha"},
                        {"mobile", "98"},
                        {"village", "Ooty"},
                        {"service", "Cut"},
                        {"stylist", "Meera"},
                        {"date", "2025-06-12"},
                        {"time", "10:00 AM"},
                        {"durationMinutes", 30},
                        {"price", 300},
                        {"status", "confirmed"},
                        {"paymentMethod", "cash"},
                        {"paymentStatus", "pending"}};
  store_->put("staff", {"st-1", {{"name", "Meera"}, {"status", "available"}}, "t", "t"});
  const auto response = call("POST", "/api/data/appointments", booking, "");
  ASSERT_EQ(response.status, 200);
  // The sent status "confirmed" is the one field that changes; the others are stored and answered
  // as sent.
  Json stored = booking;
  stored["status"] = "pending";
  EXPECT_EQ(bodyOf(response), (Json{{"row", stored}}));
  EXPECT_EQ(store_->get("appointments", "ap-1")->data["status"], "pending");
  // Only that request passes without a session; nothing else is stored.
  EXPECT_EQ(call("POST", "/api/data/customers", Json{{"id", "cust-1"}}, "").status, 401);
  EXPECT_EQ(call("PUT", "/api/data/appointments", booking, "").status, 401);
  // An hour later the slot no longer overlaps the first booking's 30 minutes, which leaves the
  // repeated id as the reason for the 409.
  Json sameId = booking;
  sameId["time"] = "11:00 AM";
  EXPECT_EQ(call("POST", "/api/data/appointments", sameId, "").status, 409);
  EXPECT_TRUE(store_->all("customers").empty());
}

TEST_F(DataRoutesTest, CreateUpdateAndDeleteKeepTheirRules) {
  const std::string owner = signIn("owner");
  const auto created = call("POST", "/api/data/customers",
                            Json{{"id", "cust-1"}, {"name", "Asha"}, {"mobile", "98"}}, owner);
  ASSERT_EQ(created.status, 200);
  EXPECT_EQ(bodyOf(created)["row"], (Json{{"id", "cust-1"}, {"name", "Asha"}, {"mobile", "98"}}));
  const auto first = *store_->get("customers", "cust-1");
  // The id is the key of the record and is put back into the row only for the answer.
  EXPECT_FALSE(first.data.contains("id"));
  // The clock moves on with each reading, so equal stamps mean that one reading serves both.
  EXPECT_EQ(first.createdAt, first.updatedAt);

  EXPECT_EQ(call("POST", "/api/data/customers", Json{{"id", "cust-1"}}, owner).data,
            errorBody("A row with that id already exists."));

  const auto updated =
      call("PUT", "/api/data/customers", Json{{"id", "cust-1"}, {"name", "Asha K"}}, owner);
  EXPECT_EQ(updated.data["row"], (Json{{"id", "cust-1"}, {"name", "Asha K"}}));
  const auto second = *store_->get("customers", "cust-1");
  // The mobile number is gone because the update did not carry it.
  EXPECT_EQ(second.data, (Json{{"name", "Asha K"}}));  // nothing merged
  EXPECT_EQ(second.createdAt, first.createdAt);
  EXPECT_NE(second.updatedAt, first.updatedAt);

  // An update does not create: the unknown id answers 404 and leaves no row.
  const auto unknown = call("PUT", "/api/data/customers", Json{{"id", "cust-9"}}, owner);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.data, errorBody("Not found."));
  EXPECT_FALSE(store_->get("customers", "cust-9"));

  for (const std::string query : {"", "?id=", "?other=cust-1"}) {
    EXPECT_EQ(call("DELETE", "/api/data/customers" + query, std::nullopt, owner).data,
              errorBody(R"("id" query param is required.)"));
  }
  EXPECT_EQ(call("DELETE", "/api/data/customers?id=cust-1", std::nullopt, owner).data,
            (Json{{"ok", true}}));
  // "not there" contains a blank and would fail the id pattern of POST and PUT. DELETE answers ok
  // for it, as for any row that does not exist.
  EXPECT_EQ(call("DELETE", "/api/data/customers?id=not%20there", std::nullopt, owner).data,
            (Json{{"ok", true}}));
  EXPECT_TRUE(store_->all("customers").empty());
  EXPECT_TRUE(store_->all("_audit").empty());  // customers are not audited
}

TEST_F(DataRoutesTest, SingletonsAreReplacedWholeAndNeverCreatedOrDeleted) {
  const std::string owner = signIn("owner");
  // In a singleton, "id" is ordinary data and is stored with the rest; the record's own key is the
  // fixed "singleton".
  const Json value = {{"id", "kept inside"}, {"invoicePrefix", "AB"}};
  EXPECT_EQ(call("PUT", "/api/data/settings", value, owner).data, (Json{{"row", value}}));
  const auto first = *store_->get("settings", "singleton");
  EXPECT_EQ(first.data, value);
  EXPECT_EQ(call("PUT", "/api/data/settings", Json{{"taxPercent", 5}}, owner).status, 200);
  const auto second = *store_->get("settings", "singleton");
  // invoicePrefix and the inner id are gone, while createdAt still comes from the first write.
  EXPECT_EQ(second.data, (Json{{"taxPercent", 5}}));
  EXPECT_EQ(second.createdAt, first.createdAt);
  EXPECT_EQ(call("GET", "/api/data/settings", std::nullopt, "").data,
            (Json{{"row", {{"taxPercent", 5}}}}));

  EXPECT_EQ(call("POST", "/api/data/settings", value, owner).data,
            errorBody("Cannot POST to a singleton resource."));
  EXPECT_EQ(call("DELETE", "/api/data/settings?id=singleton", std::nullopt, owner).data,
            errorBody("Cannot DELETE a singleton resource."));
  EXPECT_EQ(call("PATCH", "/api/data/settings", value, owner).data,
            errorBody("Method not allowed."));
}

TEST_F(DataRoutesTest, BillsKeepTheNumberTheApiGaveThem) {
  const std::string owner = signIn("owner");
  const Json bill = {
      {"id", "bill-1"}, {"billNumber", "PREVIEW"}, {"date", "2025-03-04"}, {"totalAmount", 100}};
  const auto created = call("POST", "/api/data/bills", bill, owner);
  ASSERT_EQ(created.status, 200);
  // The number sent by the client, PREVIEW, is replaced by the first one of the counter, and the
  // other fields stay.
  EXPECT_EQ(bodyOf(created)["row"]["billNumber"], "VL-2025-00001");
  EXPECT_EQ(bodyOf(created)["row"]["totalAmount"], 100);

  Json changed = bill;
  // An update that carries another number succeeds, but the stored number stays and only the
  // amount changes.
  changed["billNumber"] = "VL-2025-99999";
  changed["totalAmount"] = 90;
  const auto updated = call("PUT", "/api/data/bills", changed, owner);
  EXPECT_EQ(updated.data["row"]["billNumber"], "VL-2025-00001");
  EXPECT_EQ(updated.data["row"]["totalAmount"], 90);

  // A row stored without a number (an old import) takes the one the update carries.
  store_->put("bills", {"bill-old", Json{{"totalAmount", 5}}, "t", "t"});
  EXPECT_EQ(call("PUT", "/api/data/bills", Json{{"id", "bill-old"}, {"billNumber", "X-1"}}, owner)
                .data["row"]["billNumber"],
            "X-1");
}

TEST_F(DataRoutesTest, ChangesOfBillsAndExpensesAreAuditedWithTheRecordBefore) {
  for (const std::string table : {"bills", "expenses"}) {
    SCOPED_TRACE(table);
    // Clears the account as well, which is why the owner signs in again on each pass.
    store_->clearAll();
    const std::string token = signIn("owner");
    ASSERT_EQ(call("POST", "/api/data/" + table, Json{{"id", "r-1"}, {"amount", 1}}, token).status,
              200);
    EXPECT_TRUE(store_->all("_audit").empty());
    // Read from the store and not taken from the request, because a bill also holds the number it
    // was given.
    const Json before = store_->get(table, "r-1")->data;
    call("PUT", "/api/data/" + table, Json{{"id", "r-1"}, {"amount", 2}}, token);
    auto entries = store_->all("_audit");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data["action"], "update");
    EXPECT_EQ(entries[0].data["before"], before);

    const Json afterUpdate = store_->get(table, "r-1")->data;
    call("DELETE", "/api/data/" + table + "?id=r-1", std::nullopt, token);
    // No such row, so nothing is logged and the count below is two, not three.
    call("DELETE", "/api/data/" + table + "?id=r-missing", std::nullopt, token);
    entries = store_->all("_audit");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].data["action"], "delete");
    EXPECT_EQ(entries[1].data["recordId"], "r-1");
    EXPECT_EQ(entries[1].data["before"], afterUpdate);
    // The exact match shows that the entry names the caller by these three fields and no others.
    EXPECT_EQ(entries[1].data["by"],
              (Json{{"userId", "owner1"}, {"name", "A owner"}, {"role", "owner"}}));
  }
}

TEST_F(DataRoutesTest, AFailedWriteLeavesNoAdvancedCounterAndNoAuditEntry) {
  // The store is swapped before signing in, so the account lands in the one that the routes will
  // use.
  const auto refusing = std::make_shared<testing::RefusingStore>();
  store_ = refusing;
  store::setStore(store_);
  const std::string owner = signIn("owner");
  ASSERT_EQ(call("POST", "/api/data/expenses", Json{{"id", "exp-1"}, {"amount", 1}}, owner).status,
            200);
  const Json bill = {{"id", "bill-1"}, {"date", "2025-03-04"}};

  ::testing::internal::CaptureStderr();
  // Only the row's own table refuses. The tables for the counter and the audit entries would
  // accept a write, so anything left in them would mean that the request was not undone as a
  // whole.
  refusing->refusedTable = "bills";
  EXPECT_EQ(call("POST", "/api/data/bills", bill, owner).status, 500);
  refusing->refusedTable = "expenses";
  EXPECT_EQ(call("PUT", "/api/data/expenses", Json{{"id", "exp-1"}, {"amount", 2}}, owner).status,
            500);
  ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(store_->get("_meta", "bill-counter-2025"));
  EXPECT_TRUE(store_->all("_audit").empty());
  EXPECT_EQ(store_->get("expenses", "exp-1")->data, (Json{{"amount", 1}}));
  refusing->refusedTable.clear();
  // The retry gets number 00001, so the failed attempt left no gap in the numbering.
  EXPECT_EQ(bodyOf(call("POST", "/api/data/bills", bill, owner))["row"]["billNumber"],
            "VL-2025-00001");
}

}  // namespace
}  // namespace velmora::backend
