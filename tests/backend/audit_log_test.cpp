/*
 * Exercises the activity log through the local request handler. Updates and deletions made by the
 * data routes leave entries in the _audit table, which the owner can list and from which a deleted
 * bill or expense can be restored. The fixture signs in an owner, and its helpers create bills,
 * list entries and ask for a restore. Entries that the routes would not write are put straight
 * into the store. After a refused or failed restore the tests also read the tables, because an
 * unwanted write would show there and not in the answer.
 */
#include <regex>

#include <gtest/gtest.h>

#include "core/backend/audit_log.hpp"
#include "core/store/write_lock.hpp"
#include "tests/backend/backend_support.hpp"

namespace velmora::backend {
namespace {

using testing::BackendTest;
using testing::errorBody;

class AuditLogTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner_ = signIn("owner");
  }

  Json list(const std::string& query = "") {
    const auto response = call("GET", "/api/audit" + query, std::nullopt, owner_);
    EXPECT_EQ(response.status, 200);
    return response.data["entries"];
  }
  api::ApiResponse restore(const Json& id) {
    return call("POST", "/api/audit/restore", Json{{"id", id}}, owner_);
  }

  // ASSERT_EQ returns from this helper alone, so the calling test goes on after a failed create.
  void addBill(const std::string& id, const Json& fields = {{"totalAmount", 100}}) {
    ASSERT_EQ(call("POST", "/api/data/bills", withId(id, fields), owner_).status, 200);
  }
  static Json withId(const std::string& id, const Json& fields) {
    Json row = {{"id", id}};
    for (const auto& [key, value] : fields.items()) row[key] = value;
    return row;
  }

  std::string owner_;
};

TEST_F(AuditLogTest, ListsEntriesNewestFirstWithTheirFields) {
  addBill("bill-1", {{"date", "2025-01-02"}, {"totalAmount", 100}});
  call("PUT", "/api/data/bills", Json{{"id", "bill-1"}, {"totalAmount", 90}}, owner_);
  call("DELETE", "/api/data/bills?id=bill-1", std::nullopt, owner_);

  const Json entries = list();
  // Three requests but two entries: creating a bill is not logged.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["action"], "delete");
  EXPECT_EQ(entries[1]["action"], "update");
  // Collected into a list because the order of the keys is checked too, not just their presence.
  std::vector<std::string> keys;
  for (const auto& [key, value] : entries[1].items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "table", "recordId", "action", "at", "by", "before"}));
  // Each entry holds the row as it stood before its own change: 100 and the number given by the
  // create for the update, then 90, left by that update, for the delete.
  EXPECT_EQ(entries[1]["before"],
            (Json{{"date", "2025-01-02"}, {"totalAmount", 100}, {"billNumber", "VL-2025-00001"}}));
  EXPECT_EQ(entries[0]["before"]["totalAmount"], 90);
  const std::regex idForm(R"(audit-\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z-\d{6,}-[0-9a-f]{6})");
  EXPECT_TRUE(std::regex_match(entries[0]["id"].get<std::string>(), idForm)) << entries[0]["id"];
  EXPECT_EQ(store_->get("_audit", entries[0]["id"].get<std::string>())->createdAt,
            entries[0]["at"]);
}

