// The behaviour every RecordStore shares, and the write lock over it, run against both stores.
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/store/memory_store.hpp"
#include "core/store/record_store.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/table_changes.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// One of the two types the suite is run with. Both offer the same open(folder), and this one has
// no use for the folder.
struct MemoryKind {
  static std::shared_ptr<RecordStore> open(const std::filesystem::path&) {
    return std::make_shared<MemoryStore>();
  }
};

// openSqliteStore reports a failure through openError and does not throw. Turning it into an
// exception makes SetUp fail, so that no test runs against a store that never opened.
struct SqliteKind {
  static std::shared_ptr<RecordStore> open(const std::filesystem::path& folder) {
    auto store = openSqliteStore(folder);
    if (store->openError()) throw StoreError(*store->openError());
    return store;
  }
};

constexpr const char* kMorning = "2024-03-01T09:00:00.000Z";
constexpr const char* kNoon = "2024-03-01T12:00:00.000Z";

// Puts the same stamp in both time fields. Tests that need them to differ write the four fields
// out themselves.
StoredRecord record(std::string id, Json data, const char* createdAt = kMorning) {
  return {std::move(id), std::move(data), createdAt, createdAt};
}

// Keeps the order of the records, so that a test can check sorting and content in one comparison.
std::vector<std::string> idsOf(const std::vector<StoredRecord>& records) {
  std::vector<std::string> ids;
  ids.reserve(records.size());
  for (const auto& r : records) ids.push_back(r.id);
  return ids;
}

// The same store is reached in two ways: directly through store(), and through getStore and
// withWriteLock, which use the one set by setStore. TearDown drops that shared reference. Since
// store_ is declared after folder_ it is destroyed first, so the store is let go before its
// folder.
template <class Kind>
class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = Kind::open(folder_.path());
    setStore(store_);
  }
  void TearDown() override { setStore(nullptr); }

  RecordStore& store() { return *store_; }

 private:
  testing::TempFolder folder_;
  std::shared_ptr<RecordStore> store_;
};

using StoreKinds = ::testing::Types<MemoryKind, SqliteKind>;
// Each TYPED_TEST below is run once per kind, with a new store and folder every time. The tests
// write this-> because the fixture is a template, whose members are not found by their bare names.
TYPED_TEST_SUITE(RecordStoreTest, StoreKinds);

TYPED_TEST(RecordStoreTest, ListsByCreatedAtThenIdInUtf16Order) {
  // U+FF61 sorts before U+1F600 in UTF-8 bytes but after it in UTF-16 code units.
  const std::string halfwidth = "\uFF61";
  // In UTF-16 this is the pair D83D DE00, and D83D is below FF61, so the emoji must come first.
  // Its UTF-8 form starts with F0, above the EF of the other, so plain byte order would turn them
  // round.
  const std::string emoji = "\U0001F600";
  for (const auto& id : {std::string("a-9"), halfwidth, std::string("a-10"), emoji}) {
    this->store().put("t", record(id, Json::object()));
  }
  // One millisecond earlier than the rest, it comes first although its id is the greatest; a-1 at
  // noon comes last although its id is the smallest. The time decides, and the id only breaks
  // ties.
  this->store().put("t", record("z-early", Json::object(), "2024-03-01T08:59:59.999Z"));
  this->store().put("t", record("a-1", Json::object(), kNoon));

  // Ids compare as text, not as numbers: a-10 comes before a-9 because "1" is below "9".
  EXPECT_THAT(idsOf(this->store().all("t")),
              ElementsAre("z-early", "a-10", "a-9", emoji, halfwidth, "a-1"));
}

TYPED_TEST(RecordStoreTest, MissingRecordsAreNoError) {
  this->store().put("t", record("kept", {{"a", 1}}));
  EXPECT_FALSE(this->store().get("t", "missing").has_value());
  // A table that was never written reads like an empty one, for get as well as for all.
  EXPECT_FALSE(this->store().get("other", "kept").has_value());
  EXPECT_NO_THROW(this->store().remove("t", "missing"));
  EXPECT_THAT(this->store().all("empty"), IsEmpty());
  EXPECT_THAT(idsOf(this->store().all("t")), ElementsAre("kept"));
}

