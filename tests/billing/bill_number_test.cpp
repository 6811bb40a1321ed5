/*
 * Checks how nextBillNumber picks a year's next number, and that bills created at once by threads
 * or processes do not share one. The single-threaded tests seed bills, counter and settings
 * straight into a memory store under a fake clock and read the result back. The two race tests use
 * createBills, which takes a number and stores its bill in one write sequence, then compare the
 * stored numbers with an unbroken run from 1.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/billing/bill_number.hpp"
#include "core/store/memory_store.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::billing {
namespace {

constexpr std::int64_t kMid2025 = 1'750'000'000'000;  // June 2025 in every time zone

class BillNumberTest : public ::testing::Test {
 protected:
  void SetUp() override { store::setStore(store_); }
  void TearDown() override { store::setStore(nullptr); }

  void addBill(const std::string& id, const Json& number) {
    store_->put("bills", {id, Json{{"billNumber", number}}, "t", "t"});
  }
  void setCounter(int year, const Json& last) {
    store_->put("_meta", {"bill-counter-" + std::to_string(year), Json{{"last", last}}, "c", "c"});
  }
  void setPrefix(const Json& prefix) {
    store_->put("settings", {"singleton", Json{{"invoicePrefix", prefix}}, "s", "s"});
  }
  // Each call moves the stored counter on but stores no bill, so calling twice gives two numbers.
  std::string next(const Json& bill) { return nextBillNumber(*store_, bill); }
  Json counter(int year) {
    return store_->get("_meta", "bill-counter-" + std::to_string(year))->data;
  }

  std::shared_ptr<store::MemoryStore> store_ = std::make_shared<store::MemoryStore>();
  util::ScopedFakeClock clock_{kMid2025};
};

TEST_F(BillNumberTest, FirstBillOfAYearStartsItsCounter) {
  EXPECT_EQ(next({{"date", "2025-03-01"}}), "VL-2025-00001");
  const auto record = *store_->get("_meta", "bill-counter-2025");
  EXPECT_EQ(record.data, (Json{{"last", 1}}));
  EXPECT_EQ(record.createdAt, util::isoFromMs(kMid2025));

  // The clock moves 5 seconds so that the dates can differ: createdAt stays with the year's first
  // bill, updatedAt follows the latest.
  clock_.set(kMid2025 + 5000);
  EXPECT_EQ(next({{"date", "2025-03-01"}}), "VL-2025-00002");
  const auto later = *store_->get("_meta", "bill-counter-2025");
  EXPECT_EQ(later.createdAt, record.createdAt);
  EXPECT_EQ(later.updatedAt, util::isoFromMs(kMid2025 + 5000));
}

TEST_F(BillNumberTest, TakesTheGreaterOfCounterAndStoredNumbers) {
  // The counter says 12, but the stored bills of 2025 reach 57, so the next is 58. The search
  // ignores the prefix and goes by the year and the digits.
  setCounter(2025, 12);
  addBill("b1", "VL-2025-00057");
  addBill("b2", "XY-2025-00003");
  addBill("b3", "VL-2024-00900");       // another year
  addBill("b4", "VL-2025-0000000901");  // ten digits: not a running number
  addBill("b5", 2025);                  // not text
  EXPECT_EQ(next({{"date", "2025-01-01"}}), "VL-2025-00058");
  EXPECT_EQ(counter(2025), (Json{{"last", 58}}));

  setCounter(2025, 70);  // the newest bill was deleted: its number stays used
  EXPECT_EQ(next({{"date", "2025-01-01"}}), "VL-2025-00071");

  // Nine digits still count as a running number. The result has ten, so five digits are a least
  // width and not a limit, and from then on the counter alone carries the sequence.
  addBill("b6", "AB-2025-999999999");
  EXPECT_EQ(next({{"date", "2025-01-01"}}), "VL-2025-1000000000");
}

TEST_F(BillNumberTest, CounterThatIsNoWholeNumberCountsAsNone) {
  for (const Json& last : {Json("12"), Json(-4), Json(nullptr), Json(1e300)}) {
    // Set again for each value, since the call before has written a valid counter. Text, a
    // negative, null and a number far too large all start the year at 1.
    setCounter(2026, last);
    EXPECT_EQ(next({{"date", "2026-01-01"}}), "VL-2026-00001") << last;
  }
  // A fraction is not refused but cut down: 41.7 counts as 41, so 42 follows.
  setCounter(2026, 41.7);
  EXPECT_EQ(next({{"date", "2026-01-01"}}), "VL-2026-00042");
}

TEST_F(BillNumberTest, YearComesFromTheDateWhenItIsPlausible) {
  // The order of the cases matters, as they share one store. The first three use their own year;
  // the other six fall back to the clock's 2025 and count from 1 to 6. The year must lie between
  // 2000 and 2999 and the text must start like a date, but month and day are not checked, so
  // 2999-99-99 passes.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"date", "2024-12-31"}}, "VL-2024-00001"},
      {{{"date", "2999-99-99T10:00"}}, "VL-2999-00001"},
      {{{"date", "2000-01-01"}}, "VL-2000-00001"},
      {{{"date", "1999-12-31"}}, "VL-2025-00001"},
      {{{"date", "3000-01-01"}}, "VL-2025-00002"},
      {{{"date", "2024-1-31"}}, "VL-2025-00003"},
      {{{"date", " 2024-01-31"}}, "VL-2025-00004"},
      {{{"date", 20240131}}, "VL-2025-00005"},
      {Json::object(), "VL-2025-00006"},
  };
  for (const auto& [bill, number] : cases) EXPECT_EQ(next(bill), number) << bill;
}

TEST_F(BillNumberTest, NumberingFollowsTheCalendarAcrossTheYearChange) {
  // Local noon on the last and first days, whatever the time zone.
  const auto localNoon = [](int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // Lets mktime work out daylight saving by itself; a fixed value could shift the hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
  };
  clock_.set(localNoon(2024, 12, 31));
  EXPECT_EQ(next(Json::object()), "VL-2024-00001");
  EXPECT_EQ(next(Json::object()), "VL-2024-00002");
  clock_.set(localNoon(2025, 1, 1));
  EXPECT_EQ(next(Json::object()), "VL-2025-00001");
  // A bill dated in December but collected in January keeps December's sequence.
  EXPECT_EQ(next({{"date", "2024-12-31"}}), "VL-2024-00003");
  EXPECT_EQ(counter(2024), (Json{{"last", 3}}));
  EXPECT_EQ(counter(2025), (Json{{"last", 1}}));
}

TEST_F(BillNumberTest, PrefixComesFromSettings) {
  // One sequence serves every prefix, so the numbers run on from 1 to 6. A prefix is trimmed and
  // cut to 20 UTF-16 units: the emoji takes two, which leaves room for 18 of the 19 Zs. Blank text
  // and a value that is not text give VL.
  const std::vector<std::pair<Json, std::string>> cases = {
      {"AB", "AB-2025-00001"},
      {"  AB \t", "AB-2025-00002"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST-2025-00003"},
      {"\xF0\x9F\x98\x80" + std::string(19, 'Z'),
       "\xF0\x9F\x98\x80" + std::string(18, 'Z') + "-2025-00004"},
      {"   ", "VL-2025-00005"},
      {42, "VL-2025-00006"},
  };
  for (const auto& [prefix, number] : cases) {
    setPrefix(prefix);
    EXPECT_EQ(next({{"date", "2025-05-05"}}), number) << prefix;
  }
  store_->remove("settings", "singleton");
  EXPECT_EQ(next({{"date", "2025-05-05"}}), "VL-2025-00007");
}

// Creates `count` bills the way the create route does: number and bill in one sequence.
void createBills(const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    // Opened anew for each bill, so other writers can get in between two bills but not between
    // taking a number and storing its bill.
    store::WriteSequence sequence;
    Json bill = {{"date", "2025-02-02"}};
    bill["billNumber"] = nextBillNumber(sequence.store(), bill);
    sequence.store().put("bills", {prefix + std::to_string(i), bill, "t", "t"});
    sequence.commit();
  }
}

// Being a set, it comes out smaller when two bills share a number, and the comparison with
// expectedNumbers then fails.
std::set<std::string> numbersOf(store::RecordStore& store) {
  std::set<std::string> numbers;
  for (const auto& bill : store.all("bills"))
    numbers.insert(bill.data["billNumber"].get<std::string>());
  return numbers;
}

// The padding is 5 minus the number of digits, so count must stay below 100000. For 7 it adds four
// zeros and gives VL-2025-00007.
std::set<std::string> expectedNumbers(int count) {
  std::set<std::string> numbers;
  for (int i = 1; i <= count; ++i) {
    std::string digits = std::to_string(i);
    numbers.insert("VL-2025-" + std::string(5 - digits.size(), '0') + digits);
  }
  return numbers;
}

TEST_F(BillNumberTest, ConcurrentCreatesNeverShareANumber) {
  constexpr int kThreads = 8;
  constexpr int kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] { createBills("bill-" + std::to_string(t) + "-", kEach); });
  }
  for (auto& thread : threads) thread.join();
  // 8 times 40 makes 320, and equality with 00001 to 00320 rules out gaps as well as duplicates.
  EXPECT_EQ(numbersOf(*store_), expectedNumbers(kThreads * kEach));
}

TEST(BillNumberAcrossProcesses, TwoProcessesOnOneDatabaseNeverShareANumber) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("velmora-bills-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  // The database exists before the race: what is under test is the creates.
  ASSERT_FALSE(store::openSqliteStore(folder)->openError());
  constexpr int kProcesses = 2;
  constexpr int kEach = 60;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // The store opened above was a temporary and is closed by now. That matters because a SQLite
    // connection must not be carried across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Nothing of the parent's store crosses the fork: each child opens its own.
      int code = 0;
      try {
        auto own = store::openSqliteStore(folder);
        if (own->openError()) {
          std::fprintf(stderr, "child open: %s\n", own->openError()->c_str());
          std::_Exit(2);
        }
        store::setStore(own);
        createBills("bill-p" + std::to_string(p) + "-", kEach);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "child: %s\n", error.what());
        code = 1;
      }
      // Ends the child here; returning would take it back into the test runner, which would go on
      // running tests in a second process.
      std::_Exit(code);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto store = store::openSqliteStore(folder);
  ASSERT_FALSE(store->openError());
  // Counted apart from the numbers: two bills sharing one would still make 120 rows, but only 119
  // numbers.
  EXPECT_EQ(store->all("bills").size(), static_cast<std::size_t>(kProcesses * kEach));
  EXPECT_EQ(numbersOf(*store), expectedNumbers(kProcesses * kEach));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora::billing
