// The figures' rules, case by case, as the page works them out today (app/pages/reports/
// dashboardFigures.ts, revenueReport.ts, days.ts and the row decoders of app/data/rows).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_days.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"
#include "tests/figures/ledger_rows.hpp"

namespace velmora::figures {
namespace {

// The day most checks pass as today, so no result hangs on the real clock. The windows the cases
// rely on follow from it: the series runs 2025-03-02 to 2025-03-15, the week begins after
// 2025-03-02, and the month's sums start at 2025-03-01. Moving this date shifts them all, and many
// rows below spell their dates out.
constexpr const char* kToday = "2025-03-15";

using ledger_rows::appointment;
using ledger_rows::bill;
using ledger_rows::expense;
using ledger_rows::Row;

// One rule as data: the rows to load and the checks their figures must pass. The test body runs
// check on more than one ledger built from the same rows, so a check may depend neither on the
// order of the puts nor on state left by an earlier run.
struct RuleCase {
  // Becomes the test's name in GoogleTest, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<Row> rows;
  // Returns void, which the fatal ASSERT_ macros need. A failed ASSERT_ inside leaves only the
  // lambda, not the test that called it.
  std::function<void(const Ledger&)> check;
};

// Looks a date up by its exact text. A missing day is recorded as a failure without stopping the
// test, and -1 is returned so that the caller's comparison with a sum of zero or more fails too.
double seriesValue(const DashboardFigures& figures, const std::string& date) {
  for (const auto& point : figures.series) {
    if (point.date == date) return point.value;
  }
  ADD_FAILURE() << date << " is not in the series";
  return -1;
}

// Gives 0 for a name that has no entry, without a failure, so an expected 0 could not tell an
// absent stylist from one listed with no bookings.
std::int64_t bookingsOf(const DashboardFigures& figures, const std::string& name) {
  for (const auto& stylist : figures.bookingsByStylist) {
    if (stylist.name == name) return stylist.bookings;
  }
  return 0;
}

// Built on the first call and kept for the whole run. The test registration and the test bodies
// both reach the table through this function, so neither depends on the initialization order of
// globals, and the references handed out stay valid.
const std::vector<RuleCase>& ruleCases() {
  static const std::vector<RuleCase> cases = {
      {"CancelledTodayCountsInTodaysAppointmentsAndNoRevenue",
       {appointment(
           "a1",
           {{"date", kToday}, {"status", "cancelled"}, {"price", 500}, {"stylist", "Priya"}})},
       [](const Ledger& ledger) {
         // Cancelling removes the price of 500 from every revenue sum and from the series, yet the
         // booking still counts for the day and for its stylist.
         const auto d = ledger.dashboard(kToday);
         EXPECT_EQ(d.todayAppointments, 1);
         EXPECT_EQ(d.todayRevenue, 0);
         EXPECT_EQ(d.weekRevenue, 0);
         EXPECT_EQ(d.monthRevenue, 0);
         EXPECT_EQ(seriesValue(d, kToday), 0);
         EXPECT_EQ(d.pendingAppointments, 0);
         EXPECT_EQ(d.completedAppointments, 0);
         EXPECT_EQ(bookingsOf(d, "Priya"), 1);
       }},
      {"NoShowRevenueCounts",
       {appointment("a1", {{"date", kToday}, {"status", "no-show"}, {"price", 300}})},
       [](const Ledger& ledger) {
         const auto d = ledger.dashboard(kToday);
         EXPECT_EQ(d.todayRevenue, 300);
         EXPECT_EQ(d.weekRevenue, 300);
         EXPECT_EQ(seriesValue(d, kToday), 300);
         // A no-show is neither pending nor completed, though its price is earned revenue here.
         EXPECT_EQ(d.pendingAppointments, 0);
       }},
      {"TomorrowsBookingCountsInPendingAndItsStylistButNoRevenue",
       {appointment(
           "a1",
           {{"date", "2025-03-16"}, {"status", "confirmed"}, {"price", 700}, {"stylist", "Ravi"}})},
       [](const Ledger& ledger) {
         const auto d = ledger.dashboard(kToday);
         // A confirmed booking counts as pending, and pending has no date limit. The revenue sums
         // stop at today, so the 700 dated one day later enters none of them.
         EXPECT_EQ(d.pendingAppointments, 1);
         EXPECT_EQ(bookingsOf(d, "Ravi"), 1);
         EXPECT_EQ(d.todayAppointments, 0);
         EXPECT_EQ(d.todayRevenue, 0);
         EXPECT_EQ(d.weekRevenue, 0);
         EXPECT_EQ(d.monthRevenue, 0);
         for (const auto& point : d.series) EXPECT_EQ(point.value, 0) << point.date;
       }},
      {"BillWithAFullTimeStampCountsOnItsFirstTenCharacters",
       {bill("b1", {{"date", "2025-03-15T18:30:00.000Z"}, {"totalAmount", 1000}}),
        // An appointment's date is its key whole: this one lies on no day of the series.
        appointment("a1", {{"date", "2025-03-14T10:00"}, {"price", 50}})},
       [](const Ledger& ledger) {
         // Bills are cut to their day, appointments are not. As text, "2025-03-14T10:00" sorts
         // after "2025-03-14" and before "2025-03-15": the range sums take its 50 (1000 + 50 =
         // 1050), while lookups of a single day miss it.
         const auto d = ledger.dashboard(kToday);
         EXPECT_EQ(d.todayRevenue, 1000);
         EXPECT_EQ(seriesValue(d, kToday), 1000);
         EXPECT_EQ(seriesValue(d, "2025-03-14"), 0);
         // ... but lies between the 14th and the 15th, so inside the week and the month.
         EXPECT_EQ(d.weekRevenue, 1050);
         EXPECT_EQ(d.monthRevenue, 1050);
         EXPECT_EQ(d.todayAppointments, 0);
         const auto r = ledger.revenue(kToday, kToday);
         EXPECT_EQ(r.billCount, 1);
         // One day's report holds the bill alone, as the appointment's longer key sorts before the
         // start of the range.
         EXPECT_EQ(r.days, (std::vector<DayAmount>{{kToday, 1000}}));
       }},
      {"TextTypedNumbersReadAsThePageReadsThem",
       {bill("b1", {{"date", kToday},
                    {"totalAmount", " 1200.50 "},
                    {"amountPaid", "45"},
                    {"discount", "\u00a010\u2028"}}),
        appointment("a1", {{"date", kToday}, {"price", "45"}, {"status", "completed"}}),
        appointment("a2", {{"date", kToday}, {"price", "1,200"}}),
        appointment("a3", {{"date", kToday}, {"price", "12e3"}}),
        appointment("a4", {{"date", kToday}, {"price", true}})},
       [](const Ledger& ledger) {
         // Spaces around a number are dropped, including the no-break space and the line separator
         // around the discount. The total is 1200.5 + 45; "1,200", "12e3" and true are not numbers
         // to the reader and add 0.
         const auto r = ledger.revenue(kToday, kToday);
         EXPECT_EQ(r.totalRevenue, 1245.5);
         EXPECT_EQ(r.paidAmount, 45);
         // Pending is the bill's total less what was paid, 1200.5 - 45. The appointment's 45 is
         // revenue but has no part in it.
         EXPECT_EQ(r.pendingAmount, 1155.5);
         EXPECT_EQ(r.discountAmount, 10);
         EXPECT_EQ(ledger.dashboard(kToday).todayRevenue, 1245.5);
       }},
      {"UnknownOrMissingStatusReadsAsPending",
       {appointment("a1", {{"date", kToday}, {"status", "waiting"}}),
        appointment("a2", {{"date", kToday}}), appointment("a3", {{"date", kToday}, {"status", 3}}),
        appointment("a4", {{"date", kToday}, {"status", "Completed"}}),
        appointment("a5", {{"date", kToday}, {"status", "completed"}}),
        appointment("a6", {{"date", kToday}, {"status", "in-progress"}})},
       [](const Ledger& ledger) {
         const auto d = ledger.dashboard(kToday);
         // The four are "waiting", the missing status, the number 3 and "Completed", since the
         // match is case-sensitive. "in-progress" is a known status that counts as neither pending
         // nor completed, so 4 + 1 falls one short of the 6 appointments.
         EXPECT_EQ(d.pendingAppointments, 4);
         EXPECT_EQ(d.completedAppointments, 1);
         EXPECT_EQ(d.todayAppointments, 6);
       }},
      {"MobilesCountAsWrittenAcrossAppointmentsAndBills",
       {appointment("a1", {{"mobile", "9812345678"}}),
        appointment("a2", {{"mobile", "9812345678"}}), bill("b1", {{"mobile", "9812345678"}}),
        bill("b2", {{"mobile", "9812345678 "}}), bill("b3", {{"mobile", ""}}),
        appointment("a3", {{"mobile", 9812345670}}), bill("b4", {{"mobile", "9800000000"}})},
       [](const Ledger& ledger) { EXPECT_EQ(ledger.dashboard(kToday).customers, 3); }},
      {"ARangeEndingBeforeItStartsGivesZeros",
       {bill("b1", {{"date", "2025-03-05"}, {"totalAmount", 100}, {"amountPaid", 40}}),
        appointment("a1", {{"date", "2025-03-05"}, {"price", 10}}),
        expense("e1", {{"date", "2025-03-05"}, {"amount", 7}})},
       [](const Ledger& ledger) {
         // The reversed bounds come back as given, with zero sums and no days. The second query,
         // over the same days in the right order, shows that the rows were there to be found: 100
         // + 10, the expense not being revenue.
         const auto r = ledger.revenue("2025-03-10", "2025-03-01");
         EXPECT_EQ(r, (RevenueFigures{"2025-03-10", "2025-03-01", 0, 0, 0, 0, 0, 0, {}}));
         EXPECT_EQ(ledger.revenue("2025-03-01", "2025-03-10").totalRevenue, 110);
       }},
      {"TheWeekCoversTheEndOfThePreviousMonth",
       {bill("b0", {{"date", "2024-02-24"}, {"totalAmount", 1}}),
        bill("b1", {{"date", "2024-02-25"}, {"totalAmount", 10}}),
        bill("b2", {{"date", "2024-02-29T23:59:59.999Z"}, {"totalAmount", 100}}),
        appointment("a1", {{"date", "2024-03-01"}, {"price", 1000}}),
        appointment("a2", {{"date", "2024-03-02"}, {"price", 10000}}),
        appointment("a3", {{"date", "2024-03-03"}, {"price", 100000}})},
       [](const Ledger& ledger) {
         // Each amount is its own power of ten, so the digits of a sum show which rows entered it.
         const auto d = ledger.dashboard("2024-03-02");
         // 10 + 100 + 1000 + 10000: 25 February to 2 March inclusive, across a leap day. The 1
         // from 24 February and the 100000 from tomorrow stay out.
         EXPECT_EQ(d.weekRevenue, 11110);
         // Only 1 and 2 March, 1000 + 10000. The month's sum also ends at today, so tomorrow's
         // price is left out although it lies in the same month.
         EXPECT_EQ(d.monthRevenue, 11000);
         EXPECT_EQ(d.todayRevenue, 10000);
         // Thirteen days before 2 March 2024, counting 29 February.
         EXPECT_EQ(d.series.front().date, "2024-02-18");
         EXPECT_EQ(seriesValue(d, "2024-02-29"), 100);
         EXPECT_EQ(seriesValue(d, "2024-02-24"), 1);
       }},
      {"ReportsCountCancelledAppointments",
       {appointment("a1", {{"date", "2025-03-10"}, {"status", "cancelled"}, {"price", 400}}),
        appointment("a2", {{"date", "2025-03-11"}, {"status", "completed"}, {"price", 600}}),
        bill("b1", {{"date", "2025-03-11T10:00:00.000Z"},
                    {"totalAmount", 1000},
                    {"amountPaid", 700},
                    {"discount", 50},
                    {"paymentStatus", "partial"}}),
        expense("e1", {{"date", "2025-03-11"}, {"amount", 250}}),
        expense("e2", {{"date", "2025-03-12T08:00"}, {"amount", "50"}}),
        expense("e3", {{"date", "2025-03-12"}, {"amount", "lots"}}),
        expense("e4", {{"date", "2025-03-12"}}),
        expense("e5", {{"date", "2025-03-20"}, {"amount", 9}})},
       [](const Ledger& ledger) {
         // The total is 400 + 600 + 1000, the cancelled 400 included.
         const auto r = ledger.revenue("2025-03-01", "2025-03-15");
         EXPECT_EQ(r.totalRevenue, 2000);
         EXPECT_EQ(r.billCount, 1);
         EXPECT_EQ(r.paidAmount, 700);
         EXPECT_EQ(r.pendingAmount, 300);
         EXPECT_EQ(r.discountAmount, 50);
         // 250 + 50. The second expense has a time in its date and its amount as text, and still
         // counts; "lots" and a missing amount add nothing, and the last expense falls after the
         // range.
         EXPECT_EQ(r.totalExpenses, 300);
         // Only days with a bill or an appointment are listed, in date order. 12 March has nothing
         // but expenses and is absent.
         EXPECT_EQ(r.days, (std::vector<DayAmount>{{"2025-03-10", 400}, {"2025-03-11", 1600}}));
         // The Dashboard leaves the cancelled one out.
         EXPECT_EQ(ledger.dashboard(kToday).monthRevenue, 1600);
       }},
      {"TodaysExpensesCompareTheWholeDate",
       {expense("e1", {{"date", kToday}, {"amount", 120.25}}),
        expense("e2", {{"date", std::string(kToday) + "T09:00"}, {"amount", 1000}}),
        expense("e3", {{"date", kToday}, {"amount", " 30 "}}),
        expense("e4", {{"date", kToday}, {"amount", nullptr}})},
       [](const Ledger& ledger) {
         // 120.25 + 30. The expense with a time of day differs from today's text as a whole, so
         // the dashboard passes over it, while the report below goes by the day and adds its 1000.
         EXPECT_EQ(ledger.dashboard(kToday).todayExpenses, 150.25);
         EXPECT_EQ(ledger.revenue(kToday, kToday).totalExpenses, 1150.25);
       }},
      {"RowsThePageLeavesOutCountForNothing",
       {{APPOINTMENTS_TABLE, "a1", R"({"id":5,"date":"2025-03-15","price":100})"},
        {BILLS_TABLE, "b1", R"({"id":null,"date":"2025-03-15","totalAmount":100})"},
        {BILLS_TABLE, "b2", "not json"},
        {APPOINTMENTS_TABLE, "a2", R"({"id":"own-id","date":"2025-03-15","price":7})"}},
       [](const Ledger& ledger) {
         // An id inside the data that is present but not a string drops the row, as does text that
         // is not JSON. The last row's id differs from the key it was put under and it still
         // counts, leaving its price of 7 as the only revenue.
         const auto d = ledger.dashboard(kToday);
         EXPECT_EQ(d.todayRevenue, 7);
         EXPECT_EQ(d.todayAppointments, 1);
         // Dropped rows are not in the row count either, so it can be lower than the number of
         // puts.
         EXPECT_EQ(ledger.rowCount(APPOINTMENTS_TABLE), 1U);
         EXPECT_EQ(ledger.rowCount(BILLS_TABLE), 0U);
       }},
      {"DataThatIsNoObjectIsARowOfFallbacks",
       {{APPOINTMENTS_TABLE, "a1", "[1,2]"}},
       [](const Ledger& ledger) {
         // Valid JSON that is not an object is still kept as a row: its status falls back to
         // pending and its stylist to the empty name, which is listed like any other.
         const auto d = ledger.dashboard(kToday);
         EXPECT_EQ(d.pendingAppointments, 1);
         EXPECT_EQ(d.bookingsByStylist, (std::vector<StylistBookings>{{"", 1}}));
       }},
      {"StylistsAreCountedOverEveryDateAndStatusSortedByName",
       {appointment("a1", {{"stylist", "Ravi"}, {"date", "2020-01-01"}, {"status", "cancelled"}}),
        appointment("a2", {{"stylist", "Anita"}}),
        appointment("a3", {{"stylist", "Ra\\u0076i"}}),
        {APPOINTMENTS_TABLE, "a4", R"({"stylist":"Ra\u0076i"})"},
        appointment("a5", {{"stylist", "Ravi"}, {"date", "2030-01-01"}})},
       [](const Ledger& ledger) {
         // The a3 name holds a real backslash, so it stays a separate name; the a4 data is raw
         // JSON, where the same characters are an escape for "v", giving a third "Ravi". The
         // backslash sorts before "v", which sets the order of the last two.
         EXPECT_EQ(ledger.dashboard(kToday).bookingsByStylist,
                   (std::vector<StylistBookings>{{"Anita", 1}, {"Ra\\u0076i", 1}, {"Ravi", 3}}));
       }},
      {"TheSeriesIsTheFourteenDaysUpToToday",
       {bill("b1", {{"date", "2025-03-02"}, {"totalAmount", 5}}),
        bill("b2", {{"date", "2025-03-01"}, {"totalAmount", 6}}),
        appointment("a1", {{"date", "2025-03-02"}, {"price", 1.5}})},
       [](const Ledger& ledger) {
         const auto d = ledger.dashboard(kToday);
         // Fatal, because front() and back() below would be undefined on an empty series.
         ASSERT_EQ(d.series.size(), 14U);
         // 5 + 1.5 on the first day. The bill of 1 March is a day too early for the series but
         // still in the month: 6.5 + 6 = 12.5.
         EXPECT_EQ(d.series.front(), (SeriesPoint{"2025-03-02", 6.5}));
         EXPECT_EQ(d.series.back(), (SeriesPoint{kToday, 0}));
         EXPECT_EQ(d.monthRevenue, 12.5);
         EXPECT_EQ(d.weekRevenue, 0);
       }},
      {"NumbersTooLargeReadAsThePageReadsThem",
       {{APPOINTMENTS_TABLE, "a1", R"({"date":"2025-03-15","price":1e400})"},
        appointment("a2", {{"date", kToday}, {"price", 0.1}}),
        appointment("a3", {{"date", kToday}, {"price", 0.2}})},
       [](const Ledger& ledger) {
         // 1e400 overflows a double. Its price adds nothing, yet the appointment itself still
         // counts as one of today's three.
         const auto d = ledger.dashboard(kToday);
         EXPECT_EQ(d.todayAppointments, 3);
         // Summed exactly, rounded once.
         EXPECT_EQ(d.todayRevenue, 0.1 + 0.2);
       }},
  };
  return cases;
}

// The parameter is an index into the case table, not the case itself, which holds a std::function.
class RuleTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RuleTest, FiguresFollowThePagesRules) {
  // A reference into the static table, valid for the whole test.
  const RuleCase& rule = ruleCases()[GetParam()];
  Ledger ledger;
  // First pass: each row put once, in the order written.
  for (const auto& row : rule.rows) ledger.put(row.table, row.id, row.data);
  rule.check(ledger);
  // The same rows put again, in reverse, and after a removal and a put back: the same figures.
  Ledger again;
  for (auto it = rule.rows.rbegin(); it != rule.rows.rend(); ++it) {
    // The second put under the same table and id must replace the first. If it added to it, every
    // sum and count would double.
    again.put(it->table, it->id, it->data);
    again.put(it->table, it->id, it->data);
  }
  // Each row is taken out while the others stay, so a removal that took too much or too little
  // would show in the sums. This includes rows that were never counted, whose removal must change
  // nothing.
  for (const auto& row : rule.rows) {
    again.remove(row.table, row.id);
    again.put(row.table, row.id, row.data);
  }
  rule.check(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleTest, ::testing::Range<std::size_t>(0, ruleCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           // Uses the case's name in place of the bare index in test output and
                           // filters.
                           return std::string(ruleCases()[info.param].name);
                         });

TEST(FiguresLedger, AChangedOrRemovedRowIsTakenOutExactly) {
  Ledger ledger;
  ledger.put(BILLS_TABLE, "b1",
             R"({"date":"2025-03-15","totalAmount":0.1,"amountPaid":0.1,"mobile":"1"})");
  ledger.put(BILLS_TABLE, "b2", R"({"date":"2025-03-15","totalAmount":0.2,"mobile":"1"})");
  // 1e-30 is far too small to change a double near 0.3, so a plain running sum would lose it on
  // adding and could not take it out properly afterwards.
  ledger.put(BILLS_TABLE, "b3", R"({"date":"2025-03-15","totalAmount":1e-30,"mobile":"2"})");
  ledger.put(APPOINTMENTS_TABLE, "a1", R"({"date":"2025-03-15","stylist":"Ravi","mobile":"2"})");
  // Mobile "1" is on two bills and "2" on a bill and an appointment.
  EXPECT_EQ(ledger.dashboard(kToday).customers, 2);
  ledger.remove(BILLS_TABLE, "b1");
  ledger.remove(BILLS_TABLE, "b3");
  auto r = ledger.revenue(kToday, kToday);
  // Compared exactly on purpose: in doubles, 0.1 + 0.2 - 0.1 gives slightly more than 0.2, so a
  // ledger that added and subtracted plain doubles would fail here.
  EXPECT_EQ(r.totalRevenue, 0.2);
  EXPECT_EQ(r.paidAmount, 0);
  EXPECT_EQ(r.pendingAmount, 0.2);
  // Each mobile has lost one of its two rows and is still held by the other, so a mobile may go
  // only with its last row.
  EXPECT_EQ(ledger.dashboard(kToday).customers, 2);
  // The bill moves to another day and another mobile; the appointment to another stylist.
  ledger.put(BILLS_TABLE, "b2", R"({"date":"2025-03-14","totalAmount":0.2,"mobile":"3"})");
  ledger.put(APPOINTMENTS_TABLE, "a1", R"({"date":"2025-03-15","stylist":"Anita"})");
  r = ledger.revenue(kToday, kToday);
  EXPECT_EQ(r.totalRevenue, 0);
  EXPECT_EQ(r.billCount, 0);
  // The day stays listed at 0 because the appointment, which has no price, still lies on it.
  EXPECT_EQ(r.days, (std::vector<DayAmount>{{kToday, 0}}));
  const auto d = ledger.dashboard(kToday);
  // Only "3" is left: the bill gave up "1", and the new appointment data has no mobile.
  EXPECT_EQ(d.customers, 1);
  EXPECT_EQ(d.bookingsByStylist, (std::vector<StylistBookings>{{"Anita", 1}}));
  ledger.clear(APPOINTMENTS_TABLE);
  ledger.clear(BILLS_TABLE);
  // The widest range of days, so a day entry left behind by the clears would show up.
  EXPECT_EQ(ledger.revenue("2000-01-01", "2999-12-31"),
            (RevenueFigures{"2000-01-01", "2999-12-31", 0, 0, 0, 0, 0, 0, {}}));
}

TEST(FiguresRows, NumericTextsFollowThePagesPattern) {
  // The pattern these cases trace: an optional minus, digits, then optionally a point with digits
  // after it, with white space allowed around the whole.
  EXPECT_EQ(numericText(" 1200.50 "), 1200.5);
  EXPECT_EQ(numericText("45"), 45);
  EXPECT_EQ(numericText("-3.25"), -3.25);
  EXPECT_EQ(numericText("\t\n7\r"), 7);
  EXPECT_EQ(numericText("\u00a08\u00a0"), 8);
  EXPECT_EQ(numericText("\ufeff9\u2028"), 9);
  EXPECT_EQ(numericText("\u30001\u2029"), 1);
  EXPECT_EQ(numericText("00012"), 12);
  EXPECT_EQ(numericText("0.1"), 0.1);
  // Longer than a double can hold exactly; the result must be the same nearest double the compiler
  // picks for the literal.
  EXPECT_EQ(numericText("123456789012345678901234567890"), 123456789012345678901234567890.0);
  EXPECT_EQ(numericText("0.30000000000000004441"), 0.30000000000000004441);
  // Refused means no value, not 0. The last entry is a zero-width space, which is not trimmed,
  // unlike the Unicode spaces above.
  for (const char* refused : {"", " ", "+5", "- 5", ".5", "5.", "1e3", "1,200", "0x10", "five",
                              "Infinity", "5 5", "\u200b5"}) {
    EXPECT_FALSE(numericText(refused).has_value()) << refused;
  }
  // Too many digits for a double give infinity and not a refusal, as the text does fit the
  // pattern.
  EXPECT_EQ(numericText(std::string(400, '9')), HUGE_VAL);
}

TEST(FiguresRows, RowsReadTheFieldsTheDecodersRead) {
  // The data is laid out to mislead a shallow scan: escaped quotes, a nested object with its own
  // date and price, and a closing brace inside a string. Only the outermost members may be read.
  const auto a = readAppointment(
      R"({"clientName":"A \"quoted\" name","items":[{"date":"no","price":9}],"note":{"x":"}"},)"
      R"("date":"2025-03-15","time":"10:30 AM","price":"450","status":"no-show",)"
      R"("mobile":"98\u00a01","stylist":"Pri\u0079a \ud83d\ude00","durationMinutes":60})");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->date, "2025-03-15");
  EXPECT_EQ(a->price, 450);
  EXPECT_EQ(a->status, AppointmentStatus::noShow);
  EXPECT_EQ(a->mobile, "98\u00a01");
  // Checks both kinds of escape: a plain one for "y", and a surrogate pair that must join into a
  // single character.
  EXPECT_EQ(a->stylist, "Priya \U0001F600");
  EXPECT_EQ(a->time, "10:30 AM");