TYPED_TEST(RecordStoreTest, PutReplacesTheRecordWholeAndKeepsDataAsWritten) {
  this->store().put("t", record("r", {{"a", 1}, {"b", 2}}));
  // Holds what a round trip could lose: text outside ASCII, a fraction, a negative number, true,
  // null, an empty list and an empty object, with members out of alphabetical order.
  const Json data = {{"z", "\u20B9 500 \U0001F487"},
                     {"a", {1.5, -2, true, nullptr}},
                     {"nested", {{"y", Json::array()}, {"x", Json::object()}}}};
  this->store().put("t", {"r", data, kMorning, kNoon});

  const auto stored = this->store().get("t", "r");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, (StoredRecord{"r", data, kMorning, kNoon}));
  // A store that sorted the members would answer "a" here.
  EXPECT_EQ(stored->data.begin().key(), "z");  // member order survives
  // The first version's "b" is gone: put replaces the data and does not merge it.
  EXPECT_FALSE(stored->data.contains("b"));
}

TYPED_TEST(RecordStoreTest, RecordsGoInAndOutAsCopies) {
  StoredRecord original = record("r", {{"name", "Asha"}});
  this->store().put("t", original);
  original.data["name"] = "changed after put";

  auto answered = this->store().get("t", "r");
  ASSERT_TRUE(answered.has_value());
  answered->data["name"] = "changed after get";
  auto listed = this->store().all("t");
  listed.front().data["name"] = "changed after all";

  // One read checks all three changes, since a record shared through put, get or all would show a
  // changed name here.
  EXPECT_EQ(this->store().get("t", "r").value().data, Json({{"name", "Asha"}}));
}

TYPED_TEST(RecordStoreTest, TablesNameOnlyTablesWithRecords) {
  this->store().put("bills", record("b1", Json::object()));
  this->store().put("staff", record("s1", Json::object()));
  this->store().put("staff", record("s2", Json::object()));
  EXPECT_THAT(this->store().tables(), UnorderedElementsAre("bills", "staff"));

  // b1 was the only bill, so the table's name goes with it; staff still has records and stays.
  this->store().remove("bills", "b1");
  EXPECT_THAT(this->store().tables(), ElementsAre("staff"));

  this->store().clearAll();
  EXPECT_THAT(this->store().tables(), IsEmpty());
  EXPECT_THAT(this->store().all("staff"), IsEmpty());
  EXPECT_THAT(this->store().all("bills"), IsEmpty());
}

TYPED_TEST(RecordStoreTest, ATableVersionMovesWithEachWriteOfThatTableOnly) {
  auto& store = this->store();
  std::set<std::string> seen = {store.tableVersion("bills")};
  // Inserts the current version and is true only if it was never seen before. That asks more than
  // a difference from the last one: a version must not come back.
  const auto moved = [&] { return seen.insert(store.tableVersion("bills")).second; };

  store.put("bills", record("b1", {{"a", 1}}));
  EXPECT_TRUE(moved()) << "create";
  store.put("bills", record("b1", {{"a", 2}}));
  EXPECT_TRUE(moved()) << "replace";
  // Everything up to the comparison must leave the version of bills alone, including the removal
  // of an id that is not there.
  const auto before = store.tableVersion("bills");
  store.put("customers", record("c1", Json::object()));
  store.remove("bills", "missing");
  (void)store.all("bills");
  EXPECT_EQ(store.tableVersion("bills"), before) << "other tables, reads and no-op deletes";
  store.remove("bills", "b1");
  EXPECT_TRUE(moved()) << "delete";
  store.put("bills", record("b2", Json::object()));
  EXPECT_TRUE(moved());
  store.clearAll();
  EXPECT_TRUE(moved()) << "clearAll";
  // The empty table never shows a version it had before, when it held rows.
  store.put("bills", record("b1", {{"a", 1}}));
  // The same id and data as in the very first put, yet under a new version: it follows the writes
  // and not the content, so a reader holding an old version is not misled.
  EXPECT_TRUE(moved());
}

