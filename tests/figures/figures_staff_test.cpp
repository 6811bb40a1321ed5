// The Staff page's jobs and takings per name as the ledger keeps them (app/pages/catalog/
// staffFigures.ts over the decoded appointments and bills): which rows count, under which name,
// on the day and in the month.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"
#include "tests/figures/ledger_rows.hpp"

// A namespace of its own: the folder's tests are built as one unit.
namespace velmora::figures::staff_work {
namespace {

// Must lie inside kMonth, because most cases expect a row dated on this day in both lists. The raw
// JSON rows and the placeholder row in the parameterised test spell the same date out as text, so
// a new value here has to be changed there too.
constexpr const char* kDay = "2025-03-15";
constexpr const char* kMonth = "2025-03";

using ledger_rows::appointment;
using ledger_rows::bill;
using ledger_rows::Row;

// An appointment of `stylist` on `date` at `price`.
Row job(std::string id, const Json& stylist, const Json& date, const Json& price) {
  // The fields are Json rather than strings so that a case can pass a number, null or an array as
  // the stylist or date. A field that is missing altogether can't be written this way; those cases
  // call appointment() directly.
  return appointment(std::move(id), {{"stylist", stylist}, {"date", date}, {"price", price}});
}
// A bill naming `staffName` on `date` for `total`.
Row takings(std::string id, const Json& staffName, const Json& date, const Json& total) {
  return bill(std::move(id), {{"staffName", staffName}, {"date", date}, {"totalAmount", total}});
}

// One rule: the rows to put, then the lists expected for kDay and kMonth. The lists are compared
// as vectors, so their order is part of the expectation. The name becomes part of the test's name,
// which gtest limits to letters, digits and underscores and wants unique.
struct StaffCase {
  const char* name;
  std::vector<Row> rows;
  std::vector<StaffWork> onDay;
  std::vector<StaffWork> inMonth;
};

// A static inside the function is built on first use. The suite registration below asks for its
// size while the program's statics are still being set up, and a plain global in another unit
// might not be ready by then.
const std::vector<StaffCase>& staffCases() {
  // Amounts are often doubling numbers, so a total tells which rows were counted. In the
  // whole-date case the day's 28 is 4 + 8 + 16: one job with the exact date and two bills whose
  // first ten characters match. The month's 63 takes in all six rows. In the first case 500 + 200
  // + 300 gives 1000, so true, "1,200" and a missing price each add a job but no money.
  static const std::vector<StaffCase> cases = {
      {"EveryStatusIsAJobAtItsPriceAsDecoded",
       {appointment("a1", {{"stylist", "Meera"}, {"date", kDay}, {"price", 500}}),
        appointment(
            "a2", {{"stylist", "Meera"}, {"date", kDay}, {"price", 200}, {"status", "cancelled"}}),
        appointment(
            "a3",
            {{"stylist", "Meera"}, {"date", kDay}, {"price", " 300 "}, {"status", "no-show"}}),
        appointment("a4",
                    {{"stylist", "Meera"}, {"date", kDay}, {"price", true}, {"status", "waiting"}}),
        appointment("a5", {{"stylist", "Meera"}, {"date", kDay}, {"price", "1,200"}}),
        appointment("a6", {{"stylist", "Meera"}, {"date", kDay}})},
       {{"Meera", 6, 1000}},
       {{"Meera", 6, 1000}}},
      {"AStylistThatIsNoTextWorksUnderTheEmptyName",
       {appointment("a1", {{"date", kDay}, {"price", 10}}), job("a2", 5, kDay, 20),
        job("a3", nullptr, kDay, 40), job("a4", "", kDay, 80),
        job("a5", Json::array({"Meera"}), kDay, 160)},
       {{"", 5, 310}},
       {{"", 5, 310}}},
      {"ABillAddsItsTotalAndNoJobOnlyWhenItNamesSomeone",
       {job("a1", "Meera", kDay, 500), takings("b1", "Meera", kDay, 700),
        takings("b2", "", kDay, 50), bill("b3", {{"date", kDay}, {"totalAmount", 60}}),
        takings("b4", 7, kDay, 80), takings("b5", nullptr, kDay, 90),
        // Named, with nothing to add: the name is listed all the same.
        takings("b6", "Ravi", kDay, 0), takings("b7", "Sana", kDay, "nothing")},
       {{"Meera", 1, 1200}, {"Ravi", 0, 0}, {"Sana", 0, 0}},
       {{"Meera", 1, 1200}, {"Ravi", 0, 0}, {"Sana", 0, 0}}},
      {"TheDayIsTheAppointmentsWholeDateAndTheBillsFirstTenUnits",
       {job("a1", "Meera", "2025-03-15T10:00", 1), job("a2", "Meera", "2025-03-15 ", 2),
        job("a3", "Meera", kDay, 4), takings("b1", "Meera", "2025-03-15T18:30:00.000Z", 8),
        takings("b2", "Meera", "2025-03-15 late", 16), takings("b3", "Meera", "2025-03-1", 32)},
       {{"Meera", 1, 28}},
       {{"Meera", 3, 63}}},
      {"TheMonthIsEveryDateThatBeginsWithIt",
       {job("a1", "Meera", "2025-03-01", 1), job("a2", "Meera", "2025-03-31T23:59", 2),
        job("a3", "Meera", "2025-03", 4), job("a4", "Meera", "2025-03xyz", 8),
        job("a5", "Meera", "2025-3-15", 16), job("a6", "Meera", "2025-04-01", 32),
        job("a7", "Meera", "2025-02-28T23:59", 64), job("a8", "Meera", "2025-0", 128),
        job("a9", "Meera", " 2025-03-15", 256), job("a10", "Meera", 20250315, 512),
        takings("b1", "Meera", "2025-03", 1024), takings("b2", "Meera", "2025-04-01T00:00", 2048),
        takings("b3", "Meera", "", 4096)},
       {},
       {{"Meera", 4, 1039}}},
      {"NamesAreTheirExactTextInUtf16Order",
       // By UTF-8 bytes the full-width letter would come before the emoji's surrogate pair.
       {job("a1", "\uFF21bha", kDay, 1), job("a2", "\U0001F600 Star", kDay, 2),
        job("a3", "anita", kDay, 4), job("a4", "Anita", kDay, 8), job("a5", "Anita ", kDay, 16),
        takings("b1", "\u00C9mile", kDay, 32), job("a6", "", kDay, 64)},
       {{"", 1, 64},
        {"Anita", 1, 8},
        {"Anita ", 1, 16},
        {"anita", 1, 4},
        {"\u00C9mile", 0, 32},
        {"\U0001F600 Star", 1, 2},
        {"\uFF21bha", 1, 1}},
       {{"", 1, 64},
        {"Anita", 1, 8},
        {"Anita ", 1, 16},
        {"anita", 1, 4},
        {"\u00C9mile", 0, 32},
        {"\U0001F600 Star", 1, 2},
        {"\uFF21bha", 1, 1}}},
      {"ANameIsListedOnlyInThePeriodsOfItsRows",
       {job("a1", "Meera", kDay, 100), job("a2", "Ravi", "2025-03-02", 200),
        takings("b1", "Sana", "2025-02-15T10:00:00.000Z", 300),
        takings("b2", "Ravi", "2025-03-15T09:00:00.000Z", 50)},
       {{"Meera", 1, 100}, {"Ravi", 0, 50}},
       {{"Meera", 1, 100}, {"Ravi", 1, 250}}},
      {"NumbersThatAreNotFiniteCountAsNothing",
       {{APPOINTMENTS_TABLE, "a1", R"({"stylist":"Meera","date":"2025-03-15","price":1e400})"},
        job("a2", "Meera", kDay, std::string(400, '9')),
        takings("b1", "Meera", kDay, std::string(400, '9')),
        job("a3", "Meera", kDay, 0.1),
        takings("b2", "Meera", kDay, 0.2)},
       {{"Meera", 3, 0.1 + 0.2}},
       {{"Meera", 3, 0.1 + 0.2}}},
      {"RowsThePageLeavesOutCountForNothing",
       {{APPOINTMENTS_TABLE, "a1", R"({"id":5,"stylist":"Meera","date":"2025-03-15","price":9})"},
        {BILLS_TABLE, "b1", R"({"id":null,"staffName":"Meera","date":"2025-03-15"})"},
        {BILLS_TABLE, "b2", "not json"},
        // No object: a row of fallbacks, on no day.
        {APPOINTMENTS_TABLE, "a2", "[1,2]"},
        {APPOINTMENTS_TABLE, "a3", R"({"id":"own","stylist":"Ravi","date":"2025-03-15"})"}},
       {{"Ravi", 1, 0}},
       {{"Ravi", 1, 0}}},
  };
  return cases;
}

// The parameter is an index into staffCases(), not the case itself.
class StaffTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StaffTest, WorkIsCountedAsThePageCountsIt) {
  const auto& rule = staffCases()[GetParam()];
  // The figures carry the day and month they were asked for, so the comparison covers those as
  // well as the two lists.
  const StaffFigures expected{kDay, kMonth, rule.onDay, rule.inMonth};
  Ledger ledger;
  for (const auto& row : rule.rows) ledger.put(row.table, row.id, row.data);
  // An expectation, not an assertion, so the second ledger is still tried when this one differs.
  EXPECT_EQ(ledger.staff(kDay, kMonth), expected);
  // Each row put first as other work, then removed and put back, in reverse: the same figures.
  Ledger again;
  for (const auto& row : rule.rows) {
    // One text serves both tables: appointments are counted by stylist and bills by staffName. It
    // is dated on the tested day, so any of it left behind would show up as "Other" in both lists.
    again.put(row.table, row.id, R"({"stylist":"Other","staffName":"Other","date":"2025-03-15"})");
  }
  for (auto row = rule.rows.rbegin(); row != rule.rows.rend(); ++row) {
    // Replaces the placeholder under the same table and id. This must take the old work away even
    // when the new text can't be decoded, as with the "not json" bill.
    again.put(row->table, row->id, row->data);
    // Taking the real row out again checks that removal undoes exactly what the put added. An
    // infinite price let into a running total would leave NaN here, since infinity minus infinity
    // is not a number.
    again.remove(row->table, row->id);
    again.put(row->table, row->id, row->data);
  }
  EXPECT_EQ(again.staff(kDay, kMonth), expected);
}

// Range leaves out its end, so the indexes run from 0 to size() - 1 and a case added to the table
// is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, StaffTest, ::testing::Range<std::size_t>(0, staffCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(staffCases()[info.param].name);
                         });

