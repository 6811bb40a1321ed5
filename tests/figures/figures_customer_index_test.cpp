// The Customers page's list as the page shows it (orderedCustomerRows, segmentCounts and
// filterCustomerRows in app/pages/customers/customerList.ts), a window at a time. The expected
// orders and searches were worked out by node's localeCompare and toLowerCase.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/figures/figures_collation.hpp"
#include "core/figures/figures_customer_index.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

// A namespace of its own: the folder's tests are built as one unit.
namespace velmora::figures::customer_index {
namespace {

// Fills ledgers directly with put(), without a store, and checks the customers' list that
// customersWindow() returns: its order in a locale, its segments, its search and the part cut out
// of it. A customer's number comes from the place in the whole sorted list, while a row's index
// counts only the rows that match, and several tests rest on that difference. Most tests compare
// with lists written out by hand. The random one compares with a plain calculation that sorts and
// filters all rows again for each question. The last two cover which locale tags are accepted and
// which of them share one order.
constexpr const char* kStamp = "2025-01-01T00:00:00.000Z";

// Pads n to five digits, so 7 gives c00007. A longer number is kept whole, and the test on the
// length keeps the unsigned subtraction from wrapping.
std::string idOf(std::size_t n) {
  std::string digits = std::to_string(n);
  return "c" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

// A customer record per name, first met in the order given, each of a mobile of its own: the
// n-th 98111 and n in five digits.
void putRecords(Ledger& ledger, const std::vector<std::string>& names) {
  for (std::size_t n = 0; n < names.size(); ++n) {
    // Ids count from 0 and mobiles from 1: the first name gets the id c00000 and the mobile
    // 9811100001. Mobiles that differ keep equal names apart as separate customers.
    const Json data = {{"name", names[n]}, {"mobile", "98111" + idOf(n + 1).substr(1)}};
    ledger.put(CUSTOMERS_TABLE, idOf(n), util::toJson(data), kStamp);
  }
}

// By default asks in the root order for everyone, without a search. Only the first 500 rows come
// back, so a test on a longer list must give its own start and count.
CustomersWindow listed(const Ledger& ledger, std::string locale = "",
                       CustomerSegment segment = CustomerSegment::all, std::string search = "",
                       std::size_t from = 0, std::size_t count = 500) {
  return ledger.customersWindow({std::move(locale), segment, std::move(search), from, count});
}

std::vector<std::string> namesOf(const CustomersWindow& list) {
  std::vector<std::string> names;
  for (const auto& listed : list.window) names.push_back(listed.row.name);
  return names;
}

TEST(CustomerIndexTest, TheListIsInTheLocalesOrderAndEqualNamesKeepTheOrderFirstMet) {
  // Case, accents (composed and not), leading blanks and punctuation, digits, Devanagari, and a
  // name twice.
  const std::vector<std::string> mixed = {"Zed",
                                          "asha",
                                          "\u00C9mile",
                                          "ASHA",
                                          " Ravi",
                                          "Eve",
                                          "Asha",
                                          "Emile",
                                          "-Bob",
                                          "10 Kumar",
                                          "2 Kumar",
                                          "\u0906\u0936\u093E",
                                          "Asha \u0906\u0936\u093E",
                                          "(Ann)",
                                          "E\u0301mile",
                                          "ravi",
                                          "Asha"};
  // Indexes into the names above. Digits sort one by one, so 10 Kumar (9) comes before 2 Kumar
  // (10). Lower case comes before upper, as 1, 6, 16, 3 show, and the two equal names 6 and 16
  // stay as met. The composed and the combining spelling, 2 and 14, are equal as well.
  const std::vector<std::size_t> latinFirst = {4,  8, 13, 9,  10, 1,  6, 16, 3,
                                               12, 7, 2,  14, 5,  15, 0, 11};
  // Differs from the order above only in 11, the name wholly in Devanagari, which moves from the
  // end to just before the Latin letters.
  const std::vector<std::size_t> devanagariFirst = {4, 8,  13, 9, 10, 11, 1,  6, 16,
                                                    3, 12, 7,  2, 14, 5,  15, 0};
  // Root order sorts the accented letters beside A and O, while Swedish puts all three after Z.
  // The two expected orders below therefore differ for the same names.
  const std::vector<std::string> swedish = {"Zoe",       "\u00D6rjan", "Olle", "\u00C5sa",
                                            "\u00C4rla", "Adam",       "Oskar"};
  const struct {
    std::string locale;
    // A reference, so the lists of names must outlive the table of cases.
    const std::vector<std::string>& names;
    std::vector<std::size_t> order;  // indexes into `names`
  } cases[] = {
      {"", mixed, latinFirst},
      {"en-US", mixed, latinFirst},
      {"sv", mixed, latinFirst},
      {"hi-IN", mixed, devanagariFirst},
      {"", swedish, {5, 4, 3, 2, 1, 6, 0}},
      {"sv", swedish, {5, 2, 6, 0, 3, 4, 1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("locale '" + test.locale + "', " + test.names.front());
    Ledger ledger;
    putRecords(ledger, test.names);
    const auto list = listed(ledger, test.locale);
    // Must stop the test on failure, since the loop below uses the places of the expected order to
    // index the window.
    ASSERT_EQ(list.window.size(), test.order.size());
    for (std::size_t at = 0; at < test.order.size(); ++at) {
      const auto& row = list.window[at];
      EXPECT_EQ(row.index, static_cast<std::int64_t>(at));
      // The index counts from 0 and the number from 1: the row at index 0 is CUST-0001.
      EXPECT_EQ(row.customerId, customerNumber(at + 1));
      // The record says which of two equal names it is.
      EXPECT_EQ(row.row.recordId, idOf(test.order[at])) << at;
      EXPECT_EQ(row.row.name, test.names[test.order[at]]);
    }
  }
  EXPECT_EQ(customerNumber(1), "CUST-0001");
  EXPECT_EQ(customerNumber(9999), "CUST-9999");
  EXPECT_EQ(customerNumber(12345), "CUST-12345");
}

TEST(CustomerIndexTest, ASearchFindsNamesMobilesAndNumbersAsThePagesDoes) {
  Ledger ledger;
  putRecords(ledger, {"Asha Patil", "ASHA", "asha", "\u00C9MILE", "\u00C9mile Roy",
                      "\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3", "Ravi", "\u0130pek"});
  // Writes the seventh record again under its own id, so Ravi stays one customer and only the
  // mobile changes, to one with a blank inside.
  ledger.put(CUSTOMERS_TABLE, idOf(6), R"({"name":"Ravi","mobile":"98765 43210"})", kStamp);
  // A customer known from an appointment without a mobile has none.
  ledger.put(APPOINTMENTS_TABLE, "a1", R"({"clientName":"Kiran","mobile":"","price":0})", kStamp);
  // All nine in the order of the list, which the expected names of each case follow too.
  const std::vector<std::string> every = {
      "asha",       "ASHA",           "Asha Patil",
      "\u00C9MILE", "\u00C9mile Roy", "\u0130pek",
      "Kiran",      "Ravi",           "\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"};
  // A row is found by its name, its mobile or its number. 0003 finds asha by the mobile 9811100003
  // and Asha Patil by the number CUST-0003. A search of blanks alone counts as none, but blanks
  // beside other text are kept, so kiran with a blank after it finds nobody.
  const struct {
    std::string search;
    std::vector<std::string> names;
  } cases[] = {
      {"asha", {"asha", "ASHA", "Asha Patil"}},
      {"ASHA", {"asha", "ASHA", "Asha Patil"}},
      {"\u00E9mile", {"\u00C9MILE", "\u00C9mile Roy"}},
      {"\u00C9MILE", {"\u00C9MILE", "\u00C9mile Roy"}},
      // The name lower-cased ends in a final sigma, and so does a search typed in capitals.
      {"\u03B5\u03C5\u03C2", {"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"}},
      {"\u0395\u03A5\u03A3", {"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"}},
      {"\u03B5\u03C5\u03C3", {}},
      // A dotted capital I lower-cases to i and a combining dot.
      {"ipek", {}},
      {"i\u0307pek", {"\u0130pek"}},
      {"\u0130PEK", {"\u0130pek"}},
      {"", every},
      {"   ", every},
      {"\u3000\n", every},
      {"cust-00", every},
      {"CUST-0003", {"Asha Patil"}},
      // The mobile as typed, blanks and all; a number lower-cased.
      {"98765 4", {"Ravi"}},
      {" 4321", {"Ravi"}},
      {"0003", {"asha", "Asha Patil"}},
      {"1",
       {"asha", "ASHA", "Asha Patil", "\u00C9MILE", "\u00C9mile Roy", "\u0130pek", "Ravi",
        "\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"}},
      {"5 Roy", {}},
      {"kiran ", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("search '" + test.search + "'");
    const auto list = listed(ledger, "en-US", CustomerSegment::all, test.search);
    EXPECT_EQ(namesOf(list), test.names);
    EXPECT_EQ(list.matched, static_cast<std::int64_t>(test.names.size()));
    // The search narrows only the rows matched: eight records and the customer known from the
    // appointment are counted in each case.
    EXPECT_EQ(list.customers, 9);
    EXPECT_EQ(list.counts.all, 9);
  }
  // Without a mobile, no mobile member.
  const auto kiran = listed(ledger, "en-US", CustomerSegment::all, "kiran");
  ASSERT_EQ(kiran.window.size(), 1U);
  EXPECT_EQ(kiran.window[0].row.mobile, std::nullopt);
  // The only row matched still has the number of its place among all nine.
  EXPECT_EQ(kiran.window[0].customerId, "CUST-0007");
}

TEST(CustomerIndexTest, EachSegmentIsCountedOverEveryRowAndFiltersWithTheSearch) {
  const auto bill = [](Ledger& ledger, const std::string& id, const std::string& name,
                       const std::string& mobile, double total) {
    const Json data = {{"customerName", name}, {"mobile", mobile}, {"totalAmount", total}};
    ledger.put(BILLS_TABLE, id, util::toJson(data), kStamp);
  };
  const auto visit = [](Ledger& ledger, const std::string& id, const std::string& name,
                        const std::string& mobile, double price) {
    const Json data = {{"clientName", name}, {"mobile", mobile}, {"price", price}};
    ledger.put(APPOINTMENTS_TABLE, id, util::toJson(data), kStamp);
  };
  // Spends 1000, 500, 900, 2700 and 0: an average of 1020, high value from 1530.
  Ledger salon;
  bill(salon, "b1", "Anil", "901", 1000);
  visit(salon, "a1", "Bela", "902", 500);
  // Three appointments of 300 make a spend of 900 and more than one visit, so Chitra is a
  // returning customer.
  for (const std::string id : {"a2", "a3", "a4"}) visit(salon, id, "Chitra", "903", 300);
  visit(salon, "a5", "Dev", "904", 100);
  visit(salon, "a6", "Dev", "904", 100);
  // Appointments and bills with the same name and mobile make one customer: Dev's spend is 100 +
  // 100 + 2500 = 2700.
  bill(salon, "b2", "Dev", "904", 2500);
  // Known from a record alone, without visit or spend. Esha still counts as fresh, and as one of
  // the five the average is taken over.
  salon.put(CUSTOMERS_TABLE, "c1", R"({"name":"Esha","mobile":"905"})", kStamp);
  const struct {
    CustomerSegment segment;
    std::string search;
    std::vector<std::string> names;
  } cases[] = {
      {CustomerSegment::all, "", {"Anil", "Bela", "Chitra", "Dev", "Esha"}},
      {CustomerSegment::fresh, "", {"Anil", "Bela", "Esha"}},
      {CustomerSegment::returning, "", {"Chitra", "Dev"}},
      {CustomerSegment::highValue, "", {"Dev"}},
      {CustomerSegment::fresh, "e", {"Bela", "Esha"}},
      {CustomerSegment::returning, "E", {"Dev"}},
      {CustomerSegment::highValue, "ch", {}},
      {CustomerSegment::fresh, "cust-0005", {"Esha"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.search + " in segment " + std::to_string(static_cast<int>(test.segment)));
    const auto list = listed(salon, "", test.segment, test.search);
    EXPECT_EQ(namesOf(list), test.names);
    EXPECT_EQ(list.matched, static_cast<std::int64_t>(test.names.size()));
    // The same in every case, since neither segment nor search touches the counts. Fresh and
    // returning add up to all, while Dev is counted under both returning and high value.
    EXPECT_EQ(list.counts, (SegmentCounts{5, 3, 2, 1}));
  }

  // A spend of exactly 1.5 times the average is high value; with no spend at all, none is.
  Ledger edge;
  // The spends add up to 300 over three customers, an average of 100, so Anil's 150 is just on the
  // limit.
  bill(edge, "b1", "Anil", "901", 150);
  bill(edge, "b2", "Bela", "902", 50);
  bill(edge, "b3", "Chitra", "903", 100);
  EXPECT_EQ(namesOf(listed(edge, "", CustomerSegment::highValue)),
            std::vector<std::string>{"Anil"});
  // With an average of 0 the limit would be 0 too, and every spend of 0 would reach it, so the
  // average must be above 0.
  Ledger spentNothing;
  putRecords(spentNothing, {"Anil", "Bela"});
  EXPECT_EQ(listed(spentNothing, "", CustomerSegment::highValue).counts,
            (SegmentCounts{2, 2, 0, 0}));
  EXPECT_EQ(listed(Ledger(), "", CustomerSegment::highValue).counts, SegmentCounts{});
}

TEST(CustomerIndexTest, AWindowIsAPartOfTheRowsMatchedNumberedByThePlaceInTheWholeList) {
  // More than 9,999 rows, first met in the reverse of their order, so numbers reach five digits.
  constexpr std::size_t kRows = 10'005;
  // Padding makes the order by name the same as the order by number. n must have no more than five
  // digits, or the unsigned subtraction wraps.
  const auto nameOf = [](std::size_t n) {
    const std::string digits = std::to_string(n);
    return "Customer " + std::string(5 - digits.size(), '0') + digits;
  };
  std::vector<std::string> names;
  for (std::size_t n = kRows; n >= 1; --n) names.push_back(nameOf(n));
  Ledger ledger;
  putRecords(ledger, names);
  // A start this far out must give an empty window: start plus count would wrap round, with 500 to
  // 499, and could then look like a place within the list.
  constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max();
  // The search cust-1000 matches CUST-1000 and CUST-10000 to CUST-10005, seven rows. cust-00
  // matches CUST-0001 to CUST-0099, so a window from 97 has only two rows left.
  const struct {
    std::string search;
    std::size_t from;
    std::size_t count;
    std::int64_t matched;
    std::vector<std::string> numbers;  // the window's, each at index from, from + 1 and on
  } cases[] = {
      {"", 0, 3, 10'005, {"CUST-0001", "CUST-0002", "CUST-0003"}},
      {"", 5000, 2, 10'005, {"CUST-5001", "CUST-5002"}},
      {"", 10'003, 5, 10'005, {"CUST-10004", "CUST-10005"}},
      {"", 10'005, 5, 10'005, {}},
      {"", kFar, 500, 10'005, {}},
      {"cust-1000",
       0,
       10,
       7,
       {"CUST-1000", "CUST-10000", "CUST-10001", "CUST-10002", "CUST-10003", "CUST-10004",
        "CUST-10005"}},
      {"cust-1000", 6, 10, 7, {"CUST-10005"}},
      {"cust-1000", 7, 10, 7, {}},
      {"cust-00", 97, 10, 99, {"CUST-0098", "CUST-0099"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.search + "' from " + std::to_string(test.from));
    const auto list = listed(ledger, "", CustomerSegment::all, test.search, test.from, test.count);
    EXPECT_EQ(list.customers, 10'005);
    // Records alone bring no visits and no spend, so all customers are fresh and none is of high
    // value.
    EXPECT_EQ(list.counts, (SegmentCounts{10'005, 10'005, 0, 0}));
    EXPECT_EQ(list.matched, test.matched);
    ASSERT_EQ(list.window.size(), test.numbers.size());
    for (std::size_t at = 0; at < test.numbers.size(); ++at) {
      const auto& row = list.window[at];
      // Counted among the rows matched, not in the whole list: for cust-1000 from 6, the row at
      // index 6 is CUST-10005.
      EXPECT_EQ(row.index, static_cast<std::int64_t>(test.from + at));
      EXPECT_EQ(row.customerId, test.numbers[at]);
      // Customer n is the n-th by name.
      EXPECT_EQ(row.row.name, nameOf(std::stoul(test.numbers[at].substr(5))));
    }
  }
}

// The page's list worked out afresh from the merged rows, comparing names pair by pair.
CustomersWindow workedOutAfresh(const std::vector<CustomerDraft>& rows,
                                const CustomerQuery& query) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = query.locale.empty()
                                 ? icu::Locale::getRoot()
                                 : icu::Locale::forLanguageTag(query.locale, status);
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  // With normalization on, a letter with a combining accent compares equal to its composed form
  // even where the text is not normalized.
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts places instead of rows, and stably, so names the collator finds equal keep the order of
  // the merged rows. An unstable sort could give such customers each other's numbers.
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    UErrorCode compared = U_ZERO_ERROR;
    return collator->compare(icu::UnicodeString::fromUTF8(rows[a].name),
                             icu::UnicodeString::fromUTF8(rows[b].name), compared) == UCOL_LESS;
  });
  EXPECT_TRUE(U_SUCCESS(status));
  double total = 0;
  for (const auto& row : rows) total += row.totalSpend;
  const double average = rows.empty() ? 0 : total / static_cast<double>(rows.size());
  // Each row is either fresh or returning, split at one visit. High value is judged by spend alone
  // and can overlap both.
  const auto inSegment = [&](const CustomerDraft& row, CustomerSegment segment) {
    switch (segment) {
      case CustomerSegment::all:
        return true;
      case CustomerSegment::fresh:
        return row.visits <= 1;
      case CustomerSegment::returning:
        return row.visits > 1;
      case CustomerSegment::highValue:
        return average > 0 && row.totalSpend >= 1.5 * average;
    }
    return false;
  };
  CustomersWindow out;
  out.customers = static_cast<std::int64_t>(rows.size());
  const std::string lower = util::webLower(query.search);
  // The trimmed text only decides whether there is a search at all. The comparison below uses the
  // search with its blanks.
  const bool searching = !util::webTrim(query.search).empty();
  for (std::size_t place = 0; place < order.size(); ++place) {
    const CustomerDraft& row = rows[order[place]];
    // Counted before the filter below, so the counts cover every row whatever is asked for.
    out.counts.all += 1;
    out.counts.fresh += inSegment(row, CustomerSegment::fresh) ? 1 : 0;
    out.counts.returning += inSegment(row, CustomerSegment::returning) ? 1 : 0;
    out.counts.highValue += inSegment(row, CustomerSegment::highValue) ? 1 : 0;
    const std::string number = customerNumber(place + 1);
    // Name and number are compared in lower case, the mobile with the search as typed. Each is
    // searched by itself, so a match cannot run from one into the next.
    const bool found = !searching || util::webLower(row.name).find(lower) != std::string::npos ||
                       row.mobile.value_or("").find(query.search) != std::string::npos ||
                       util::webLower(number).find(lower) != std::string::npos;
    if (!found || !inSegment(row, query.segment)) continue;
    // Takes the number of matches so far as this row's index, then counts the row. Rows outside
    // the window are counted too, so matched is the full total.
    const auto index = static_cast<std::size_t>(out.matched++);
    // Subtracting after the first test cannot wrap, whereas adding the start and the count could
    // when the start is very large.
    if (index >= query.from && index - query.from < query.count) {
      out.window.push_back({static_cast<std::int64_t>(index), number, row});
    }
  }
  return out;
}

// Rows come, change and go over names that tie and differ only in case or accents, and the
// list is asked for in more locales than are kept, across searches and segments.
TEST(CustomerIndexTest, AKeptListAnswersAsOneWorkedOutAfresh) {
  std::mt19937 random(20'261'218);
  const auto below = [&](std::size_t n) {
    // n must be at least 1. Callers with a list that may be empty add to its size first.
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  const std::vector<std::string> names = {"asha",
                                          "Asha",
                                          "ASHA",
                                          "\u00C9mile",
                                          "E\u0301mile",
                                          "Emile",
                                          "\u00D6rjan",
                                          "Zoe",
                                          "\u0906\u0936\u093E",
                                          " Ravi",
                                          "ravi",
                                          "-Bob",
                                          "\u039F\u03A3",
                                          ""};
  const std::vector<std::string> mobiles = {"981", "982", "983", "", "984 1"};
  const std::vector<std::string> locales = {"", "en-US", "sv", "hi-IN", "de", "fr-CA"};
  // The lone sigma matches no name, because the Greek name here lower-cases to one that ends in
  // the final form of the letter. The single blank stands for no search.
  const std::vector<std::string> searches = {"",         "a",  "ASHA",   "\u00E9mile", " ",
                                             "cust-000", "98", "\u03C3", "1"};
  const std::vector<CustomerSegment> segments = {CustomerSegment::all, CustomerSegment::fresh,
                                                 CustomerSegment::returning,
                                                 CustomerSegment::highValue};
  const std::vector<std::string_view> tables = {CUSTOMERS_TABLE, APPOINTMENTS_TABLE, BILLS_TABLE};
  Ledger ledger;
  for (int step = 0; step < 1500; ++step) {
    const auto table = tables[below(tables.size())];
    // Only 60 ids for each of three tables, so over 1500 steps a put often replaces a row and a
    // removal may find none.
    const std::string id = "r" + std::to_string(below(60));
    if (below(4) == 0) {
      ledger.remove(table, id);
    } else {
      const std::string& name = names[below(names.size())];
      const std::string& mobile = mobiles[below(mobiles.size())];
      // One of 0, 250, 500, 750 and 1000. Sums of such whole numbers are exact in a double, so the
      // order of adding cannot move the average or the limit of high value.
      const double amount = static_cast<double>(below(5) * 250);
      Json data = {{"mobile", mobile}};
      if (table == CUSTOMERS_TABLE) data["name"] = name;
      if (table == APPOINTMENTS_TABLE) data.update({{"clientName", name}, {"price", amount}});
      if (table == BILLS_TABLE) data.update({{"customerName", name}, {"totalAmount", amount}});
      // Only five stamps exist, so many rows share one.
      ledger.put(table, id, util::toJson(data), "2025-01-0" + std::to_string(1 + below(5)));
    }
    // About half the steps go unasked, so several changes can pile up before the next question.
    if (below(2) != 0) continue;
    // The comparison starts from the ledger's own merged rows. It therefore covers order, numbers,
    // counts, search and window, but not the merging itself.
    const auto rows = ledger.customers();
    for (int ask = 0; ask < 3; ++ask) {
      // The start runs from 0 to one past the end of the list, so empty windows are asked for as
      // well. Adding 2 also keeps below() valid when there are no rows.
      const CustomerQuery query{locales[below(locales.size())], segments[below(segments.size())],
                                searches[below(searches.size())], below(rows.size() + 2),
                                1 + below(8)};
      SCOPED_TRACE("step " + std::to_string(step) + ", locale '" + query.locale + "', search '" +
                   query.search + "', from " + std::to_string(query.from));
      ASSERT_EQ(ledger.customersWindow(query), workedOutAfresh(rows, query));
    }
  }
}

TEST(CustomerIndexTest, OnlyWellFormedTagsOfAtMost64CharactersAreLocales) {
  // Built from pieces of at most eight characters, the longest a part of a tag may be: 13 + 5 * 9
  // + 6 = 64. One more letter in the last piece breaks only the limit on the whole length.
  std::string longest = "en-x-aaaaaaaa";
  for (int i = 0; i < 5; ++i) longest += "-aaaaaaaa";
  longest += "-aaaaa";
  ASSERT_EQ(longest.size(), 64U);
  const std::string tooLong = longest + "a";
  for (const std::string_view tag :
       {"en-US", "hi-IN", "sv", "EN-us", "de-DE-u-co-phonebk", "zz", longest.c_str()}) {
    EXPECT_TRUE(isLocaleTag(tag)) << tag;
  }
  for (const std::string_view tag :
       {"", "a", "en-", "--", "123", "en_US", "en US", "abcdefghi", tooLong.c_str()}) {
    EXPECT_FALSE(isLocaleTag(tag)) << tag;
  }
}

TEST(CustomerIndexTest, TagsThatSortAlikeShareOneOrderAndOthersKeepTheirOwn) {
  // English and ICU's root sort alike; Swedish, Hindi and a tag that sets an attribute do not.
  const std::string root = collationOf("");
  for (const std::string_view tag : {"en-US", "en-IN", "und", "de-DE"}) {
    EXPECT_EQ(collationOf(tag), root) << tag;
  }
  // English and German sort as the root does by themselves, so here it is the extension that
  // changes the order: kn compares digits as numbers, co-phonebk asks for the phone book order.
  for (const std::string_view tag : {"sv", "hi-IN", "en-US-u-kn-true", "de-DE-u-co-phonebk"}) {
    EXPECT_NE(collationOf(tag), root) << tag;
  }
  EXPECT_EQ(collationOf("sv-SE"), collationOf("sv"));

  // One order answers each of the tags that share it, and Swedish keeps its own.
  Ledger ledger;
  putRecords(ledger, {"Örjan", "Zara", "Oscar", "asha"});
  // Here Ö sorts as an O, so Örjan comes before Oscar by its second letter, r before s. In Swedish
  // Ö follows Z and Örjan goes last.
  const std::vector<std::string> english = {"asha", "Örjan", "Oscar", "Zara"};
  for (const std::string& tag : {std::string("en-US"), std::string(), std::string("en-IN")}) {
    EXPECT_EQ(namesOf(listed(ledger, tag)), english) << tag;
  }
  EXPECT_EQ(namesOf(listed(ledger, "sv")),
            (std::vector<std::string>{"asha", "Oscar", "Zara", "Örjan"}));
  // Asked again after the Swedish list, to show that the second order did not replace the first.
  EXPECT_EQ(namesOf(listed(ledger, "en-US")), english);
}

}  // namespace
}  // namespace velmora::figures::customer_index
