// A ledger kept current through a store's changes answers exactly what a ledger built afresh
// from the same store answers, after any mix of writes, changes and removals, on both stores.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/store/memory_store.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::figures {
namespace {

// Drives random writes, changes and removals into a record store and checks that one ledger, kept
// up by follow(), answers as a new ledger does after reading the same store. The writer makes the
// rows and remembers which ids are live, the fixture opens the store under test, and the
// comparison puts the same questions to both ledgers. What follow() returns, a count of tables
// read whole, shows whether the changes alone were enough. One kept ledger goes through all the
// rounds and then through three cases that force whole reads, so an error left by an early round
// can still show later.
enum class StoreKind { memory, sqlite };

constexpr std::array<std::string_view, 5> kTables = {
    APPOINTMENTS_TABLE, BILLS_TABLE, EXPENSES_TABLE, CUSTOMERS_TABLE, WHATSAPP_LOG_TABLE};
// What follow() must return when no table can be brought up by its changes: 5, as for a new
// ledger, a store that forgot its changes or another store.
constexpr int kTableCount = static_cast<int>(kTables.size());

const std::vector<std::string> kTodays = {"2025-02-28", "2025-03-01", "2025-03-07", "2025-03-15"};
// Two months, one week, a single day, a range whose start is after its end, and one wide enough
// for all the dates drawn. For the reversed range the test asks only that both ledgers agree, not
// what the answer is.
const std::vector<std::pair<std::string, std::string>> kRanges = {{"2025-02-01", "2025-03-31"},
                                                                  {"2025-03-01", "2025-03-07"},
                                                                  {"2025-03-07", "2025-03-07"},
                                                                  {"2025-03-10", "2025-03-01"},
                                                                  {"2000-01-01", "2999-12-31"}};

// A Writer belongs to one store: step() trusts its own lists of ids and reads a held row without
// testing that it is there, so rows must not be removed from that store by other means.
class Writer {
 public:
  explicit Writer(std::uint32_t seed) : random_(seed) {}

  // One write, change or removal of a random row of the five tables.
  void step(store::RecordStore& records) {
    // Appointments and bills stand twice, so each is drawn two times in seven and each other table
    // once.
    const auto table = pick(std::vector<std::string_view>{APPOINTMENTS_TABLE, APPOINTMENTS_TABLE,
                                                          BILLS_TABLE, BILLS_TABLE, EXPENSES_TABLE,
                                                          CUSTOMERS_TABLE, WHATSAPP_LOG_TABLE});
    auto& ids = ids_[std::string(table)];
    auto& removed = removed_[std::string(table)];
    // One roll of 0 to 9 picks the action: 0 to 4 add a row, 5 to 7 change one, 8 and 9 remove
    // one. A roll of 0 brings back a removed row if there is one. A table without live rows gets a
    // new one whatever the roll, so the change and removal branches have an id to pick. Adding
    // outweighs removing, which lets the tables grow over the rounds.
    const int kind = below(10);
    if (kind == 0 && !removed.empty()) {
      // Made again after its removal.
      const std::string id = removed.back();
      // The id was copied out above, so dropping the entry is harmless, and each id stays in just
      // one of the two lists.
      removed.pop_back();
      const std::string at = stamp();
      records.put(table, {id, dataFor(table), at, at});
      ids.push_back(id);
    } else if (ids.empty() || kind < 5) {
      // The counter is shared by the tables and never goes back, so no id made here repeats.
      const std::string id = std::string(table.substr(0, 2)) + "-" + std::to_string(next_++);
      const std::string at = stamp();
      records.put(table, {id, dataFor(table), at, at});
      ids.push_back(id);
    } else if (kind < 8) {
      const std::string& id = ids[static_cast<std::size_t>(below(static_cast<int>(ids.size())))];
      const auto held = records.get(table, id);
      // The creation stamp is kept and only the update stamp moves on. The data is drawn anew, so
      // the row may pass to another customer, day or month, and the kept ledger must take back
      // what the old data had added.
      records.put(table, {id, dataFor(table), held->createdAt, stamp()});
    } else {
      const auto at = static_cast<std::size_t>(below(static_cast<int>(ids.size())));
      records.remove(table, ids[at]);
      // The id is copied to the removed list before the erase below, which shifts the later
      // entries onto its place.
      removed.push_back(ids[at]);
      ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
      // Removing an id no row ever had must not make follow() read a table whole.
      records.remove(table, "never-made");
    }
  }