TYPED_TEST(RecordStoreTest, HighestRunningNumberReadsTheYearsTextNumbersOnly) {
  // A number counts when the text is any prefix without a further dash, even an empty one, then
  // "-2025-" and one to nine digits up to the end. "-2025-00050" gives 50, while "2025-00077"
  // lacks the dash before the year. Whatever does not fit gives 0, the same answer as for no
  // number at all.
  const std::vector<std::pair<Json, std::int64_t>> cases = {
      {"VL-2025-00042", 42},
      {"AB-2025-7", 7},
      {"-2025-00050", 50},
      {"\u20B9\U0001F487-2025-00061", 61},
      {"VL-2025-999999999", 999'999'999},
      {"VL-2025-1234567890", 0},  // ten digits
      {"VL-2025-", 0},
      {"2025-00077", 0},
      {"VL-02025-00078", 0},
      {"VL-2025--00079", 0},
      {"VL-2025-00080x", 0},
      {"VL-2024-00081", 0},
      {"VL 2025 00082", 0},
      {2025, 0},
      {nullptr, 0},
  };
  for (const auto& [number, expected] : cases) {
    this->store().clearAll();
    this->store().put("bills", record("b", {{"billNumber", number}}));
    // A number inside a list of items and one in another table must not count. If they did, the
    // first case would answer 9999 or 8888 instead of 42.
    this->store().put("bills", record("nested", {{"items", {{{"billNumber", "VL-2025-09999"}}}}}));
    this->store().put("other", record("o", {{"billNumber", "VL-2025-08888"}}));
    EXPECT_EQ(this->store().highestRunningNumber("bills", "billNumber", "2025"), expected)
        << number.dump();
  }
  // 90 is written before 89 and under another prefix, so the answer must be the highest number of
  // the year, not the latest written or that of a single prefix.
  this->store().put("bills", record("c", {{"billNumber", "XY-2025-00090"}}));
  this->store().put("bills", record("d", {{"billNumber", "VL-2025-00089"}}));
  EXPECT_EQ(this->store().highestRunningNumber("bills", "billNumber", "2025"), 90);
}

