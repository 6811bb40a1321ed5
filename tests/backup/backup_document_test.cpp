/*
 * Tests how a backup document is built from the store, how a document is checked before use, and
 * how the backup file is named and turned into base64. The building tests fill a fresh memory
 * store and compare the result, with a fake clock where the time shows. The checking tests start
 * from validDocument, spoil it in one or more places and compare the message, which also pins the
 * order of the checks.
 */
#include "core/backup/backup_document.hpp"

#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "core/backup/backup_file.hpp"
#include "core/files/file_write_scope.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

using testing::MemoryStoreTest;
using testing::record;

constexpr std::int64_t kJan31Noon = 1738324800000;  // 2025-01-31T12:00:00Z

class BuildDocumentTest : public MemoryStoreTest {};

TEST_F(BuildDocumentTest, CollectsEveryTableInStoreOrderWithoutDeviceLocalMeta) {
  // Each row gets "u" as its update time. The times are mere markers here, expected to come out
  // unchanged.
  const auto put = [&](const char* table, const char* id, Json data, const char* created) {
    store().put(table, record(id, std::move(data), created, "u"));
  };
  // bill-2 is stored before bill-1 but expected after it, so the rows do not follow the order of
  // insertion.
  put("settings", "singleton", {{"salonName", "Hair & Co."}}, "c");
  put("bills", "bill-2", {{"total", 2}}, "c2");
  put("bills", "bill-1", {{"total", 1.5}}, "c1");
  put("_meta", "backup-settings", {{"password", "secret"}}, "c");
  put("_meta", "bill-counter-2025", {{"next", 3}}, "c");
  put("_meta", "drive-token", {{"refreshToken", "t"}}, "c");

  // Has to be in place before the document is built, because createdAt is taken from the clock.
  util::ScopedFakeClock clock(kJan31Noon);
  // Comparing text rather than parsed values also fixes the order of the keys. Three _meta rows
  // went in and one is expected: backup-settings and drive-token stay out, and the count of 1
  // covers only what is written.
  EXPECT_EQ(
      util::toJson(buildBackupDocument()),
      R"({"format":"velmora-backup","version":1,"createdAt":"2025-01-31T12:00:00.000Z",)"
      R"("salonName":"Hair & Co.","counts":{"settings":1,"bills":2,"_meta":1},"tables":{)"
      R"("settings":[{"id":"singleton","data":{"salonName":"Hair & Co."},"createdAt":"c","updatedAt":"u"}],)"
      R"("bills":[{"id":"bill-1","data":{"total":1.5},"createdAt":"c1","updatedAt":"u"},)"
      R"({"id":"bill-2","data":{"total":2},"createdAt":"c2","updatedAt":"u"}],)"
      R"("_meta":[{"id":"bill-counter-2025","data":{"next":3},"createdAt":"c","updatedAt":"u"}]}})");
}

// When no _meta row is left, the table still appears, as an empty list with a count of 0, instead
// of being dropped.
TEST_F(BuildDocumentTest, MetaWithOnlyDeviceRecordsIsAnEmptyList) {
  store().put("_meta", record("backup-settings", {{"password", "secret"}}));
  store().put("_meta", record("drive-token", {{"accessToken", "a"}}));
  const BackupDocument doc = buildBackupDocument();
  EXPECT_EQ(doc["tables"]["_meta"], Json::array());
  EXPECT_EQ(doc["counts"]["_meta"], 0);
  // Searches the whole text, so the password would be noticed wherever it turned up.
  EXPECT_EQ(util::toJson(doc).find("secret"), std::string::npos);
}