  // A new row in each table.
  void touchAll(store::RecordStore& records) {
    for (const auto table : kTables) {
      const std::string at = stamp();
      // These ids are not entered in the live lists, so step() never changes or removes the rows.
      records.put(table, {"touch-" + std::to_string(next_++), dataFor(table), at, at});
    }
  }

  // A row stamped before every other: the store then cannot tell it as a change.
  void putEarliest(store::RecordStore& records) {
    records.put(BILLS_TABLE, {"bi-early", Json{{"date", "2025-03-01"}, {"totalAmount", 5}},
                              "2000-01-01T00:00:00.000Z", "2000-01-01T00:00:00.000Z"});
  }

 private:
  // A number from 0 to n - 1. n must be at least 1, since the distribution needs its lower bound
  // not to exceed its upper.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  template <class T>
  T pick(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(below(static_cast<int>(choices.size())))];
  }

  // Each call is one second later than the last, so a Writer's stamps are distinct and rise in the
  // order of its writes. Every Writer starts from the same moment.
  std::string stamp() { return util::isoFromMs(1'740'000'000'000 + ++stamps_ * 1000); }

  Json amount() {
    // The sizes are far apart on purpose of the comparison: in doubles 3e13 + 0.1 - 3e13 gives
    // 0.1015625, so sums kept by adding and subtracting would drift from sums made afresh.
    return pick(std::vector<Json>{Json(450), Json(0.1), Json(0.2), Json(12.35), Json(-3),
                                  Json(" 1200.50 "), Json("45"), Json("1,200"), Json(1e-9),
                                  Json(3e13), Json(nullptr), Json(0), Json(799.99)});
  }

  Json dayText() {
    return pick(std::vector<Json>{Json("2025-02-22"), Json("2025-02-28"), Json("2025-03-01"),
                                  Json("2025-03-01"), Json("2025-03-05"), Json("2025-03-07"),
                                  Json("2025-03-07T10:00:00.000Z"), Json("2025-03-15"),
                                  Json("2025-03-15T23:59"), Json("2025-03-16"), Json(""), Json(7)});
  }

  // A customer's name as written, which the customers list folds.
  Json name() {
    return pick(std::vector<Json>{Json("Asha"), Json(" asha"), Json("ASHA"), Json("Meena"),
                                  Json(""), Json(5)});
  }
  Json place() { return pick(std::vector<Json>{Json("Pune"), Json(""), Json(nullptr), Json(3)}); }

  // Draws from the one random sequence in a fixed order. Adding, dropping or moving a draw alters
  // all rows after it for the same seed, and with them the minimum counts checked after the
  // rounds.
  Json dataFor(std::string_view table) {
    Json data = Json::object();
    const Json mobile = pick(std::vector<Json>{Json("9811111111"), Json("9822222222"),
                                               Json("9811111111 "), Json(""), Json(98)});
    if (table == CUSTOMERS_TABLE) {
      data["name"] = name();
      data["mobile"] = mobile;
      // Half the time the key is left out, which is a different case from the null that place()
      // may give.
      if (below(2) != 0) data["district"] = place();
      if (below(2) != 0) data["village"] = place();
    } else if (table == APPOINTMENTS_TABLE) {
      data["clientName"] = name();
      if (below(3) == 0) data["village"] = place();
      if (below(3) == 0) data["district"] = place();
      data["date"] = dayText();
      data["price"] = amount();
      data["status"] = pick(std::vector<Json>{Json("pending"), Json("confirmed"), Json("completed"),
                                              Json("cancelled"), Json("no-show"),
                                              Json("in-progress"), Json("waiting"), Json(nullptr)});
      data["stylist"] = pick(std::vector<Json>{Json("Priya"), Json("Ravi"), Json(""), Json(1)});
      data["mobile"] = mobile;
      data["time"] = pick(std::vector<Json>{Json("10:30 AM"), Json("10:30 AM"), Json("9:05 am"),
                                            Json("noon"), Json(930)});
    } else if (table == WHATSAPP_LOG_TABLE) {
      data["customerName"] = name();
      data["mobile"] = mobile;
      data["status"] = pick(std::vector<Json>{Json("sent"), Json("failed"), Json(nullptr)});
    } else if (table == BILLS_TABLE) {
      data["date"] = dayText();
      data["totalAmount"] = amount();
      data["amountPaid"] = amount();
      data["discount"] = amount();
      data["mobile"] = mobile;
      data["customerName"] = name();
      data["items"] = Json::array({{{"serviceId", "s1"}, {"price", 100}}});
      data["paymentMethod"] =
          pick(std::vector<Json>{Json("cash"), Json("upi"), Json("card"), Json("bank-transfer"),
                                 Json("cheque"), Json(nullptr)});
      data["paymentStatus"] = pick(std::vector<Json>{Json("paid"), Json("pending"), Json("partial"),
                                                     Json("refunded"), Json("due"), Json(nullptr)});
      // Mostly a whole time stamp, as the page writes a bill's date.
      if (below(3) != 0) {
        // The last digit of the hour is drawn, so hours run from 10 to 19: a 4 makes
        // T14:00:00.000Z. The third of the bills that skip this keep the day drawn above, which
        // may be empty or a number.
        data["date"] = pick(std::vector<std::string>{"2025-02-28", "2025-03-01", "2025-03-07",
                                                     "2025-03-15", "2025-03-16"}) +
                       "T1" + std::to_string(below(10)) + ":00:00.000Z";
      }
      if (below(4) != 0) {
        data["staffName"] =
            pick(std::vector<Json>{Json("Priya"), Json("Ravi"), Json(""), Json(nullptr), Json(5)});
      }
    } else {
      data["date"] = dayText();
      if (below(4) != 0) data["amount"] = amount();
      if (below(5) != 0) {
        data["category"] =
            pick(std::vector<Json>{Json("Rent"), Json("Supplies"), Json("Tea"), Json(""), Json(7)});
      }
    }
    // A change draws this again, so one row can go from shown to left out and back.
    if (below(25) == 0) data["id"] = 12;  // the page leaves such a row out
    return data;
  }