// The SQLite store looks an appointment's date and time up through an index; both stores must
// find the same records: the data's own members holding exactly those texts, nothing else.
TYPED_TEST(RecordStoreTest, RecordsWithTextsHoldExactlyThoseTexts) {
  struct Case {
    const char* why;
    Json date;
    bool found;
  };
  const Case cases[] = {
      {"the same text", "2025-06-12", true},
      {"another day", "2025-06-13", false},
      {"a blank after it", "2025-06-12 ", false},
      {"a full-width digit", "\uFF12025-06-12", false},
      {"a number", 20250612, false},
      {"a list of that text", Json::array({"2025-06-12"}), false},
      {"null", nullptr, false},
  };
  // A record has to match both pairs. In the cases below the time always fits, so the date alone
  // decides.
  const FieldText slot[] = {{"date", "2025-06-12"}, {"time", "10:30 AM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    this->store().clearAll();
    this->store().put("appointments", record("a", {{"date", c.date}, {"time", "10:30 AM"}}));
    EXPECT_EQ(this->store().recordsWithTexts("appointments", slot).size(), c.found ? 1U : 0U);
  }

  // A list written as the very text asked for is still no text.
  const std::string listText = R"(["x"])";
  // The stored date is the list ["x"], whose JSON text equals the text asked for. SQLite's JSON
  // functions give a list back as that text, so comparing texts without looking at the type would
  // find the record.
  const FieldText listSlot[] = {{"date", listText}, {"time", "10:30 AM"}};
  this->store().put("appointments", record("l", {{"date", {"x"}}, {"time", "10:30 AM"}}));
  EXPECT_THAT(this->store().recordsWithTexts("appointments", listSlot), IsEmpty());

  this->store().clearAll();
  const Json held = {{"date", "2025-06-12"}, {"time", "10:30 AM"}, {"stylist", "Asha"}};
  this->store().put("appointments", record("b", held, kNoon));
  // Written after b but listed before it: with equal times the id decides, while c comes first
  // with its morning stamp.
  this->store().put("appointments", record("a", held, kNoon));
  this->store().put("appointments", record("c", held));
  this->store().put("appointments",
                    record("other time", {{"date", "2025-06-12"}, {"time", "11:00 AM"}}));
  // Has the right members one level down, where they must not be found; the next record has them
  // in the wrong table.
  this->store().put("appointments", record("nested", {{"slot", held}}));
  this->store().put("other", record("elsewhere", held));
  EXPECT_THAT(idsOf(this->store().recordsWithTexts("appointments", slot)),
              ElementsAre("c", "a", "b"));
  this->store().remove("appointments", "a");
  // After a removal the lookup must no longer answer the removed record, through an index or
  // without one.
  EXPECT_THAT(idsOf(this->store().recordsWithTexts("appointments", slot)), ElementsAre("c", "b"));
  // Fields no index covers are read the long way, with the same answer.
  const FieldText byStylist[] = {{"stylist", "Asha"}};
  EXPECT_THAT(idsOf(this->store().recordsWithTexts("other", byStylist)), ElementsAre("elsewhere"));
}

TYPED_TEST(RecordStoreTest, AllTextsAreTheRecordsAsWrittenInRecordOrder) {
  const std::string emoji = "\U0001F600";
  // The two members are out of alphabetical order and one value holds a quote, so both the order
  // and the escaping must come through. This id and the emoji share a time, which puts the UTF-16
  // order to use again.
  this->store().put("t", record("\uFF61", {{"b", 1.5}, {"a", "x\"y"}}));
  this->store().put("t", record(emoji, Json::object()));
  this->store().put("t", record("a", {{"n", {1, nullptr}}}, kNoon));
  const auto texts = this->store().allTexts("t");
  const auto records = this->store().all("t");
  // An ASSERT, because the loop below uses one index for both lists.
  ASSERT_EQ(texts.size(), records.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].id, records[i].id);
    EXPECT_EQ(texts[i].createdAt, records[i].createdAt);
    EXPECT_EQ(texts[i].data, util::toJson(records[i].data));
  }
}

// A table as a page holds it: the rows it read, in their order.
using HeldRows = std::vector<RecordText>;

// Gives the rows and, through `version`, the version they belong to. Both come from the same call,
// so no write can fall between reading the rows and asking for the version.
HeldRows readWhole(RecordStore& store, std::string_view table, std::string& version) {
  HeldRows rows;
  version = store.eachTextAtVersion(
      table,
      [&](const RecordTextView& row) {
        // The view's pieces are copied into strings of their own, as the rows are kept long after
        // the callback returns.
        rows.push_back(
            {std::string(row.id), std::string(row.createdAt), std::string(row.data), {}});
      },
      [&] { rows.clear(); });
  return rows;
}

// The page's merge: drop the removed ids, replace in place the changed rows still held, append
// the others in answer order.
HeldRows merged(HeldRows held, const TableChanges& changes) {
  const std::set<std::string> removed(changes.removed.begin(), changes.removed.end());
  // Removals go before changes. An id that was removed and made again is in both lists: it first
  // loses its old place and is then appended at the end, where its later createdAt belongs.
  std::erase_if(held, [&](const RecordText& row) { return removed.contains(row.id); });
  for (const auto& row : changes.changed) {
    const auto it = std::find_if(held.begin(), held.end(),
                                 [&](const RecordText& kept) { return kept.id == row.id; });
    // Replacing in place is right only while the row's createdAt stays the same, and appending
    // only for rows later than all those held. For other changes the store has to answer that the
    // table must be read whole.
    if (it != held.end()) {
      *it = row;
    } else {
      held.push_back(row);
    }
  }
  return held;
}

