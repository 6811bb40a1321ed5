// The Expenses page's list and totals as the ledger keeps them (app/pages/expenses/totals.ts over
// the decoded expenses): newest day first, every amount spent and the totals per category.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"

// A namespace of its own: the folder's tests are built as one unit.
namespace velmora::figures::expense_list {
namespace {

// Runs hand-worked sets of stored expenses through a Ledger and compares its list, count, total
// and category totals. Each set fills two ledgers, one in reverse order and one by putting,
// removing and putting again, so an answer that depends on the path of the writes and not on the
// final rows fails. Two further tests change one ledger step by step to watch the order of equal
// categories, and hold partial windows against slices of the whole list. This constant, given as
// the count, asks for everything from the start place on.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// createdAt is compared as text, so short marks such as "01" order the rows as well as full
// timestamps do.
struct Stored {
  std::string id;
  std::string createdAt;
  // Kept as text and not as Json, so that a case can hold what spent() cannot write: 1e400, a
  // missing member or text that is not JSON.
  std::string data;  // the stored data text
};

// The three values are Json, so a case can pass a number, null or true where the page expects
// text.
Stored spent(std::string id, std::string createdAt, const Json& date, const Json& category,
             const Json& amount) {
  return {std::move(id), std::move(createdAt),
          util::toJson(Json{{"date", date}, {"category", category}, {"amount", amount}})};
}

// Put in reverse, so that only createdAt and the ids give the record order.
void putExpenses(Ledger& ledger, const std::vector<Stored>& rows) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    ledger.put(EXPENSES_TABLE, row->id, row->data, row->createdAt);
  }
}

std::string renderedList(const ExpensesWindow& list) {
  std::string out;
  for (const auto& expense : list.window) {
    // No space before the first id, so an empty list gives "", which the NoExpenses case expects.
    if (!out.empty()) out += ' ';
    out += expense.id;
  }
  return out;
}

struct ExpensesCase {
  const char* name;
  std::vector<Stored> rows;
  const char* list;  // the ids, newest day first
  // Compared exactly, which works because the sums have exact binary values: 100 + 45 + 12.5 - 20
  // = 137.5 in the case of odd amounts.
  double total;
  // In the order the ledger must give. Supplies (200 + 300), Rent and Tea all reach 500, and
  // Supplies leads because e1 is the earliest record of the three. Power has no readable amount
  // and still stands with 0, above Refund at -50.
  std::vector<CategoryTotal> byCategory;
};