// Only the record with the id "singleton" is looked at. An empty name stays an empty text, while a
// missing record or field gives null.
TEST_F(BuildDocumentTest, SalonNameIsTheStoredFieldOrNull) {
  struct Case {
    const char* name;
    std::optional<store::StoredRecord> settings;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"no settings", std::nullopt, nullptr},
      {"no field", record("singleton", {{"phone", "1"}}), nullptr},
      {"null field", record("singleton", {{"salonName", nullptr}}), nullptr},
      {"empty text", record("singleton", {{"salonName", ""}}), ""},
      {"not the singleton", record("other", {{"salonName", "X"}}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the settings row of one case would still be there for the next.
    store().clearAll();
    if (c.settings) store().put("settings", *c.settings);
    EXPECT_EQ(buildBackupDocument()["salonName"], c.expected);
  }
}

// Both things are wrong here, the store is missing and the password has 5 characters, so the type
// of the exception tells which one was met first.
TEST_F(BuildDocumentTest, StoreIsReadBeforeThePasswordIsLookedAt) {
  store::setStore(nullptr);
  EXPECT_THROW(buildBackupFile("short"), store::StoreError);
}

// Valid unless a case changes it: one owner, two bills.
Json validDocument() {
  return Json::parse(R"({"format":"velmora-backup","version":1,"counts":{"users":1,"bills":2},
    "tables":{"users":[{"id":"u1","data":{"role":"owner"}}],
              "bills":[{"id":"b1","data":{}},{"id":"b2","data":{}}]}})");
}

TEST(ValidateBackupDocument, ChecksInOrderWithTheirMessages) {
  const std::string notBackup = "This is not a Velmora backup file.";
  const std::string newer =
      "This backup was made by a newer version of the app. Update the app first.";
  const std::string damaged = "The backup file is damaged.";
  const std::string incomplete = "The backup file is incomplete.";
  const std::string noOwner =
      "The backup has no owner account, so nobody could sign in after restoring it.";
  // Stands for a document that is accepted. It is compared when nothing was thrown, so a case that
  // expects a message fails there.
  const std::string passes;

  struct Case {
    std::string pointer;  // member to set, as a JSON pointer; "" replaces the whole document
    Json value;
    std::string expected;
  };
  // A marker, not a value: a case holding it erases the member. It is recognised by equality, so
  // no case can set a member to this very object.
  const auto remove = Json::object({{"$remove", true}});
  // A version given as text is read as a number with blanks trimmed: "0x10" is 16 and newer than
  // 1, while "0b12" is no number and passes, as do lists and true. Table names may have 40
  // characters but not 41. A count must equal the length of its list, here 2 for bills, but a
  // missing count, or one for an absent table, is ignored. A list in place of tables is not
  // refused as such: an empty one fails only for want of an owner.
  const std::vector<Case> cases = {
      {"", Json::array(), notBackup},
      {"", "velmora-backup", notBackup},
      {"/format", "Velmora-backup", notBackup},
      {"/format", remove, notBackup},
      {"/tables", remove, notBackup},
      {"/tables", nullptr, notBackup},
      {"/tables", "users", notBackup},
      {"/version", 2, newer},
      {"/version", 1.5, newer},
      {"/version", "2", newer},
      {"/version", " 3e0\n", newer},
      {"/version", "0x10", newer},
      {"/version", "Infinity", newer},
      {"/version", "0b10", newer},
      {"/version", "0O7", newer},
      {"/version", "0b12", passes},
      {"/version", "+0x10", passes},
      {"/version", "two", passes},
      {"/version", remove, passes},
      {"/version", 0, passes},
      {"/version", -4, passes},
      {"/version", true, passes},
      {"/version", Json::array({2}), passes},
      {"/tables/Bills", Json::array(), damaged},
      {"/tables/bills2", Json::array(), damaged},
      {"/tables/" + std::string(41, 'a'), Json::array(), damaged},
      {"/tables/" + std::string(40, '_'), Json::array(), passes},
      {"/tables/bills", Json::object(), damaged},
      {"/tables/bills/0", "b1", damaged},
      {"/tables/bills/0/id", 1, damaged},
      {"/tables/bills/0/id", "", passes},
      {"/tables/bills/0/data", nullptr, damaged},
      {"/tables/bills/0/data", remove, damaged},
      {"/tables/bills/0/data", "x", damaged},
      {"/tables/bills/0/data", Json::array(), passes},
      {"/counts/bills", 3, incomplete},
      {"/counts/bills", 1, incomplete},
      {"/counts/bills", nullptr, incomplete},
      {"/counts/bills", "2", incomplete},
      {"/counts/bills", 2.0, passes},
      {"/counts/bills", remove, passes},
      {"/counts", remove, passes},
      {"/counts", "junk", passes},
      {"/counts/staff", 7, passes},
      {"/tables/users", remove, noOwner},
      {"/tables/users/0/data/role", "Owner", noOwner},
      {"/tables/users/0/data/role", remove, noOwner},
      {"/tables/users/0/data/active", false, passes},
      {"/tables", Json::array(), noOwner},
      {"/tables", Json::array({Json::array()}), damaged},
  };
  for (const Case& c : cases) {
    Json doc = validDocument();
    const Json::json_pointer at(c.pointer);
    if (c.value == remove) {
      // Erasing goes through the parent: "/tables/users" removes "users" from "tables". The whole
      // document has no parent or last key, so a case that removes needs a non-empty pointer.
      doc[at.parent_pointer()].erase(at.back());
    } else if (c.pointer.empty()) {
      doc = c.value;
    } else {
      // Creates the member if it is missing, which is how cases such as "/tables/Bills" add a
      // table.
      doc[at] = c.value;
    }
    SCOPED_TRACE(c.pointer + " = " + util::toJson(c.value));
    try {
      validateBackupDocument(doc);
      EXPECT_EQ(passes, c.expected);
    } catch (const BackupError& error) {
      EXPECT_EQ(error.what(), c.expected);
    }
  }
}