std::string describe(const HeldRows& rows) {
  std::string out;
  for (const auto& row : rows) out += row.id + "@" + row.createdAt + "=" + row.data + " ";
  return out;
}

// Turns minutes since midnight into a stamp: 75 gives 01:15. The zeros keep every stamp equally
// long, so text order is time order. It holds within one day; the test below starts at minute 60
// and adds at most 312, well short of 1440.
std::string stampAt(int minute) {
  return "2024-03-01T" + std::string(minute < 600 ? "0" : "") + std::to_string(minute / 60) + ":" +
         (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60) + ":00.000Z";
}

// Random writes of every kind; after each, the table as a page would read it. Then every version
// seen either reads whole or, merged, gives exactly the table as it is now.
TYPED_TEST(RecordStoreTest, ChangesSinceAnyVersionMergeIntoTheWholeTable) {
  auto& store = this->store();
  // A fixed seed gives the same writes on every run, so a failure can be repeated.
  std::mt19937 random(20240301);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // The latest minute handed out so far. Counting it up first gives a new row a time later than
  // every row before it.
  int clock = 60;
  int nextId = 0;
  // The ids now in the store. It has to be kept in step with each put and remove, since the steps
  // below pick from it and read the record without checking that it exists.
  std::vector<std::string> live;
  std::vector<std::pair<std::string, HeldRows>> seen;
  const auto look = [&] {
    std::string version;
    HeldRows rows = readWhole(store, "t", version);
    seen.emplace_back(std::move(version), std::move(rows));
  };
  const auto make = [&](std::string id, int at) {
    store.put("t", {id, {{"n", pick(1000)}}, stampAt(at), stampAt(at)});
    live.push_back(std::move(id));
  };
  // The empty table's version is among those tried later.
  look();
  for (int step = 0; step < 300; ++step) {
    // With no rows left only a new one can be made. Otherwise, out of 40, 16 draws add a row, 12
    // change one in place, 5 remove, 4 remove and make again, 1 adds an old row and 2 move one.
    const int kind = live.empty() ? 0 : pick(40);
    if (kind <= 15) {  // a new row, later than all
      make("r" + std::to_string(nextId++), ++clock);
    } else if (kind <= 27) {  // a change that keeps its place
      const auto stored = store.get("t", live[pick(static_cast<int>(live.size()))]).value();
      store.put("t",
                {stored.id, {{"n", pick(1000)}, {"v", step}}, stored.createdAt, stampAt(clock)});
    } else if (kind <= 32) {  // a removal
      const auto at = live.begin() + pick(static_cast<int>(live.size()));
      store.remove("t", *at);
      live.erase(at);
    } else if (kind <= 36) {  // removed, then made again later
      const std::string id = live[pick(static_cast<int>(live.size()))];
      store.remove("t", id);
      std::erase(live, id);
      make(id, ++clock);
    } else if (kind == 37) {  // a new row with an older createdAt
      // Earlier than the current minute, so the row can belong among those a page already holds,
      // where appending it would be wrong.
      make("old" + std::to_string(nextId++), pick(clock));
    } else {  // a change that moves the row's createdAt
      const auto stored = store.get("t", live[pick(static_cast<int>(live.size()))]).value();
      // The new time may fall before or up to four minutes after the latest one, so the row can
      // move either way.
      store.put("t", {stored.id, stored.data, stampAt(pick(clock + 5)), stampAt(clock)});
    }
    // Now and then a few writes in one sequence, seen only as a whole.
    if (step % 25 == 0) {
      // The new row is made first, so there is always one to remove. Nothing looks at the table
      // between the two writes, so no seen version lies halfway.
      withWriteLock([&] {
        make("batch" + std::to_string(nextId++), ++clock);
        store.remove("t", live.front());
        live.erase(live.begin());
      });
    }
    look();
  }

  std::string now;
  const HeldRows whole = readWhole(store, "t", now);
  int answered = 0;
  for (const auto& [version, held] : seen) {
    const auto changes = store.changesSince("t", version);
    // No answer is allowed here: the page would then read the whole table.
    if (!changes) continue;
    ++answered;
    EXPECT_EQ(changes->version, now) << version;
    const HeldRows result = merged(held, *changes);
    EXPECT_TRUE(result == whole) << "since " << version << "\n got  " << describe(result)
                                 << "\n want " << describe(whole);
  }
  // Most writes append late rows: most versions are answered as changes.
  EXPECT_GT(answered, 10);
  // Together the two bounds keep the loop honest. A store that never answered would pass it
  // untested, and one that always answered would be claiming that even moved rows can be merged.
  // There are 301 versions seen, one before the writes and one after each step.
  EXPECT_LT(answered, static_cast<int>(seen.size()));
}