// Follows one appointment and one bill through changes of name, date and presence. A name must
// leave a period's list once its last row there is gone, not stay with zeros.
TEST(FiguresStaff, WorkMovesWithItsRowAndGoesWithTheLast) {
  Ledger ledger;
  // Just the data text of the built row is used; the table and id are given to put() separately,
  // and putting the same id again later replaces the row.
  ledger.put(APPOINTMENTS_TABLE, "a1", job("a1", "Meera", kDay, 500).data);
  ledger.put(BILLS_TABLE, "b1", takings("b1", "Meera", kDay, 700).data);
  // Asks the ledger afresh at each call, so each check sees the changes made just before it.
  const auto work = [&] { return ledger.staff(kDay, kMonth); };
  // An assertion, since the later steps mean nothing if the start is wrong: one job at 500 plus a
  // bill of 700 makes 1200.
  ASSERT_EQ(work().onDay, (std::vector<StaffWork>{{"Meera", 1, 1200}}));
  // To another stylist; the bill to another month.
  ledger.put(APPOINTMENTS_TABLE, "a1", job("a1", "Ravi", kDay, 500).data);
  ledger.put(BILLS_TABLE, "b1", takings("b1", "Meera", "2025-04-15", 700).data);
  EXPECT_EQ(work(), (StaffFigures{kDay, kMonth, {{"Ravi", 1, 500}}, {{"Ravi", 1, 500}}}));
  // The same ledger answers for another period. The bill brought its 700 to April but no job,
  // hence the count of 0.
  EXPECT_EQ(ledger.staff("2025-04-15", "2025-04").onDay,
            (std::vector<StaffWork>{{"Meera", 0, 700}}));
  // The bill now names no one: Meera has no work left anywhere.
  ledger.put(BILLS_TABLE, "b1", takings("b1", "", "2025-04-15", 700).data);
  EXPECT_EQ(ledger.staff("2025-04-15", "2025-04"), (StaffFigures{"2025-04-15", "2025-04", {}, {}}));
  // This was Ravi's last row, so March is empty again.
  ledger.remove(APPOINTMENTS_TABLE, "a1");
  EXPECT_EQ(work(), (StaffFigures{kDay, kMonth, {}, {}}));
  // Back, and the tables cleared at once.
  ledger.put(APPOINTMENTS_TABLE, "a1", job("a1", "Ravi", kDay, 500).data);
  ledger.put(BILLS_TABLE, "b1", takings("b1", "Meera", kDay, 700).data);
  // Clearing drops one table's share of a name. Meera's bill stays with 0 jobs and 700, while
  // Ravi, who had just the appointment, disappears.
  ledger.clear(APPOINTMENTS_TABLE);
  EXPECT_EQ(work().inMonth, (std::vector<StaffWork>{{"Meera", 0, 700}}));
  ledger.clear(BILLS_TABLE);
  EXPECT_EQ(work(), (StaffFigures{kDay, kMonth, {}, {}}));
}

// The three amounts lie on different days and in both tables, so the month has to join them
// without rounding in between. None falls on kDay, which is why the month's list alone is
// compared.
TEST(FiguresStaff, AMonthSumsItsDaysExactly) {
  Ledger ledger;
  ledger.put(APPOINTMENTS_TABLE, "a1", job("a1", "Meera", "2025-03-01", 0.1).data);
  ledger.put(APPOINTMENTS_TABLE, "a2", job("a2", "Meera", "2025-03-02", 0.2).data);
  ledger.put(BILLS_TABLE, "b1", takings("b1", "Meera", "2025-03-03", 0.3).data);
  // Added in turn they make 0.6000000000000001; whatever the order, the exact sum is 0.6.
  EXPECT_EQ(ledger.staff(kDay, kMonth).inMonth, (std::vector<StaffWork>{{"Meera", 2, 0.6}}));
}

}  // namespace
}  // namespace velmora::figures::staff_work