  std::mt19937 random_;
  std::map<std::string, std::vector<std::string>> ids_;
  std::map<std::string, std::vector<std::string>> removed_;
  int next_ = 0;
  std::int64_t stamps_ = 0;
};

class FiguresConsistencyTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Each call opens another store of the kind under test, an SQLite one in a folder of its own. A
  // failed open throws, so the test ends there instead of running on a store that did not open.
  std::shared_ptr<store::RecordStore> openStore() {
    if (GetParam() == StoreKind::memory) return std::make_shared<store::MemoryStore>();
    folders_.push_back(std::make_unique<store::testing::TempFolder>());
    auto opened = store::openSqliteStore(folders_.back()->path());
    if (opened->openError()) throw store::StoreError(*opened->openError());
    return opened;
  }

  // Uses EXPECT throughout, so one differing answer does not hide the others.
  static void expectSameAnswers(const Ledger& kept, const Ledger& fresh) {
    for (const auto table : kTables) {
      EXPECT_EQ(kept.rowCount(table), fresh.rowCount(table)) << table;
    }
    for (const auto& today : kTodays) {
      EXPECT_EQ(kept.dashboard(today), fresh.dashboard(today));
      EXPECT_EQ(kept.bookings(today, 0, SIZE_MAX), fresh.bookings(today, 0, SIZE_MAX)) << today;
      EXPECT_EQ(kept.payments(today), fresh.payments(today)) << today;
      EXPECT_EQ(kept.staff(today, today.substr(0, 7)), fresh.staff(today, today.substr(0, 7)));
    }
    for (const auto& [from, to] : kRanges) {
      EXPECT_EQ(kept.revenue(from, to), fresh.revenue(from, to)) << from << ".." << to;
    }
    EXPECT_EQ(kept.bills(0, SIZE_MAX), fresh.bills(0, SIZE_MAX));
    EXPECT_EQ(kept.bills(3, 5), fresh.bills(3, 5));
    EXPECT_EQ(kept.expenses(0, SIZE_MAX), fresh.expenses(0, SIZE_MAX));
    EXPECT_EQ(kept.expenses(2, 3), fresh.expenses(2, 3));
    EXPECT_EQ(kept.customers(), fresh.customers());
    EXPECT_EQ(kept.messages(0, SIZE_MAX), fresh.messages(0, SIZE_MAX));
    EXPECT_EQ(kept.messages(1, 4), fresh.messages(1, 4));
    EXPECT_EQ(kept.messageIds(), fresh.messageIds());
    // The mobiles that dataFor() draws, with the number 98 asked for as text. Found or not, both
    // ledgers must answer alike.
    for (const std::string mobile : {"9811111111", "9822222222", "9811111111 ", "", "98"}) {
      EXPECT_EQ(kept.customerHistory(mobile), fresh.customerHistory(mobile)) << mobile;
    }
  }

  static void expectSameAsFresh(const Ledger& kept,
                                const std::shared_ptr<store::RecordStore>& records) {
    Ledger fresh;
    // A ledger that has followed nothing must read all the tables whole, or the comparison below
    // would be against an incomplete one.
    EXPECT_EQ(fresh.follow(records), kTableCount);
    expectSameAnswers(kept, fresh);
  }

  // Held by the fixture, so the folders outlast the store pointers local to the test body.
  std::vector<std::unique_ptr<store::testing::TempFolder>> folders_;
  util::ScopedFakeClock clock_{1'750'000'000'000, 1};
};