TYPED_TEST(RecordStoreTest, ChangesSinceTellWhatAPageNeedsAndNoMore) {
  auto& store = this->store();
  store.put("t", record("a", {{"n", 1}}, "2024-03-01T09:00:00.000Z"));
  store.put("t", record("b", {{"n", 1}}, "2024-03-01T09:01:00.000Z"));
  store.put("other", record("x", Json::object()));
  const std::string v1 = store.tableVersion("t");

  // Asking with the current version gives an empty answer, which differs from no answer: the page
  // is up to date and need not read again.
  const auto same = store.changesSince("t", v1);
  ASSERT_TRUE(same.has_value());
  EXPECT_THAT(same->changed, IsEmpty());
  EXPECT_THAT(same->removed, IsEmpty());
  EXPECT_EQ(same->version, v1);

  // Keeps its createdAt and changes only the last stamp, so a page can replace it in place; c is
  // later than both held rows and can be appended.
  store.put("t", {"a", {{"n", 2}}, "2024-03-01T09:00:00.000Z", kNoon});
  store.put("t", record("c", {{"n", 1}}, "2024-03-01T09:02:00.000Z"));
  store.remove("t", "b");
  // A write to another table must not appear in the answer for this one.
  store.put("other", record("y", Json::object()));
  const auto changes = store.changesSince("t", v1);
  ASSERT_TRUE(changes.has_value());
  ASSERT_EQ(changes->changed.size(), 2u);
  EXPECT_EQ(changes->changed[0].id, "a");
  EXPECT_EQ(changes->changed[0].data, R"({"n":2})");
  EXPECT_EQ(changes->changed[1].id, "c");
  EXPECT_THAT(changes->removed, ElementsAre("b"));
  EXPECT_EQ(changes->version, store.tableVersion("t"));
  // A table without a single write has a version too, and it can be asked about.
  EXPECT_TRUE(store.changesSince("never-written", store.tableVersion("never-written")));
}

TYPED_TEST(RecordStoreTest, VersionsThatCannotBeToldAsChangesReadWhole) {
  auto& store = this->store();
  store.put("t", record("a", Json::object()));
  const std::string version = store.tableVersion("t");
  // A version is an identity, a dash and a counter. The cut is at the last dash, so the identity
  // may hold dashes itself.
  const std::string identity = version.substr(0, version.rfind('-'));
  const std::string counter = version.substr(version.rfind('-') + 1);
  ASSERT_EQ(versionCounter(version, identity), std::stoll(counter));
  // Each text breaks one rule: no counter, a letter, a leading zero, a sign, a blank at the end, a
  // count not reached yet, one too large for 64 bits, or another identity. None may be taken for a
  // near match, because a wrong guess would leave a page with missing rows.
  for (const std::string& since :
       {std::string(), std::string("garbage"), identity, identity + "-", identity + "-x1",
        identity + "-0" + counter, identity + "--1", identity + "-" + counter + " ",
        identity + "-" + std::to_string(std::stoll(counter) + 1),  // still to come
        identity + "-99999999999999999999", "0123456789abcdef-" + counter, "other" + version}) {
    EXPECT_FALSE(store.changesSince("t", since).has_value()) << since;
  }
}