// A restored file decides what `_audit` holds; the answer never repeats an account's secrets.
TEST_F(AuditLogTest, NoEntryAnswersASecretWhereverARestoredFilePutIt) {
  // Secrets sit at three depths: on the entry itself, inside "by", and in an object within a list
  // inside "before". Their neighbours userId and n must survive, so only the secret keys may be
  // cut out.
  const Json entry = {
      {"table", "bills"},
      {"recordId", "bill-1"},
      {"action", "delete"},
      {"passwordHash", "$2b$10$top"},
      {"by", {{"userId", "owner1"}, {"passwordHash", "$2b$10$by"}, {"pin", "1234"}}},
      {"before", {{"totalAmount", 5}, {"lines", Json::array({{{"password", "x"}, {"n", 1}}})}}}};
  store_->put("_audit", {"audit-x", entry, "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
  const Json entries = list();
  ASSERT_EQ(entries.size(), 1u);
  // The planted data has no "at", and the answer has none either although the record carries a
  // createdAt: the listed time comes from the entry's data.
  EXPECT_EQ(entries[0],
            (Json{{"id", "audit-x"},
                  {"table", "bills"},
                  {"recordId", "bill-1"},
                  {"action", "delete"},
                  {"by", {{"userId", "owner1"}}},
                  {"before", {{"totalAmount", 5}, {"lines", Json::array({{{"n", 1}}})}}}}));
  // The filtered list must drop the secrets as well.
  EXPECT_EQ(util::toJson(list("?table=bills")).find("$2b$"), std::string::npos);
}

TEST_F(AuditLogTest, EntriesOfOneMillisecondKeepTheirOrder) {
  // A step of 0 makes each reading the same millisecond, in place of the fixture's clock that
  // moves on by 1.
  util::ScopedFakeClock frozen(1'750'000'000'000, 0);
  for (const std::string id : {"bill-a", "bill-b", "bill-c"}) addBill(id);
  // The bills are deleted in an order that is neither that of their creation nor that of their
  // ids, so the listing a, c, b can only come from the order of the deletions.
  for (const std::string id : {"bill-b", "bill-c", "bill-a"}) {
    call("DELETE", "/api/data/bills?id=" + id, std::nullopt, owner_);
  }
  const Json entries = list();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["recordId"], "bill-a");
  EXPECT_EQ(entries[1]["recordId"], "bill-c");
  EXPECT_EQ(entries[2]["recordId"], "bill-b");
  EXPECT_EQ(entries[0]["at"], entries[2]["at"]);
}

TEST_F(AuditLogTest, ListKeepsTheNewest500AndFiltersByTable) {
  const auth::CurrentSession session = *auth::getCurrentSession(owner_);
  {
    // All 600 entries go through one write sequence and become visible with its commit. The block
    // ends the sequence before the log is read.
    store::WriteSequence sequence;
    // Each third entry, r-0 to r-597, belongs to expenses, which makes 200 of them and 400 for
    // bills.
    for (int i = 0; i < 600; ++i) {
      const std::string table = i % 3 == 0 ? "expenses" : "bills";
      writeAudit(sequence.store(), table, AuditAction::Delete,
                 {"r-" + std::to_string(i), Json{{"n", i}}, "t", "t"}, session);
    }
    sequence.commit();
  }
  const Json all = list();
  ASSERT_EQ(all.size(), 500u);
  EXPECT_EQ(all.front()["recordId"], "r-599");
  EXPECT_EQ(all.back()["recordId"], "r-100");

  const Json expenses = list("?table=expenses");
  // r-0 is not among the newest 500 of the whole log, so finding it here means that the filter is
  // applied before the limit.
  ASSERT_EQ(expenses.size(), 200u);
  EXPECT_EQ(expenses.front()["recordId"], "r-597");
  EXPECT_EQ(expenses.back()["recordId"], "r-0");
  for (const auto& entry : expenses) EXPECT_EQ(entry["table"], "expenses");
  // An empty table parameter counts as no filter, while a table without entries gives an empty
  // list.
  EXPECT_EQ(list("?table=").size(), 500u);
  EXPECT_TRUE(list("?table=customers").empty());
}

TEST_F(AuditLogTest, RestoreBringsADeletedBillBackOnce) {
  addBill("bill-1", {{"customerName", "Asha"}, {"totalAmount", 100}});
  // Read before the deletion, to compare the restored row with, bill number included.
  const Json stored = store_->get("bills", "bill-1")->data;
  call("DELETE", "/api/data/bills?id=bill-1", std::nullopt, owner_);
  const std::string entryId = list()[0]["id"];

  const auto restored = restore(entryId);
  ASSERT_EQ(restored.status, 200);
  Json row = {{"id", "bill-1"}};
  for (const auto& [key, value] : stored.items()) row[key] = value;
  EXPECT_EQ(restored.data, (Json{{"row", row}}));
  const auto record = *store_->get("bills", "bill-1");
  EXPECT_EQ(record.data, stored);
  EXPECT_EQ(record.data["billNumber"], "VL-2025-00001");
  const auto entry = *store_->get("_audit", entryId);
  // The clock moves on with each reading, so equal stamps mean that the restore reads it once and
  // uses that time for the bill, the mark and the entry's update. The bill's createdAt is
  // therefore the time of the restore, not that of its first creation.
  EXPECT_EQ(entry.data["restoredAt"], record.createdAt);
  EXPECT_EQ(entry.updatedAt, record.createdAt);
  EXPECT_NE(entry.createdAt, entry.updatedAt);

  // The bill exists again by now as well, so this message shows that the mark on the entry is
  // checked before a clash of ids.
  EXPECT_EQ(restore(entryId).data, errorBody("This record was already restored."));
  // The next bill does not reuse the restored number.
  addBill("bill-2");
  EXPECT_EQ(store_->get("bills", "bill-2")->data["billNumber"], "VL-2025-00002");
}

TEST_F(AuditLogTest, RestoreRefusals) {
  addBill("bill-1");
  call("PUT", "/api/data/bills", Json{{"id", "bill-1"}, {"totalAmount", 1}}, owner_);
  call("DELETE", "/api/data/bills?id=bill-1", std::nullopt, owner_);
  const Json entries = list();
  const std::string deleteEntry = entries[0]["id"];
  const std::string updateEntry = entries[1]["id"];

  EXPECT_EQ(restore(updateEntry).status, 400);
  EXPECT_EQ(restore(updateEntry).data, errorBody("Only a deleted record can be restored."));
  // An unknown id, an empty one and a number all answer as not found, and so does a request
  // without a body below.
  for (const Json& missing : {Json("audit-none"), Json(""), Json(7)}) {
    EXPECT_EQ(restore(missing).status, 404) << missing;
    EXPECT_EQ(restore(missing).data, errorBody("Not found."));
  }
  EXPECT_EQ(call("POST", "/api/audit/restore", std::nullopt, owner_).status, 404);

  // A new bill takes the id of the deleted one. The restore must neither overwrite it nor mark the
  // entry as restored.
  addBill("bill-1", {{"totalAmount", 5}});
  const auto again = restore(deleteEntry);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.data, errorBody("A record with the same id exists again."));
  EXPECT_EQ(store_->get("bills", "bill-1")->data["totalAmount"], 5);
  EXPECT_FALSE(store_->get("_audit", deleteEntry)->data.contains("restoredAt"));
}