const std::vector<ExpensesCase>& expensesCases() {
  // Built at the first call and kept, so the suite below can ask for the size before a test runs
  // and the references taken by the tests stay valid.
  static const std::vector<ExpensesCase> cases = {
      {"LaterDatesFirstOneDateInRecordOrder",
       {spent("e1", "01", "2025-03-01", "Rent", 100), spent("e2", "02", "2025-03-05", "Rent", 100),
        spent("e3", "03", "2025-03-01", "Rent", 100), spent("e4", "04", "2025-02-28", "Rent", 100),
        spent("e5", "05", "2025-03-05", "Rent", 100)},
       "e2 e5 e1 e3 e4",
       500,
       {{"Rent", 500}}},
      {"RecordOrderIsCreatedAtThenIdAndDatesAreWholeTexts",
       {spent("b", "2025-03-01T09:00", "2025-03-01", "Tea", 1),
        spent("a", "2025-03-01T09:00", "2025-03-01", "Tea", 1),
        spent("c", "2025-03-01T08:00", "2025-03-01", "Tea", 1),
        spent("stamp", "2025-03-01T10:00", "2025-03-01T10:00", "Tea", 1),
        spent("blank", "2025-03-01T11:00", "", "Tea", 1),
        spent("number", "2025-03-01T12:00", 20250302, "Tea", 1)},
       "stamp c a b blank number",
       6,
       {{"Tea", 6}}},
      {"EveryFiniteAmountCountsAndAnyOtherIsNothing",
       {spent("e1", "01", "2025-03-01", "Rent", 100),
        spent("e2", "02", "2025-03-01", "Rent", "45"),
        spent("e3", "03", "2025-03-01", "Rent", " 12.5 "),
        spent("e4", "04", "2025-03-01", "Rent", "lots"),
        spent("e5", "05", "2025-03-01", "Rent", nullptr),
        spent("e6", "06", "2025-03-01", "Rent", true),
        spent("e7", "07", "2025-03-01", "Rent", std::string(400, '9')),
        {"e8", "08", R"({"date":"2025-03-01","category":"Rent","amount":1e400})"},
        {"e9", "09", R"({"date":"2025-03-01","category":"Rent"})"},
        spent("e10", "10", "2025-03-01", "Rent", -20)},
       "e1 e2 e3 e4 e5 e6 e7 e8 e9 e10",
       137.5,
       {{"Rent", 137.5}}},
      {"CategoriesLargestFirstEqualOnesAsFirstMetInRecordOrder",
       {spent("e1", "01", "2025-03-09", "Supplies", 200),
        spent("e2", "02", "2025-03-01", "Rent", 500), spent("e3", "03", "2025-03-02", "Tea", 500),
        spent("e4", "04", "2025-03-10", "Supplies", 300),
        spent("e5", "05", "2025-03-03", "Wages", 600),
        spent("e6", "06", "2025-03-03", "Power", "x"),
        spent("e7", "07", "2025-03-03", "Refund", -50)},
       "e4 e1 e5 e6 e7 e3 e2",
       2050,
       {{"Wages", 600},
        {"Supplies", 500},
        {"Rent", 500},
        {"Tea", 500},
        {"Power", 0},
        {"Refund", -50}}},
      {"ACategoryIsItsExactTextAndOneThatIsNoTextIsEmpty",
       {spent("e1", "01", "2025-03-01", "Rent", 1),
        spent("e2", "02", "2025-03-01", "rent", 2),
        spent("e3", "03", "2025-03-01", "Rent ", 4),
        spent("e4", "04", "2025-03-01", 5, 8),
        spent("e5", "05", "2025-03-01", nullptr, 16),
        spent("e6", "06", "2025-03-01", "", 32),
        {"e7", "07", R"({"date":"2025-03-01","amount":64})"}},
       "e1 e2 e3 e4 e5 e6 e7",
       127,
       {{"", 120}, {"Rent ", 4}, {"rent", 2}, {"Rent", 1}}},
      {"ExpensesThePageLeavesOutCountForNothing",
       {{"e1", "01", R"({"id":5,"date":"2025-03-01","category":"Rent","amount":9})"},
        {"e2", "02", "not json"},
        {"e3", "03", R"({"id":"own","date":"2025-03-02","category":"Rent","amount":3})"},
        // No object: a row of fallbacks, listed last with the empty date.
        {"e4", "04", "[1,2]"}},
       // Listed by the record's id, which the window's row is read by.
       "e3 e4",
       3,
       {{"Rent", 3}, {"", 0}}},
      {"NoExpenses", {}, "", 0, {}},
  };
  return cases;
}