TYPED_TEST(RecordStoreTest, ClearingOrForgettingMakesEveryEarlierVersionReadWhole) {
  auto& store = this->store();
  store.put("t", record("a", Json::object()));
  const std::string beforeClear = store.tableVersion("t");
  store.clearAll();
  // The table holds the same record as before the clear, yet the earlier version is refused: what
  // a clear removed is not told row by row.
  store.put("t", record("a", Json::object()));
  EXPECT_FALSE(store.changesSince("t", beforeClear).has_value());
  const std::string afterClear = store.tableVersion("t");
  store.put("t", record("b", Json::object(), kNoon));
  EXPECT_TRUE(store.changesSince("t", afterClear).has_value());

  const std::string beforeForget = store.tableVersion("t");
  withWriteLock([&] {
    store.put("t", record("c", Json::object(), kNoon));
    store.forgetChanges();
  });
  EXPECT_FALSE(store.changesSince("t", beforeForget).has_value());
  // Forgetting reaches back past the latest write, so this version, answered a moment ago, is
  // refused as well; only versions from here on can be asked about.
  EXPECT_FALSE(store.changesSince("t", afterClear).has_value());
  EXPECT_TRUE(store.changesSince("t", store.tableVersion("t")).has_value());

  // A sequence that fails leaves the records as they were, under a version that moved on.
  const std::string beforeFailure = store.tableVersion("t");
  EXPECT_THROW(withWriteLock([&] {
                 store.remove("t", "a");
                 throw StoreError("disk trouble");
               }),
               StoreError);
  const auto changes = store.changesSince("t", beforeFailure);
  // The store may ask for a whole read or report no change. It must not report "a" as removed,
  // since the failed sequence put it back.
  EXPECT_TRUE(!changes || (changes->changed.empty() && changes->removed.empty()));
}

TYPED_TEST(RecordStoreTest, RemovalsAreKeptForABoundedNumberOfVersions) {
  auto& store = this->store();
  store.put("t", record("first", Json::object()));
  const std::string old = store.tableVersion("t");
  withWriteLock([&] {
    // One round more than half the limit, with two writes each, goes past it whether the limit is
    // even or odd: a limit of 10 gives 6 rounds and 12 writes.
    for (int i = 0; i <= KEPT_REMOVAL_VERSIONS / 2; ++i) {
      store.put("t", record("r" + std::to_string(i), Json::object(), kNoon));
      store.remove("t", "r" + std::to_string(i));
    }
  });
  EXPECT_FALSE(store.changesSince("t", old).has_value()) << "its removals are no longer kept";
  // Dropping old removals does not end the record keeping: a removal made after this version is
  // still told.
  const std::string recent = store.tableVersion("t");
  store.remove("t", "first");
  const auto changes = store.changesSince("t", recent);
  ASSERT_TRUE(changes.has_value());
  EXPECT_THAT(changes->removed, ElementsAre("first"));
}

// Runs `body` as a write sequence on a thread of its own.
std::future<void> sequenceOnThread(std::function<void()> body) {
  // launch::async gives the body its own thread at once, where the default could put it off until
  // get(). An exception from the body is kept in the future and thrown by get().
  return std::async(std::launch::async, [body = std::move(body)] { withWriteLock(body); });
}

// The count includes the sequence that is running, so 2 means one running and one waiting behind
// it.
void waitUntilPending(std::size_t count) {
  while (pendingWriteSequences() < count) std::this_thread::yield();
}