  // A member named twice takes its last value; white space between tokens is read through.
  const auto b = readBill(" { \"totalAmount\" : 5 , \"totalAmount\" : 7.5 ,\n\"date\":5 } ");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->totalAmount, 7.5);
  // A date that is not a string reads as empty, and the bill is still accepted.
  EXPECT_EQ(b->day, "");

  const auto e = readExpense(R"({"amount":"x","date":"2025-03-15T10:00"})");
  ASSERT_TRUE(e);
  // An amount that is not a number is left without a value, while the row itself is kept.
  EXPECT_FALSE(e->amount.has_value());
  // The expense keeps its date whole, which the dashboard's comparison with today depends on.
  EXPECT_EQ(e->date, "2025-03-15T10:00");
  EXPECT_EQ(readExpense(R"({"amount":-12.5})")->amount, -12.5);

  // Separates a row left out (an id that is not a string, broken JSON) from a row kept with
  // fallbacks (no id, or a bare null).
  EXPECT_FALSE(readBill(R"({"id":1})"));
  EXPECT_FALSE(readBill("{"));
  EXPECT_TRUE(readBill(R"({"id":"x"})"));
  EXPECT_TRUE(readBill("null"));
}

TEST(FiguresRows, TheDayOfADateIsItsFirstTenUnits) {
  EXPECT_EQ(dayOf("2025-03-15T10:00:00.000Z"), "2025-03-15");
  EXPECT_EQ(dayOf("2025-03-15"), "2025-03-15");
  EXPECT_EQ(dayOf("short"), "short");
  EXPECT_EQ(dayOf(""), "");
  // Units are UTF-16 code units, not bytes: each numeral is one unit but three bytes in UTF-8, so
  // thirty bytes are kept.
  EXPECT_EQ(dayOf("ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪ"), "ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ");
  // The emoji takes two units, so 8 + 2 fills the ten exactly and only the "x" is cut.
  EXPECT_EQ(dayOf("12345678\U0001F600x"), "12345678\U0001F600");
  // The pair cut in two: the first half kept, as three WTF-8 bytes.
  EXPECT_EQ(dayOf("123456789\U0001F600"), "123456789\xED\xA0\xBD");
}

