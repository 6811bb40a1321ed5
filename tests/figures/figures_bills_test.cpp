// The bills of the Billing and Payments pages as the ledger keeps them (app/pages/billing/
// billOrder.ts, paymentFigures.ts and money.ts): rupees to paise, the past bills list and its
// windows, and the Payments page's figures.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_bills.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"

namespace velmora::figures {
namespace {

// As a count this asks for the rest of the list, as a start it lies past the end of it.
constexpr std::size_t kAllBills = std::numeric_limits<std::size_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(FiguresPaise, RupeesBecomePaiseAsThePageRoundsThem) {
  struct Case {
    double rupees;
    double paise;
  };
  // In binary 1.005 * 100 comes out just under 100.5 and would round to 100; moving the point in
  // the text gives 100.5 and so 101. Halves go away from zero on both sides, as -2.675 gives -268.
  // The literal 9007199254740993 is 2^53 + 1, which a double holds as 9007199254740992, hence the
  // 900719925474099200. An infinite or NaN input gives 0, but a finite one can still overflow:
  // -1.7e308 times 100 is minus infinity.
  const std::vector<Case> cases = {
      // Shifted on the decimal text, so that these round up and not down.
      {1.005, 101},
      {2.675, 268},
      {-2.675, -268},
      {1.255, 126},
      {8.345, 835},
      {35.855, 3586},
      {99.995, 10000},
      {0.005, 1},
      {-0.005, -1},
      {0.1 + 0.2, 30},
      {0.49999999999999994, 50},
      {123456789.125, 12345678913},
      {12345678901234.56, 1234567890123456},
      // Past 2^52 a half added would round up to the next even number.
      {45035996273704.97, 4503599627370497},
      // Whole rupees are multiplied.
      {450, 45000},
      {-3, -300},
      {1e13, 1e15},
      {9007199254740993.0, 900719925474099200},
      // Texts with an exponent are multiplied and rounded.
      {1e21, 1e23},
      {1.5e21, 1.5e23},
      {1e300, 1e302},
      {1e-7, 0},
      {5e-7, 0},
      {-1.7e308, -kInfinity},
      {kInfinity, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  // The comparison is exact, without a tolerance, because a result that is one paisa off is what
  // these cases are there to catch.
  for (const auto& [rupees, paise] : cases) EXPECT_EQ(toPaise(rupees), paise) << rupees;
  // Nothing rounds to minus zero.
  for (const double rupees : {-0.0, -0.004, -1e-7, -1e-300}) {
    // Minus zero equals zero, so EXPECT_EQ could not tell them apart; the sign bit can. Rounding
    // -0.4 paise is one way to get there.
    EXPECT_FALSE(std::signbit(toPaise(rupees))) << rupees;
  }
}

// One row as it is put in the ledger. The data is text and not Json so that a case can also hold a
// row that does not parse, such as "{".
struct Stored {
  std::string id;
  std::string createdAt;
  std::string data;  // the stored data text
};

Stored billOf(std::string id, std::string createdAt, const Json& data) {
  return {std::move(id), std::move(createdAt), util::toJson(data)};
}

// The date is Json and not a string, so that a case can give a number in its place.
Stored dated(std::string id, std::string createdAt, const Json& date) {
  return billOf(std::move(id), std::move(createdAt), Json{{"date", date}});
}

// Put in reverse, so that only createdAt and the ids give the record order.
void putBills(Ledger& ledger, const std::vector<Stored>& rows) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    ledger.put(BILLS_TABLE, row->id, row->data, row->createdAt);
  }
}

// The ids of the window; with `indices`, each as "index:id".
std::string renderedBills(const BillsWindow& list, bool indices = false) {
  std::string out;
  for (const auto& bill : list.window) {
    // The separator goes before each bill but the first, so an empty window renders as the empty
    // text and no space trails.
    if (!out.empty()) out += ' ';
    if (indices) out += std::to_string(bill.index) + ":";
    out += bill.id;
  }
  return out;
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The rows may be listed in any order, and expected holds the ids as renderedBills writes them.
struct BillOrderCase {
  const char* name;
  std::vector<Stored> rows;
  const char* expected;
};

const std::vector<BillOrderCase>& billOrderCases() {
  // A static inside a function is built on first use, which matters because the instantiation
  // below asks for the size during static initialization. In the time stamp case a plain
  // "2025-01-01" is a prefix of the longer texts, so it sorts before them and comes last in a list
  // with the latest first. In the last case "numbered" has an id that is no text and "broken" does
  // not parse, so both are left out, while "own" is listed under its row id and not under the
  // "own-id" in its data.
  static const std::vector<BillOrderCase> cases = {
      {"LaterDatesFirstOneDateInRecordOrder",
       {dated("b1", "01", "2025-01-01"), dated("b2", "02", "2025-01-02"),
        dated("b3", "03", "2025-01-02"), dated("b4", "04", "2025-01-03")},
       "b4 b2 b3 b1"},
      {"MadeOutOfDateOrder",
       {dated("b1", "01", "2025-01-02"), dated("b2", "02", "2025-01-01"),
        dated("b3", "03", "2025-01-03"), dated("b4", "04", "2025-01-02")},
       "b3 b1 b4 b2"},
      {"AWholeTimeStampSortsByTheWholeText",
       {dated("b1", "01", "2025-01-01T09:00:00.000Z"), dated("b2", "02", "2025-01-01T18:00"),
        dated("b3", "03", "2025-01-01"), dated("b4", "04", "2025-01-01T09:00:00.000Z")},
       "b2 b1 b4 b3"},
      {"NoDateOrOneThatIsNoTextGoesLast",
       {billOf("b1", "01", Json::object()),
        dated("b2", "02", "2025-01-01"),
        dated("b3", "03", 7),
        dated("b4", "04", ""),
        {"b5", "05", "[1,2]"}},
       "b2 b1 b3 b4 b5"},
      {"RecordOrderIsCreatedAtThenId",
       {dated("b", "2025-01-01T09:00", "2025-01-01"), dated("a", "2025-01-01T09:00", "2025-01-01"),
        dated("c", "2025-01-01T08:00", "2025-01-01"),
        dated("a2", "2025-01-01T09:00", "2025-01-01")},
       "c a a2 b"},
      // By UTF-16 units U+FF01 is after the surrogate pair of U+1F600; by UTF-8 bytes before.
      {"DatesCompareByUtf16Units",
       {dated("emoji", "01", "2025-03-15\U0001F600"), dated("wide", "02", "2025-03-15\uFF01"),
        dated("plain", "03", "2025-03-15")},
       "wide emoji plain"},
      {"BillsThePageLeavesOutAreNotListed",
       {{"numbered", "01", R"({"id":5,"date":"2025-03-15"})"},
        {"broken", "02", "{"},
        {"own", "03", R"({"id":"own-id","date":"2025-03-01"})"},
        dated("b1", "04", "2025-03-10")},
       "b1 own"},
  };
  return cases;
}

// The parameter is an index into billOrderCases() and not the case itself, which keeps the rows
// from being copied into each test.
class BillOrderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BillOrderTest, TheListFollowsThePagesOrder) {
  const auto& order = billOrderCases()[GetParam()];
  Ledger ledger;
  putBills(ledger, order.rows);
  const auto list = ledger.bills(0, kAllBills);
  EXPECT_EQ(renderedBills(list), order.expected);
  // The total has to agree with the table's row count, also in the last case, where two of the
  // four rows put are left out.
  EXPECT_EQ(static_cast<std::size_t>(list.bills), ledger.rowCount(BILLS_TABLE));
  for (std::size_t i = 0; i < list.window.size(); ++i) {
    // The window starts at 0 here, so the place in the window and the index in the whole list are
    // the same number.
    EXPECT_EQ(list.window[i].index, static_cast<std::int64_t>(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BillOrderTest,
                         ::testing::Range<std::size_t>(0, billOrderCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           // Without this the tests would be named by their index; with it a
                           // failure shows the case's own name.
                           return std::string(billOrderCases()[info.param].name);
                         });

// Six bills that cover the ties and edges of the order: c and d share the latest date, a and b
// differ only by time of day, e is from the month before and f has an empty date. Latest first,
// that is c d a b e f.
std::vector<Stored> billsSalon() {
  return {dated("a", "01", "2025-03-01T10:00:00.000Z"),
          dated("b", "02", "2025-03-01T09:00"),
          dated("c", "03", "2025-03-02"),
          dated("d", "04", "2025-03-02"),
          dated("e", "05", "2025-02-28T23:59"),
          dated("f", "06", "")};
}

TEST(FiguresBills, AWindowIsASliceOfTheWholeList) {
  Ledger ledger;
  putBills(ledger, billsSalon());
  // The whole list is fixed first, because the pieces below are written as parts of it and would
  // mean nothing if it were wrong.
  ASSERT_EQ(renderedBills(ledger.bills(0, kAllBills), true), "0:c 1:d 2:a 3:b 4:e 5:f");
  struct Piece {
    std::size_t from;
    std::size_t count;
    const char* expected;
  };
  // A count past the end is cut, so 4 and 100 give the last two bills, and a start at or past the
  // end gives an empty window. The largest values check that the end is not found by plain
  // addition: 3 + kAllBills wraps round to 2, which would make the window empty instead of 3:b to
  // 5:f.
  const std::vector<Piece> pieces = {
      {0, 1, "0:c"},
      {1, 3, "1:d 2:a 3:b"},
      {4, 100, "4:e 5:f"},
      {5, 1, "5:f"},
      {6, 1, ""},
      {1000, 500, ""},
      {kAllBills, 500, ""},
      {3, kAllBills, "3:b 4:e 5:f"},
      {kAllBills, kAllBills, ""},
  };
  for (const auto& piece : pieces) {
    const auto window = ledger.bills(piece.from, piece.count);
    EXPECT_EQ(renderedBills(window, true), piece.expected) << piece.from << "+" << piece.count;
    // The total stays that of the whole list, even when the window holds nothing.
    EXPECT_EQ(window.bills, 6);
  }
}

TEST(FiguresBills, AChangedOrRemovedBillMoves) {
  Ledger ledger;
  putBills(ledger, billsSalon());
  // Each call reads the whole list, so each change below is made to a ledger whose order has been
  // read already and must be brought up to date.
  const auto list = [&] { return renderedBills(ledger.bills(0, kAllBills)); };
  ASSERT_EQ(list(), "c d a b e f");
  // To a later date, keeping its place in the table: after d in record order, before it by date.
  ledger.put(BILLS_TABLE, "e", util::toJson(Json{{"date", "2025-03-02T08:00"}}), "05");
  // With its time, "2025-03-02T08:00" is longer than the plain "2025-03-02" of c and d and sorts
  // after it, so e leads a list with the latest first.
  EXPECT_EQ(list(), "e c d a b f");
  // To the same date as c and d: between them by record order.
  ledger.put(BILLS_TABLE, "e", util::toJson(Json{{"date", "2025-03-02"}}), "035");
  // The created text "035" falls between the "03" of c and the "04" of d when compared as text,
  // not as a number.
  EXPECT_EQ(list(), "c e d a b f");
  // Unreadable now, then removed: neither is listed.
  ledger.put(BILLS_TABLE, "a", R"({"id":7,"date":"2025-03-01"})", "01");
  // The bill d goes, and removing an id that was never put must leave the list as it is.
  ledger.remove(BILLS_TABLE, "d");
  ledger.remove(BILLS_TABLE, "never-made");
  EXPECT_EQ(list(), "c e b f");
  // Many made at once after the list was read: merged in among those held.
  std::vector<Stored> more;
  // Starting at 10 keeps each number at two digits, so that the order of the texts is the order of
  // the numbers. The remainder spreads the bills over four dates, "2025-03-00" to "2025-03-03";
  // the first is no real day, but the list compares dates as text.
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(10 + i);
    more.push_back(dated("m" + n, n, "2025-03-0" + std::to_string(i % 4)));
  }
  for (const auto& row : more) ledger.put(BILLS_TABLE, row.id, row.data, row.createdAt);
  // A second ledger gets just the bills that should be left, without the history of changes. Bill
  // a is absent because it became unreadable, d because it was removed, and e has its last date
  // and place.
  Ledger fresh;
  putBills(fresh, more);
  putBills(fresh, {dated("b", "02", "2025-03-01T09:00"), dated("c", "03", "2025-03-02"),
                   dated("e", "035", "2025-03-02"), dated("f", "06", "")});
  EXPECT_EQ(ledger.bills(0, kAllBills), fresh.bills(0, kAllBills));
  // The bills of 2025-03-03 lead. Among those of 2025-03-02, c and e come before m12 because they
  // were created earlier. Bill b has a time and so precedes the plain 2025-03-01 bills, and f with
  // its empty date stays last.
  EXPECT_EQ(list(),
            "m13 m17 m21 m25 m29 c e m12 m16 m20 m24 m28 b m11 m15 m19 m23 m27 m10 m14 m18 m22 "
            "m26 f");
  ledger.clear(BILLS_TABLE);
  // After a clear the answer equals a default window, so neither bills nor a total are left over.
  EXPECT_EQ(ledger.bills(0, kAllBills), (BillsWindow{}));
}

TEST(FiguresBills, ManyBillsAtOnceAreOrderedAsBillsOneByOne) {
  // A table read whole in record order: dates in order with runs of one date, dates out of order;
  // and the same bills in another order.
  const std::vector<std::vector<const char*>> tables = {
      {"2025-01-01", "2025-01-01", "2025-01-02", "2025-01-02T10:00", "2025-01-02T10:00",
       "2025-01-03", "2025-01-03", "2025-01-03", "2025-01-04", "2025-01-05", "2025-01-05"},
      {"2025-01-03", "2025-01-01", "2025-01-02", "", "2025-01-03", "2025-01-01", "2025-01-05",
       "2025-01-02T10:00", "2025-01-02", "2025-01-03", "2025-01-01", "2025-01-04"},
  };
  // Each table of dates is built in three ways: read after every put, put whole in record order,
  // and put whole in reverse. The three lists must be equal, so the order may not depend on when
  // the ledger is read or on how the rows arrive.
  for (const auto& dates : tables) {
    std::vector<Stored> rows;
    for (std::size_t i = 0; i < dates.size(); ++i) {
      // Two digits for each number, as "9" would sort after "10" and break the record order meant
      // here.
      const std::string n = std::to_string(10 + i);
      rows.push_back(dated("b" + n, n, dates[i]));
    }
    Ledger oneByOne;  // each bill read into place before the next comes
    for (const auto& row : rows) {
      oneByOne.put(BILLS_TABLE, row.id, row.data, row.createdAt);
      ASSERT_EQ(oneByOne.bills(0, 1).window.size(), 1U);
    }
    const auto expected = oneByOne.bills(0, kAllBills);
    // Checked before the comparison, so that a list with bills missing cannot serve as the
    // expected one.
    ASSERT_EQ(expected.window.size(), dates.size());
    Ledger inRecordOrder;
    for (const auto& row : rows) inRecordOrder.put(BILLS_TABLE, row.id, row.data, row.createdAt);
    EXPECT_EQ(inRecordOrder.bills(0, kAllBills), expected) << dates.front();
    Ledger reversed;
    putBills(reversed, rows);
    EXPECT_EQ(reversed.bills(0, kAllBills), expected) << dates.front();
  }
}

// --- the Payments page's figures ---

constexpr const char* kPaymentsDay = "2025-03-15";

// A bill made at `createdAt` (which gives its place in record order).
Stored paid(std::string id, std::string createdAt, const Json& date, const Json& method,
            const Json& amountPaid, const Json& status = "paid", const Json& total = 0) {
  // The defaults, status "paid" and total 0, leave nothing due, so a case that is not about dues
  // need not mention them.
  return billOf(std::move(id), std::move(createdAt),
                {{"date", date},
                 {"paymentMethod", method},
                 {"amountPaid", amountPaid},
                 {"paymentStatus", status},
                 {"totalAmount", total}});
}

// The check is a function and not a fixed result, because it runs on two ledgers filled in
// different ways and may ask for several days.
struct PaymentsCase {
  const char* name;
  std::vector<Stored> rows;
  std::function<void(const Ledger&)> check;
};

// Leaves out the amounts, for cases that are about the order of the methods and their rounded
// shares.
std::vector<std::pair<PaymentMethod, double>> sharesOf(const PaymentFigures& figures) {
  std::vector<std::pair<PaymentMethod, double>> out;
  for (const auto& share : figures.split) out.emplace_back(share.method, share.share);
  return out;
}

using PM = PaymentMethod;

const std::vector<PaymentsCase>& paymentsCases() {
  // The rows are listed by createdAt, since the order in which methods are first met decides
  // between equal sums. The amounts within a case are mostly chosen so that a bill wrongly counted
  // or left out changes the sum visibly.
  static const std::vector<PaymentsCase> cases = {
      {"DuesAreUnpaidOrUnderpaidAndAnUnknownStatusReadsPending",
       {paid("b1", "01", "2024-01-10", "card", 500, "partial", 1000),
        paid("b2", "02", "2025-01-01", "cash", 0, "pending", 99.9),
        paid("b3", "03", kPaymentsDay, "cash", 100, "paid", 150),
        paid("b4", "04", kPaymentsDay, "cash", 0, "refunded", 80),
        paid("b5", "05", kPaymentsDay, "cash", 1, "Paid", 3),
        paid("b6", "06", kPaymentsDay, "cash", 1, 3, 2),
        billOf("b7", "07", {{"totalAmount", "12.5"}})},
       [](const Ledger& ledger) {
         // Bill b1 owes 500 and b2 owes 99.9. The statuses "Paid" and 3 are not known, so b5 and
         // b6 read as pending and owe 3 - 1 and 2 - 1; b7 has no status and a total given as text.
         // The paid b3 and the refunded b4 are not dues, even though less than their total was
         // paid.
         const auto p = ledger.payments(kPaymentsDay);
         EXPECT_EQ(p.dues, 5);
         EXPECT_EQ(p.pendingDues, 615.4);  // 500 + 99.9 + 2 + 1 + 12.5
         EXPECT_EQ(p.bills, 7);
       }},
      {"TodaysBillsAreThoseWhoseFirstTenUnitsAreToday",
       {paid("b1", "01", "2025-03-15T10:00:00.000Z", "cash", 1.005),
        paid("b2", "02", kPaymentsDay, "upi", 1.005),
        paid("b3", "03", "2025-03-15 late", "cash", 10),
        paid("b4", "04", "2025-03-1", "cash", 1000), paid("b5", "05", "2025-03-16", "cash", 1000),
        paid("b6", "06", "2025-03-14T23:59", "cash", 1000)},
       [](const Ledger& ledger) {
         // The date "2025-03-15 late" counts as today by its first ten units, while "2025-03-1" is
         // too short to match.
         const auto p = ledger.payments(kPaymentsDay);
         EXPECT_EQ(p.todaysBills, 3);
         // In paise each, so 1.005 is 1.01 and twice that 2.02.
         EXPECT_EQ(p.collectedToday, 12.02);
         // Cash is 11.01 of 12.02, which is 91.6% and rounds to 92; upi is 1.01 of it, 8.4%, and
         // rounds to 8.
         EXPECT_EQ(p.split, (std::vector<MethodShare>{{PM::cash, 11.01, 92}, {PM::upi, 1.01, 8}}));
       }},
      {"TheWeekRunsFromSixDaysBackThroughEveryLaterDay",
       {paid("b1", "01", "2025-03-09", "cash", 1), paid("b2", "02", "2025-03-08T23:59", "cash", 10),
        paid("b3", "03", "2025-03-22", "cash", 100), paid("b4", "04", "2026-01-01", "cash", 1000),
        // As text every letter is after every digit, and the empty text before.
        paid("b5", "05", "abc", "cash", 10000), paid("b6", "06", "", "cash", 100000)},
       [](const Ledger& ledger) {
         // Six days before the 15th is "2025-03-09", compared as text and without an upper end.
         // That takes in 1 + 100 + 1000 + 10000 = 11101, with "abc" among them; "2025-03-08T23:59"
         // and the empty date sort before it.
         const auto p = ledger.payments(kPaymentsDay);
         EXPECT_EQ(p.weekBills, 4);
         EXPECT_EQ(p.weekCollections, 11101);
         // Across a month's end.
         EXPECT_EQ(ledger.payments("2025-03-02").weekBills, 5);
         EXPECT_EQ(ledger.payments("2025-03-02").weekCollections, 11111);
       }},
      {"EqualSumsKeepTheOrderFirstMet",
       {paid("b1", "01", kPaymentsDay, "card", 100), paid("b2", "02", kPaymentsDay, "cash", 100),
        paid("b3", "03", kPaymentsDay, "upi", 100), paid("b4", "04", kPaymentsDay, "online", 50),
        paid("b5", "05", kPaymentsDay, "other", 10), paid("b6", "06", kPaymentsDay, "cash", 0),
        paid("b7", "07", "2025-03-14", "bank-transfer", 5000)},
       [](const Ledger& ledger) {
         // Today's sum is 360, so 100 is 27.8%, 50 is 13.9% and 10 is 2.8%. Each share is rounded
         // by itself, and together they make 101. The bank transfer of the day before takes no
         // part.
         const auto p = ledger.payments(kPaymentsDay);
         EXPECT_EQ(
             sharesOf(p),
             (std::vector<std::pair<PM, double>>{
                 {PM::card, 28}, {PM::cash, 28}, {PM::upi, 28}, {PM::online, 14}, {PM::other, 3}}));
       }},
      {"FirstMetIsRecordOrderNotTheListsOrder",
       {paid("first-made", "01", "2025-01-01", "upi", 50),
        paid("later-made", "02", "2025-02-01", "cash", 50),
        paid("today-first", "03", "2025-03-15T08:00", "online", 20),
        paid("today-later", "04", "2025-03-15T20:00", "card", 20)},
       [](const Ledger& ledger) {
         // No bill is dated the 16th, so the split covers all four: 50 of 140 is 35.7% and 20 is
         // 14.3%. The list would put the later dates first, but upi and online were created before
         // their equals and keep the lead.
         EXPECT_EQ(
             ledger.payments("2025-03-16").split,
             (std::vector<MethodShare>{
                 {PM::upi, 50, 36}, {PM::cash, 50, 36}, {PM::online, 20, 14}, {PM::card, 20, 14}}));
         EXPECT_EQ(ledger.payments(kPaymentsDay).split,
                   (std::vector<MethodShare>{{PM::online, 20, 50}, {PM::card, 20, 50}}));
       }},
      {"WithoutBillsTodayTheSplitIsOverEveryBill",
       {paid("b1", "01", "2025-02-01", "cash", 100), paid("b2", "02", "2025-02-02", "upi", 300),
        paid("b3", "03", "", "cash", 0)},
       [](const Ledger& ledger) {
         const auto p = ledger.payments(kPaymentsDay);
         EXPECT_EQ(p.todaysBills, 0);
         EXPECT_EQ(p.collectedToday, 0);
         EXPECT_EQ(p.split, (std::vector<MethodShare>{{PM::upi, 300, 75}, {PM::cash, 100, 25}}));
       }},
      {"SharesRoundHalvesUpAndNothingCollectedIsZero",
       {paid("b1", "01", kPaymentsDay, "cash", 100), paid("b2", "02", kPaymentsDay, "upi", 100),
        paid("b3", "03", kPaymentsDay, "card", 100), paid("z1", "04", "2025-03-16", "cash", 0),
        paid("z2", "05", "2025-03-16", "upi", 0), paid("h1", "06", "2025-03-17", "cash", 1),
        paid("h2", "07", "2025-03-17", "upi", 7)},
       [](const Ledger& ledger) {
         // Three times 33.3% rounds to 33 each; the missing 1 is not handed to a method.
         EXPECT_EQ(
             sharesOf(ledger.payments(kPaymentsDay)),
             (std::vector<std::pair<PM, double>>{{PM::cash, 33}, {PM::upi, 33}, {PM::card, 33}}));
         // Both bills of the 16th paid nothing. The split still shows that day's methods, and does
         // not turn to the other bills, with a share of 0 where a division by the sum would be 0 /
         // 0.
         EXPECT_EQ(ledger.payments("2025-03-16").split,
                   (std::vector<MethodShare>{{PM::cash, 0, 0}, {PM::upi, 0, 0}}));
         // 12.5% and 87.5%: both halves go up.
         EXPECT_EQ(sharesOf(ledger.payments("2025-03-17")),
                   (std::vector<std::pair<PM, double>>{{PM::upi, 88}, {PM::cash, 13}}));
       }},
      {"AnUnknownMethodReadsOther",
       {paid("b1", "01", kPaymentsDay, "cheque", 1), paid("b2", "02", kPaymentsDay, 5, 2),
        billOf("b3", "03", {{"date", kPaymentsDay}, {"amountPaid", 4}}),
        paid("b4", "04", kPaymentsDay, "Cash", 8),
        paid("b5", "05", kPaymentsDay, "bank-transfer", 1)},
       [](const Ledger& ledger) {
         // The text "cheque", the number 5, the missing method and "Cash" with its capital all
         // read as other: 1 + 2 + 4 + 8 = 15. Of 16 that is 93.75%, and the bank transfer's 1 is
         // 6.25%.
         EXPECT_EQ(ledger.payments(kPaymentsDay).split,
                   (std::vector<MethodShare>{{PM::other, 15, 94}, {PM::bankTransfer, 1, 6}}));
       }},
      {"AmountsReadAsTheDecodersReadThem",
       {paid("b1", "01", kPaymentsDay, "cash", "45"),
        paid("b2", "02", kPaymentsDay, "cash", " 1200.50 "),
        paid("b3", "03", kPaymentsDay, "cash", "1,200"),
        paid("b4", "04", kPaymentsDay, "cash", true),
        // A text too long for any number reads as Infinity, which is no paise at all.
        paid("b5", "05", kPaymentsDay, "cash", std::string(400, '9')),
        paid("b6", "06", kPaymentsDay, "cash", 0.1), paid("b7", "07", kPaymentsDay, "cash", 0.2),
        paid("b8", "08", kPaymentsDay, "upi", 0, "pending", "2.675")},
       [](const Ledger& ledger) {
         // Only 45, 1200.50, 0.1 and 0.2 add to the sum, which is 1245.8. "1,200" and true read as
         // nothing, yet their bills still count among today's 8. The due of "2.675" rounds up to
         // 2.68.
         const auto p = ledger.payments(kPaymentsDay);
         EXPECT_EQ(p.collectedToday, 1245.8);
         EXPECT_EQ(p.pendingDues, 2.68);
         EXPECT_EQ(p.todaysBills, 8);
       }},
      {"AnEmptySalon",
       {},
       [](const Ledger& ledger) {
         // Without bills the figures are zero and the split is empty, but the day asked for is
         // still given back.
         EXPECT_EQ(ledger.payments(kPaymentsDay),
                   (PaymentFigures{kPaymentsDay, 0, 0, 0, 0, 0, 0, 0, {}}));
       }},
  };
  return cases;
}

// Follows which method is met first while bills are removed, put back and changed. The order
// between equal sums must come from the bills that are in the table now, not from one that has
// gone.
TEST(FiguresPayments, AMethodsFirstBillGoneTheNextOneIsFirst) {
  Ledger ledger;
  putBills(ledger,
           {paid("c1", "01", "2025-01-01", "cash", 5), paid("u1", "02", "2025-01-01", "upi", 10),
            paid("c2", "03", "2025-01-02", "cash", 5), paid("c3", "04", "2025-01-03", "cash", 5)});
  const auto methods = [&] {
    std::vector<PaymentMethod> out;
    for (const auto& share : ledger.payments(kPaymentsDay).split) out.push_back(share.method);
    return out;
  };
  // Cash leads by its sum here, 15 against 10.
  ASSERT_EQ(methods(), (std::vector<PM>{PM::cash, PM::upi}));
  // Equal sums now, and the first cash bill made after the upi one.
  ledger.remove(BILLS_TABLE, "c1");
  // Cash is down to 10 like upi, and its first bill is now c2, created at "03" after u1 at "02".
  EXPECT_EQ(methods(), (std::vector<PM>{PM::upi, PM::cash}));
  // Back first in the table, with nothing paid: equal sums still, cash met first.
  ledger.put(BILLS_TABLE, "c1", paid("c1", "01", "2025-01-01", "cash", 0).data, "01");
  // A bill that paid nothing adds no money but still counts for where its method is first met.
  EXPECT_EQ(methods(), (std::vector<PM>{PM::cash, PM::upi}));
  // The first cash bill paid by card now.
  ledger.put(BILLS_TABLE, "c1", paid("c1", "01", "2025-01-01", "card", 0).data, "01");
  // Cash begins at c2 again, behind upi, and card comes last because its sum is 0, although its
  // bill is the first in the table.
  EXPECT_EQ(methods(), (std::vector<PM>{PM::upi, PM::cash, PM::card}));
}

class PaymentsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PaymentsTest, FiguresFollowThePagesRules) {
  const auto& rule = paymentsCases()[GetParam()];
  Ledger ledger;
  putBills(ledger, rule.rows);
  rule.check(ledger);
  // Each bill put first as another, then removed and put back: the same figures.
  Ledger again;
  // Every row starts with other data, an amount of 9 paid today without a method, and with another
  // place in the record order. If replacing a row left part of this behind, the counts, sums or
  // order below would differ.
  for (const auto& row : rule.rows) {
    again.put(BILLS_TABLE, row.id, R"({"date":"2025-03-15","amountPaid":9})", "00");
  }
  for (const auto& row : rule.rows) {
    again.put(BILLS_TABLE, row.id, row.data, row.createdAt);
    again.remove(BILLS_TABLE, row.id);
    again.put(BILLS_TABLE, row.id, row.data, row.createdAt);
  }
  rule.check(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaymentsTest,
                         ::testing::Range<std::size_t>(0, paymentsCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(paymentsCases()[info.param].name);
                         });

}  // namespace
}  // namespace velmora::figures