// The parameter is a place in expensesCases(), not the case itself, so a failure is read by the
// case's name.
class ExpensesTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExpensesTest, TheListAndTotalsFollowThePagesRules) {
  const auto& rule = expensesCases()[GetParam()];
  const auto check = [&](const Ledger& ledger) {
    const auto list = ledger.expenses(0, kAll);
    EXPECT_EQ(renderedList(list), rule.list);
    // The count covers the whole table and the window was asked for in full, so rows left out must
    // be missing from both.
    EXPECT_EQ(static_cast<std::size_t>(list.expenses), list.window.size());
    EXPECT_EQ(list.total, rule.total);
    EXPECT_EQ(list.byCategory, rule.byCategory);
  };
  Ledger ledger;
  putExpenses(ledger, rule.rows);
  check(ledger);
  // Each expense put first as another, then removed and put back in record order.
  Ledger again;
  for (const auto& row : rule.rows) {
    // The day, the amount of 9 and the createdAt "00" differ from the final rows, so anything left
    // of them would show in the order or the totals.
    again.put(EXPENSES_TABLE, row.id, R"({"date":"2025-03-31","category":"Rent","amount":9})",
              "00");
  }
  // Replacing, removing and adding again makes the ledger take each expense out of its totals
  // twice before the last put.
  for (const auto& row : rule.rows) {
    again.put(EXPENSES_TABLE, row.id, row.data, row.createdAt);
    again.remove(EXPENSES_TABLE, row.id);
    again.put(EXPENSES_TABLE, row.id, row.data, row.createdAt);
  }
  check(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpensesTest,
                         ::testing::Range<std::size_t>(0, expensesCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           // GoogleTest wants these names unique and made of letters and digits,
                           // which is why the cases are named without spaces.
                           return std::string(expensesCases()[info.param].name);
                         });

TEST(FiguresExpenses, ACategorysFirstExpenseGoneTheNextOneIsFirst) {
  Ledger ledger;
  putExpenses(ledger, {spent("r1", "01", "2025-03-01", "Rent", 100),
                       spent("t1", "02", "2025-03-01", "Tea", 100),
                       spent("r2", "03", "2025-03-02", "Rent", 0)});
  // Asks for a window of one row, since the category totals cover the whole table whatever the
  // window.
  const auto categories = [&] {
    std::vector<std::string> out;
    for (const auto& category : ledger.expenses(0, 1).byCategory) out.push_back(category.category);
    return out;
  };
  // Both stand at 100, so the order rests on the first record: "01" for Rent, "02" for Tea.
  ASSERT_EQ(categories(), (std::vector<std::string>{"Rent", "Tea"}));
  // Rent's first made now after Tea's.
  ledger.remove(EXPENSES_TABLE, "r1");
  // Rent is back at 100 through r2 alone, so the totals tie again and only its first record, now
  // "03", can put it after Tea.
  ledger.put(EXPENSES_TABLE, "r2", spent("r2", "03", "2025-03-02", "Rent", 100).data, "03");
  EXPECT_EQ(categories(), (std::vector<std::string>{"Tea", "Rent"}));
  // Back first in the table.
  ledger.put(EXPENSES_TABLE, "r1", spent("r1", "01", "2025-03-01", "Rent", 0).data, "01");
  // r1 adds 0, which leaves the tie and brings Rent's first record back to "01".
  EXPECT_EQ(categories(), (std::vector<std::string>{"Rent", "Tea"}));
  // Every Rent expense in another category: Rent is gone.
  ledger.put(EXPENSES_TABLE, "r1", spent("r1", "01", "2025-03-01", "Tea", 0).data, "01");
  ledger.put(EXPENSES_TABLE, "r2", spent("r2", "03", "2025-03-02", "Tea", 0).data, "03");
  // A total of 0 would not be enough to drop Rent; it goes because no expense names it any more.
  EXPECT_EQ(ledger.expenses(0, 1).byCategory, (std::vector<CategoryTotal>{{"Tea", 100}}));
  ledger.clear(EXPENSES_TABLE);
  // Equal to a default window, so no total or category outlives the clear.
  EXPECT_EQ(ledger.expenses(0, kAll), (ExpensesWindow{}));
}

TEST(FiguresExpenses, AWindowIsASliceOfTheWholeList) {
  Ledger ledger;
  std::vector<Stored> rows;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(10 + i);
    // Three rows fall on each of four dates. "2025-03-00" is no real day, but dates are compared
    // as text, so it simply sorts last.
    rows.push_back(spent("e" + n, n, "2025-03-0" + std::to_string(i % 4), "Rent", 1));
  }
  putExpenses(ledger, rows);
  const auto whole = ledger.expenses(0, kAll);
  ASSERT_EQ(renderedList(whole), "e13 e17 e21 e12 e16 e20 e11 e15 e19 e10 e14 e18");
  for (const auto& [from, count] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 1}, {3, 4}, {10, 100}, {11, 1}, {12, 1}, {kAll, kAll}}) {
    const auto window = ledger.expenses(from, count);
    // Count and total stay those of the whole table, even for windows that hold no row.
    EXPECT_EQ(window.expenses, 12);
    EXPECT_EQ(window.total, 12);
    std::vector<ListedRow> expected;
    // Written as i - from < count because from + count would overflow for the pair of largest
    // values. For {10, 100} it takes places 10 and 11.
    for (std::size_t i = from; i < whole.window.size() && i - from < count; ++i) {
      expected.push_back(whole.window[i]);
    }
    EXPECT_EQ(window.window, expected) << from << "+" << count;
  }
}

}  // namespace
}  // namespace velmora::figures::expense_list