// Entries can arrive with a restored backup, so their content is not trusted.
TEST_F(AuditLogTest, RestoreWritesOnlyBillsAndExpenses) {
  // Goes past writeAudit, so an entry can hold a table, an id or a saved record that the routes
  // would not log.
  const auto plant = [&](const std::string& id, const Json& entry) {
    store_->put("_audit", {id, entry, "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
  };
  // Restoring this one would create an active owner account.
  const Json account = {{"userId", "intruder"}, {"role", "owner"}, {"active", true}};
  plant("audit-users",
        {{"table", "users"}, {"recordId", "user-x"}, {"action", "delete"}, {"before", account}});
  plant("audit-perms", {{"table", "permissions"},
                        {"recordId", "singleton"},
                        {"action", "delete"},
                        {"before", Json::object()}});
  plant("audit-badid", {{"table", "bills"},
                        {"recordId", "../x y"},
                        {"action", "delete"},
                        {"before", Json::object()}});
  plant("audit-nobefore",
        {{"table", "expenses"}, {"recordId", "exp-1"}, {"action", "delete"}, {"before", "text"}});
  for (const std::string id : {"audit-users", "audit-perms"}) {
    const auto response = restore(id);
    EXPECT_EQ(response.status, 400) << id;
    EXPECT_EQ(response.data, errorBody("Only deleted bills and expenses can be restored."));
  }
  EXPECT_EQ(restore("audit-badid").data,
            errorBody("This entry's record id is not valid, so it cannot be restored."));
  EXPECT_EQ(restore("audit-badid").status, 400);
  EXPECT_EQ(restore("audit-nobefore").data,
            errorBody("This entry holds no saved record to restore."));
  EXPECT_FALSE(store_->get("users", "user-x"));
  EXPECT_FALSE(store_->get("permissions", "singleton"));
  EXPECT_TRUE(store_->all("bills").empty());
  EXPECT_TRUE(store_->all("expenses").empty());

  // The counterpart to the refusals: a planted entry with an allowed table, a valid id and an
  // object in "before" is restored, so planting alone is not what gets an entry refused.
  plant("audit-expense", {{"table", "expenses"},
                          {"recordId", "exp-1"},
                          {"action", "delete"},
                          {"before", {{"amount", 10}}}});
  EXPECT_EQ(restore("audit-expense").data, (Json{{"row", {{"id", "exp-1"}, {"amount", 10}}}}));
}

TEST_F(AuditLogTest, ARestoreWhoseEntryCannotBeMarkedRestoresNothing) {
  const auto refusing = std::make_shared<testing::RefusingStore>();
  // Both the helper's pointer and the global store change, and the owner signs in again because
  // the account was stored in the old one.
  store_ = refusing;
  store::setStore(store_);
  owner_ = signIn("owner");
  addBill("bill-1");
  call("DELETE", "/api/data/bills?id=bill-1", std::nullopt, owner_);
  const std::string entryId = list()[0]["id"];

  // Set only now, since the deletion above has to write its own entry into the same table.
  refusing->refusedTable = "_audit";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(restore(entryId).status, 500);
  ::testing::internal::GetCapturedStderr();
  // The bill's own table accepted writes, so its absence shows that the bill and the mark are
  // stored together or not at all.
  EXPECT_FALSE(store_->get("bills", "bill-1"));

  refusing->refusedTable.clear();
  // The same entry still restores, so the failed attempt left no mark on it.
  EXPECT_EQ(restore(entryId).status, 200);
}

TEST_F(AuditLogTest, OnlyTheOwnerReachesTheLog) {
  const Json ownerOnly = errorBody("Only the owner can see the activity log.");
  EXPECT_EQ(call("GET", "/api/audit/restore", std::nullopt, owner_).data,
            errorBody("Method not allowed."));
  EXPECT_EQ(call("POST", "/api/audit", Json::object(), owner_).data,
            errorBody("Method not allowed."));
  EXPECT_EQ(call("GET", "/api/audit/other", std::nullopt, owner_).status, 405);
  // For these roles POST to /api/audit answers 403, while the owner got 405 above: the role is
  // checked before the method. The owner's calls come first because signIn, by its own comment,
  // ends any other session.
  for (const std::string role : {"manager", "staff", "receptionist"}) {
    const std::string token = signIn(role);
    EXPECT_EQ(call("GET", "/api/audit", std::nullopt, token).data, ownerOnly) << role;
    EXPECT_EQ(call("POST", "/api/audit/restore", Json{{"id", "x"}}, token).status, 403) << role;
    EXPECT_EQ(call("POST", "/api/audit", Json::object(), token).status, 403) << role;
  }
  EXPECT_EQ(call("GET", "/api/audit", std::nullopt, "").data, errorBody("Not logged in."));
  EXPECT_EQ(call("POST", "/api/audit/restore", Json{{"id", "x"}}, "").status, 401);
}

}  // namespace
}  // namespace velmora::backend