TEST(ValidateBackupDocument, FirstFailingTableDecidesAndOwnerComesLast) {
  Json doc = validDocument();
  // One row replaces one row, so the count of users still matches and the missing owner is the
  // only fault in this table. It comes first in the document, yet the damaged bill decides.
  doc["tables"]["users"] = Json::array({{{"id", "u"}, {"data", {{"role", "manager"}}}}});
  doc["tables"]["bills"][1]["data"] = nullptr;
  try {
    validateBackupDocument(doc);
    ADD_FAILURE() << "accepted";
  } catch (const BackupError& e) {
    EXPECT_STREQ(e.what(), "The backup file is damaged.");
  }

  // counts of the first table is off, the second table is damaged: tables go one at a time.
  Json countsFirst = validDocument();
  countsFirst["counts"]["users"] = 5;
  countsFirst["tables"]["bills"][0] = 7;
  try {
    validateBackupDocument(countsFirst);
    ADD_FAILURE() << "accepted";
  } catch (const BackupError& e) {
    EXPECT_STREQ(e.what(), "The backup file is incomplete.");
  }
}

// The name is lowercased first, then each run of characters other than a-z and 0-9 becomes one
// hyphen, with none left at the ends; if nothing remains, "salon" is used. The order shows in the
// Kelvin sign, which lowercases to a plain k, and in the dotted capital I, which lowercases to i
// plus a combining dot that turns into a hyphen.
TEST(BackupFileName, FollowsTheSalonNameAndUtcDay) {
  struct Case {
    std::optional<std::string> salon;
    std::int64_t ms;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Hair & Co.", kJan31Noon, "hair-co-2025-01-31.vlbackup"},
      {"Caf\u00e9 Rose", kJan31Noon, "caf-rose-2025-01-31.vlbackup"},
      {"  Glow -- Studio 24 ", kJan31Noon, "glow-studio-24-2025-01-31.vlbackup"},
      {std::nullopt, kJan31Noon, "salon-2025-01-31.vlbackup"},
      {"", kJan31Noon, "salon-2025-01-31.vlbackup"},
      {"&&!!", kJan31Noon, "salon-2025-01-31.vlbackup"},
      {"\u212Aelvin", kJan31Noon, "kelvin-2025-01-31.vlbackup"},
      {"\u0130stanbul", kJan31Noon, "i-stanbul-2025-01-31.vlbackup"},
      // 03:00 on 1 February in India is still 31 January in UTC.
      {"Glow", 1738359000000, "glow-2025-01-31.vlbackup"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backupFileName(c.salon, c.ms), c.expected) << c.salon.value_or("(null)");
    // The only name a granted backup folder takes from the program.
    EXPECT_TRUE(files::isDayBackupName(backupFileName(c.salon, c.ms))) << c.expected;
  }
}

TEST(BytesToBase64, IsStandardPaddedBase64) {
  // The first three bytes encode to "+/9m", which has both characters that the URL-safe alphabet
  // replaces; the fourth byte is left over and forces two padding signs.
  const std::vector<std::uint8_t> bytes{0xfb, 0xff, 'f', 'o'};
  EXPECT_EQ(bytesToBase64(bytes), "+/9mbw==");
  EXPECT_EQ(bytesToBase64({}), "");
}

}  // namespace
}  // namespace velmora::backup