TEST_P(FiguresConsistencyTest, AKeptLedgerAnswersAsOneBuiltAfresh) {
  const auto records = openStore();
  store::setStore(records);
  Writer writer(20'250'315);
  Ledger kept;
  EXPECT_EQ(kept.follow(records), kTableCount);

  // Rounds of 1 to 9 steps make 411 steps in all.
  for (int round = 0; round < 84; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Some rounds write in one sequence, some row by row; some follow two rounds at once.
    const int steps = 1 + round % 9;
    if (round % 2 == 0) {
      store::withWriteLock([&] {
        for (int i = 0; i < steps; ++i) writer.step(*records);
      });
    } else {
      for (int i = 0; i < steps; ++i) writer.step(*records);
    }
    // Every fourth round is left for the next follow(): round 4 takes in its own 5 steps and the 4
    // of round 3. Round 83 is also skipped, so the counts below show round 82, and the follow()
    // after putEarliest() takes in the 3 steps left over.
    if (round % 4 == 3) continue;
    // Only the changes are read: no table whole.
    EXPECT_EQ(kept.follow(records), 0);
    EXPECT_EQ(kept.follow(records), 0);  // nothing changed since: nothing read
    expectSameAsFresh(kept, records);
  }
  // Guards against two ledgers agreeing only because there is little in them.
  EXPECT_GT(kept.rowCount(APPOINTMENTS_TABLE), 20U);
  EXPECT_GT(kept.rowCount(BILLS_TABLE), 20U);
  // The Staff and Expenses pages' answers have something to compare.
  EXPECT_GT(kept.staff("2025-03-15", "2025-03").inMonth.size(), 2U);
  EXPECT_GT(kept.expenses(0, SIZE_MAX).byCategory.size(), 2U);
  EXPECT_GT(kept.rowCount(WHATSAPP_LOG_TABLE), 5U);
  // And the customers' list has records merged with visits.
  EXPECT_GT(kept.rowCount(CUSTOMERS_TABLE), 5U);
  EXPECT_TRUE(std::ranges::any_of(kept.customers(), [](const CustomerDraft& row) {
    return row.recordId && row.visits > 0 && row.totalSpend != 0;
  }));

  // A row the store cannot tell as a change: that table is read whole.
  writer.putEarliest(*records);
  // Only the bills are read whole. The steps left from round 83 still arrive as changes.
  EXPECT_EQ(kept.follow(records), 1);
  expectSameAsFresh(kept, records);

  // After a restore every version held before it reads its table whole.
  writer.touchAll(*records);
  // The rows just written are not yet followed when the changes are forgotten, so only whole reads
  // can bring them in.
  records->forgetChanges();
  EXPECT_EQ(kept.follow(records), kTableCount);
  expectSameAsFresh(kept, records);

  // Another store in its place is read whole, however alike its versions look.
  const auto other = openStore();
  // Its stamps begin at the same moment as the first Writer's, so the two stores hold like stamps.
  Writer otherWriter(7);
  for (int i = 0; i < 30; ++i) otherWriter.step(*other);
  EXPECT_EQ(kept.follow(other), kTableCount);
  expectSameAsFresh(kept, other);
  // Takes this test's store out of use before the next test runs.
  store::setStore(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stores, FiguresConsistencyTest,
                         ::testing::Values(StoreKind::memory, StoreKind::sqlite),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                           return info.param == StoreKind::memory ? "Memory" : "Sqlite";
                         });

}  // namespace
}  // namespace velmora::figures