TEST(FiguresDays, OnlyRealDaysFrom2000To2999AreDays) {
  // 2000 is a leap year because it divides by 400; 2100, refused below, is not.
  for (const char* day : {"2000-01-01", "2999-12-31", "2024-02-29", "2025-12-31", "2000-02-29"}) {
    EXPECT_TRUE(isFiguresDay(day)) << day;
  }
  // The form is strict as well: two-digit months and days, hyphens, ASCII digits and nothing
  // before or after.
  for (const char* day : {"", "1999-12-31", "3000-01-01", "2025-02-29", "2100-02-29", "2025-02-30",
                          "2025-13-01", "2025-00-10", "2025-04-31", "2025-04-00", "2025-3-05",
                          "2025-03-05x", "2025/03/05", "２０２５-03-05", " 2025-03-05"}) {
    EXPECT_FALSE(isFiguresDay(day)) << day;
  }
}

TEST(FiguresDays, DaysAreCountedOnTheCalendar) {
  EXPECT_EQ(addDays("2025-03-01", -1), "2025-02-28");
  EXPECT_EQ(addDays("2024-03-01", -1), "2024-02-29");
  // Thirteen days back is the step from today to the first day of the series, here across a year's
  // end.
  EXPECT_EQ(addDays("2025-01-05", -13), "2024-12-23");
  // The result may fall before 2000, outside the days isFiguresDay accepts, so a window that
  // starts near the lower limit still gets a proper date.
  EXPECT_EQ(addDays("2000-01-01", -6), "1999-12-26");
  EXPECT_EQ(addDays("2025-12-31", 1), "2026-01-01");
  EXPECT_EQ(addDays("2025-03-15", 0), "2025-03-15");
  EXPECT_EQ(firstOfMonth("2025-03-15"), "2025-03-01");
}

}  // namespace
}  // namespace velmora::figures