TYPED_TEST(RecordStoreTest, SequencesRunInCallOrderAndAFailureStopsOnlyItself) {
  std::mutex logMutex;
  std::vector<std::string> log;
  const auto note = [&](std::string line) {
    std::lock_guard lock(logMutex);
    log.push_back(std::move(line));
  };
  std::promise<void> aStarted;
  std::promise<void> releaseA;

  auto a = sequenceOnThread([&] {
    note("A begins");
    aStarted.set_value();
    // A holds the lock until the test lets go, so B and C must queue and cannot slip through
    // before the order is set.
    releaseA.get_future().wait();  // A outlasts the time B and C would take
    getStore()->put("t", record("a", Json::object()));
    note("A ends");
  });
  aStarted.get_future().wait();
  auto b = sequenceOnThread([&] {
    note("B begins");
    getStore()->put("t", record("b", Json::object()));
    throw std::runtime_error("B failed");
  });
  // C is started only once B is in the queue. Without this wait the two threads could line up
  // either way and the log would differ between runs.
  waitUntilPending(2);
  auto c = sequenceOnThread([&] {
    note("C begins");
    getStore()->put("t", record("c", Json::object()));
    note("C ends");
  });
  waitUntilPending(3);
  releaseA.set_value();

  a.get();
  // B's failure must reach the one who asked for B, with its own type and text, while a.get() and
  // c.get() return normally.
  try {
    b.get();
    ADD_FAILURE() << "B's caller did not receive its failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "B failed");
  }
  c.get();
  EXPECT_THAT(log, ElementsAre("A begins", "A ends", "B begins", "C begins", "C ends"));
  // B had already written its record when it threw, so the missing "b" shows that its write was
  // taken back.
  EXPECT_THAT(idsOf(this->store().all("t")), ElementsAre("a", "c"));
}

TYPED_TEST(RecordStoreTest, AFailedSequenceLeavesNothingBehind) {
  this->store().put("bills", record("kept", {{"total", 100}}));
  this->store().put("_meta", record("bill-counter-2024", {{"next", 7}}));

  // The failure comes after a counter was raised, a bill added and another removed, in two tables.
  // All three must be undone together, or a bill number would be used up without a bill.
  EXPECT_THROW(withWriteLock([&] {
                 auto store = getStore();
                 store->put("_meta", record("bill-counter-2024", {{"next", 8}}));
                 store->put("bills", record("new", {{"total", 50}}));
                 store->remove("bills", "kept");
                 throw StoreError("disk trouble");
               }),
               StoreError);

  EXPECT_THAT(idsOf(this->store().all("bills")), ElementsAre("kept"));
  EXPECT_EQ(this->store().get("_meta", "bill-counter-2024").value().data, Json({{"next", 7}}));
  // The failed sequence must have let go of the lock and left the store ready for writes.
  withWriteLock([&] { getStore()->put("bills", record("after", Json::object())); });
  EXPECT_THAT(idsOf(this->store().all("bills")), ElementsAre("after", "kept"));
}

TYPED_TEST(RecordStoreTest, ASequenceReadsItsOwnWrites) {
  // What the body returns is handed through by withWriteLock. The second put builds on the value
  // read inside the sequence, 1 + 1, so reading the state from before it would not give 2.
  const auto next = withWriteLock([&] {
    auto store = getStore();
    store->put("_meta", record("counter", {{"next", 1}}));
    const int seen = store->get("_meta", "counter").value().data["next"].template get<int>();
    store->put("_meta", record("counter", {{"next", seen + 1}}));
    return store->all("_meta").front().data["next"].template get<int>();
  });
  EXPECT_EQ(next, 2);
}

TYPED_TEST(RecordStoreTest, ANestedCallFailsAtOnceAndTheOuterSequenceGoesOn) {
  bool innerRan = false;
  withWriteLock([&] {
    EXPECT_TRUE(inWriteSequence());
    // The inner call has to throw at once, since waiting for a lock its own thread holds would
    // never end. The exception is caught inside the outer body, so the outer sequence does not
    // count as failed and its record stays.
    EXPECT_THROW(withWriteLock([&] { innerRan = true; }), NestedWriteLockError);
    getStore()->put("t", record("outer", Json::object()));
  });
  EXPECT_FALSE(innerRan);
  EXPECT_FALSE(inWriteSequence());
  EXPECT_TRUE(this->store().get("t", "outer").has_value());
  EXPECT_EQ(withWriteLock([] { return 5; }), 5);  // the lock is free again
}

}  // namespace
}  // namespace velmora::store
