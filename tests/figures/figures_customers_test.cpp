// The Customers page's merged rows as the core keeps them (buildCustomerRows in
// app/pages/customers/customerList.ts, before its sort by name): the rules of the merge, rows
// that move as their records come and go, one mobile's history, and a list kept through random
// changes against the page's own way of building it.
#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_customers.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_money.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/utf16.hpp"

namespace velmora::figures {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it sits with the
// figures' types and not in the test namespace below. An absent text prints as a bare dash and an
// empty one as "", because the merge rules tell the two apart.
void PrintTo(const CustomerDraft& row, std::ostream* out) {
  const auto text = [](const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : std::string("-");
  };
  *out << "{id " << text(row.recordId) << ", name \"" << row.name << "\", mobile "
       << text(row.mobile) << ", district " << text(row.district) << ", village "
       << text(row.village) << ", visits " << row.visits << ", spend " << row.totalSpend
       << ", last " << text(row.lastVisit) << "}";
}

}  // namespace velmora::figures

// A namespace of its own: the folder's tests are built as one unit.
namespace velmora::figures::customer_list {
namespace {

using Row = std::variant<CustomerRecord, CustomerVisit, CustomerBill>;

// The index of the row's variant doubles as the table number throughout these tests: 0 for
// records, 1 for appointments, 2 for bills. Reordering the variant's alternatives would change
// what remove(0, ...) and rowOf mean.
struct Stored {
  std::string id;
  std::string createdAt;
  Row row;
};

Stored record(std::string id, std::string createdAt, std::string name, std::string mobile,
              std::optional<std::string> district = std::nullopt,
              std::optional<std::string> village = std::nullopt) {
  return {
      std::move(id), std::move(createdAt),
      CustomerRecord{std::move(name), std::move(mobile), std::move(district), std::move(village)}};
}

// The optional places come village first, then district, the reverse of record(). Both are texts,
// so a swapped pair would still compile.
Stored visit(std::string id, std::string createdAt, std::string name, std::string mobile,
             std::string date, double price, std::optional<std::string> village = std::nullopt,
             std::optional<std::string> district = std::nullopt) {
  return {std::move(id), std::move(createdAt),
          CustomerVisit{std::move(name), std::move(mobile), std::move(date), price,
                        std::move(village), std::move(district)}};
}

// The date is cut to its day here, so "2025-03-07T18:00" is held as "2025-03-07", while visit()
// keeps its date whole.
Stored bill(std::string id, std::string createdAt, std::string name, std::string mobile,
            std::string_view date, double total) {
  return {std::move(id), std::move(createdAt),
          CustomerBill{std::move(name), std::move(mobile), dayOf(date), total}};
}

// A list fed the way the ledger feeds it: each row's entry kept at one address while added.
class Fed {
 public:
  // Serves for adding and for changing. A first put makes an empty Held, so the list is also asked
  // to remove an entry it was not given. For a change, the entry has to leave the list before its
  // id, createdAt and row are replaced. The list is then given the strings in Held, which outlast
  // the caller's argument.
  void put(const Stored& stored) {
    Held& held = held_[{stored.row.index(), stored.id}];
    list.remove(held.entry);
    held.id = stored.id;
    held.createdAt = stored.createdAt;
    std::visit([&](const auto& row) { list.add(held.entry, held.id, held.createdAt, row); },
               stored.row);
  }
  // An id the table doesn't hold is ignored. Otherwise the entry leaves the list first, since
  // erasing the map node destroys it.
  void remove(std::size_t table, const std::string& id) {
    const auto found = held_.find({table, id});
    if (found == held_.end()) return;
    list.remove(found->second.entry);
    held_.erase(found);
  }

  CustomerList list;

 private:
  struct Held {
    std::string id;
    std::string createdAt;
    CustomerEntry entry;
  };
  // Keyed by table and id, so one id may stand in two tables. A std::map's nodes stay where they
  // are while others come and go, which is what keeps each entry's address fixed; a vector or a
  // flat map would move them.
  std::map<std::pair<std::size_t, std::string>, Held> held_;
};

// Creation moment first, then id to settle a tie, both compared by UTF-16 units as JavaScript
// compares strings. Two rows of "2025-01-03" with ids "b" and "a" come out as a, b, however they
// were given.
bool inRecordOrder(const Stored& a, const Stored& b) {
  if (const int c = util::compareUtf16(a.createdAt, b.createdAt); c != 0) return c < 0;
  return util::compareUtf16(a.id, b.id) < 0;
}

// Picks one table's rows and sorts them, so the order of the input has no effect on the reference.
// The pairs point into the given vector, which must outlive them unchanged.
template <class T>
std::vector<std::pair<const Stored*, const T*>> tableOf(const std::vector<Stored>& rows) {
  std::vector<std::pair<const Stored*, const T*>> out;
  for (const auto& stored : rows) {
    if (const auto* row = std::get_if<T>(&stored.row)) out.emplace_back(&stored, row);
  }
  std::ranges::sort(out,
                    [](const auto& a, const auto& b) { return inRecordOrder(*a.first, *b.first); });
  return out;
}

// buildCustomerRows, step by step as the page runs it, without its final sort; sums exact.
std::vector<CustomerDraft> builtByThePage(const std::vector<Stored>& rows) {
  // The sum is kept apart as Money while rows are merged; totalSpend stays 0 until the last loop
  // writes it.
  struct Draft {
    CustomerDraft row;
    Money spend;
  };
  std::vector<Draft> drafts;
  // From folded name and exact mobile to an index in drafts. An index stays good when the vector
  // grows, where a pointer might not, and nothing is erased from drafts.
  std::map<std::pair<std::string, std::string>, std::size_t> places;
  // Trims and lower-cases the name but takes the mobile as it is: "  asha rao " and "ASHA RAO"
  // meet under "981", while "981 " is another key.
  const auto placeOf = [&](const std::string& name, const std::string& mobile) {
    const auto found = places.find({util::webLower(util::webTrim(name)), mobile});
    return found == places.end() ? std::nullopt : std::optional<std::size_t>(found->second);
  };
  const auto addDraft = [&](const std::string& name, const std::string& mobile, Draft draft) {
    // The size is read before the push, so it is the index the new draft is about to get.
    places[{util::webLower(util::webTrim(name)), mobile}] = drafts.size();
    drafts.push_back(std::move(draft));
  };
  // Strictly later, so an equal day changes nothing. A row with no day yet takes whatever day
  // comes; the callers keep empty ones out.
  const auto later = [](const std::optional<std::string>& current, const std::string& day) {
    return !current || util::compareUtf16(*current, day) < 0;
  };
  for (const auto& [stored, record] : tableOf<CustomerRecord>(rows)) {
    Draft draft{{stored->id, record->name, record->mobile, record->district, record->village, 0, 0,
                 std::nullopt},
                {}};
    if (const auto place = placeOf(record->name, record->mobile)) {
      // The whole draft is replaced, yet its place stays that of the key's first record. No count
      // or sum is lost, as appointments and bills are merged only after this loop. With c1, c2 and
      // c4 on one key, c4's values end up in c1's place.
      drafts[*place] = std::move(draft);
    } else {
      addDraft(record->name, record->mobile, std::move(draft));
    }
  }
  // Runs after the records so that an appointment can join a record's row, and before the bills so
  // that a bill can join an appointment's.
  for (const auto& [stored, appointment] : tableOf<CustomerVisit>(rows)) {
    if (const auto place = placeOf(appointment->clientName, appointment->mobile)) {
      // Only the count, the sum and the last visit change on a row that exists. Its name, mobile,
      // district and village stay those of whatever made it. The reference holds because nothing
      // is pushed to drafts before the continue.
      Draft& draft = drafts[*place];
      draft.row.visits += 1;
      draft.spend.add(appointment->price);
      if (!appointment->date.empty() && later(draft.row.lastVisit, appointment->date)) {
        draft.row.lastVisit = appointment->date;
      }
      continue;
    }
    // A row made here already counts its own appointment, hence the 1.
    Draft fresh{{std::nullopt, appointment->clientName, std::nullopt, std::nullopt, std::nullopt, 1,
                 0, std::nullopt},
                {}};
    fresh.spend.add(appointment->price);
    // An empty mobile, district or village is left absent on the new row. The key below still uses
    // the empty mobile, so a later bill with the same name and no mobile finds this row.
    if (!appointment->mobile.empty()) fresh.row.mobile = appointment->mobile;
    if (appointment->district && !appointment->district->empty()) {
      fresh.row.district = appointment->district;
    }
    if (appointment->village && !appointment->village->empty()) {
      fresh.row.village = appointment->village;
    }
    if (!appointment->date.empty()) fresh.row.lastVisit = appointment->date;
    addDraft(appointment->clientName, appointment->mobile, std::move(fresh));
  }
  for (const auto& [stored, bill] : tableOf<CustomerBill>(rows)) {
    if (const auto place = placeOf(bill->customerName, bill->mobile)) {
      Draft& draft = drafts[*place];
      // A bill adds money and may move the last visit, but it is not a visit and leaves that count
      // alone.
      draft.spend.add(bill->totalAmount);
      if (!bill->day.empty() && later(draft.row.lastVisit, bill->day)) {
        draft.row.lastVisit = bill->day;
      }
      continue;
    }
    // Unlike an appointment's row, a bill's keeps an empty mobile as "" and starts with no visits:
    // Meena's row has mobile "", Ravi's has none.
    Draft fresh{{std::nullopt, bill->customerName, bill->mobile, std::nullopt, std::nullopt, 0, 0,
                 std::nullopt},
                {}};
    fresh.spend.add(bill->totalAmount);
    if (!bill->day.empty()) fresh.row.lastVisit = bill->day;
    addDraft(bill->customerName, bill->mobile, std::move(fresh));
  }
  std::vector<CustomerDraft> out;
  for (auto& draft : drafts) {
    // Turned into a double once, after the last addition, so 0.1, 0.2 and 0.3 give 0.6 without
    // rounding in between.
    draft.row.totalSpend = draft.spend.value();
    out.push_back(std::move(draft.row));
  }
  return out;
}

// Matches on the exact mobile and ignores the name, so one history can span several rows of the
// list. The empty mobile is matched like any other. Ids come in record order.
CustomerHistory historyByThePage(const std::vector<Stored>& rows, const std::string& mobile) {
  CustomerHistory out;
  for (const auto& [stored, appointment] : tableOf<CustomerVisit>(rows)) {
    if (appointment->mobile == mobile) out.appointments.push_back(stored->id);
  }
  for (const auto& [stored, bill] : tableOf<CustomerBill>(rows)) {
    if (bill->mobile == mobile) out.bills.push_back(stored->id);
  }
  return out;
}

// Feeds a new list in the order given. Calling it with the same rows reordered shows whether the
// result depends on arrival.
std::vector<CustomerDraft> keptRows(const std::vector<Stored>& rows) {
  Fed fed;
  for (const auto& stored : rows) fed.put(stored);
  return fed.list.rows();
}

// The parameters put the often omitted ones last, so their order differs from the fields'. The
// braces below fill CustomerDraft by position, and several neighbours share a type, so a reordered
// field could go unnoticed by the compiler.
CustomerDraft drafted(std::optional<std::string> recordId, std::string name,
                      std::optional<std::string> mobile, std::int64_t visits, double spend,
                      std::optional<std::string> lastVisit = std::nullopt,
                      std::optional<std::string> district = std::nullopt,
                      std::optional<std::string> village = std::nullopt) {
  return {std::move(recordId),
          std::move(name),
          std::move(mobile),
          std::move(district),
          std::move(village),
          visits,
          spend,
          std::move(lastVisit)};
}

struct MergeCase {
  const char* name;
  std::vector<Stored> rows;  // in any order: createdAt and id place them
  std::vector<CustomerDraft> expected;
  // Whether the reference below holds to it: it compares days as well-formed text.
  bool byReference = true;
};

// In the third case, Ravi's appointment of 400 and the bill of 100 for "ravi" make one row of 500
// with one visit. Its last visit stays 2025-03-01, as the bill's 2025-02-01 is earlier. Kiran's
// row keeps Pune and Kothrud from a2, the earlier appointment, though a3 names other places.
const std::vector<MergeCase> kMergeCases = {
    {"a key's records: the first one's place, the last one's values",
     {record("c2", "2025-01-02", "Asha Rao", "981", "Pune", "Wadi"),
      record("c4", "2025-01-04", "ASHA RAO", "981", std::nullopt, ""),
      record("c3", "2025-01-03", "Meena", "982"),
      record("c1", "2025-01-01", "  asha rao ", "981", "Satara")},
     {drafted("c4", "ASHA RAO", "981", 0, 0, std::nullopt, std::nullopt, ""),
      drafted("c3", "Meena", "982", 0, 0)}},
    {"appointments and bills count towards a record's row, which keeps its own values",
     {record("c1", "2025-01-01", "Asha", "981"),
      visit("a1", "2025-03-05", " asha", "981", "2025-03-05", 500, "Wadi", "Pune"),
      visit("a2", "2025-03-06", "ASHA", "981", "", 300),
      bill("b1", "2025-03-09", "Asha", "981", "2025-03-09T10:00:00.000Z", 200.5),
      bill("b2", "2025-03-10", "Asha", "981", "", 0)},
     {drafted("c1", "Asha", "981", 2, 1000.5, "2025-03-09")}},
    {"rows made by an appointment and by a bill",
     {visit("a1", "2025-03-01", "Ravi", "", "2025-03-01", 400, "", ""),
      visit("a2", "2025-03-02", "Kiran", "983", "", 0, "Kothrud", "Pune"),
      visit("a3", "2025-03-03", "Kiran", "983", "2025-02-01", 100, "Baner", "Mumbai"),
      bill("b1", "2025-03-04", "ravi", "", "2025-02-01", 100),
      bill("b2", "2025-03-05", "Meena", "", "", 50),
      bill("b3", "2025-03-06", "Sana", "984", "2025-03-07T18:00", 70)},
     {drafted(std::nullopt, "Ravi", std::nullopt, 1, 500, "2025-03-01"),
      drafted(std::nullopt, "Kiran", "983", 2, 100, "2025-02-01", "Pune", "Kothrud"),
      drafted(std::nullopt, "Meena", "", 0, 50),
      drafted(std::nullopt, "Sana", "984", 0, 70, "2025-03-07")}},
    {"records first, then appointments, then bills, each table in record order",
     {bill("b0", "2024-01-01", "Zed", "1", "2025-01-01", 10),
      visit("a5", "2025-01-05", "Yan", "2", "", 20), record("c9", "2025-01-09", "Xi", "3"),
      visit("a1", "2025-01-01", "zed", "1", "", 30), visit("b", "2025-01-03", "Bo", "4", "", 0),
      visit("a", "2025-01-03", "Al", "5", "", 0)},
     {drafted("c9", "Xi", "3", 0, 0), drafted(std::nullopt, "zed", "1", 1, 40, "2025-01-01"),
      drafted(std::nullopt, "Al", "5", 1, 0), drafted(std::nullopt, "Bo", "4", 1, 0),
      drafted(std::nullopt, "Yan", "2", 1, 20)}},
    {"mobiles match only as stored",
     {record("c1", "1", "Asha", "981"), visit("a1", "2", "Asha", "981 ", "", 5),
      bill("b1", "3", "Asha", " 981", "", 7)},
     {drafted("c1", "Asha", "981", 0, 0), drafted(std::nullopt, "Asha", "981 ", 1, 5),
      drafted(std::nullopt, "Asha", " 981", 0, 7)}},
    {"names fold as JavaScript trims and lower-cases them",
     {record("c1", "1", "ΣΑΣ", "1"), visit("a1", "2", "σας", "1", "", 1),
      visit("a2", "3", "\u00A0Asha\u3000", "2", "", 2), bill("b1", "4", "asha", "2", "", 3),
      visit("a3", "5", "İ", "3", "", 4), bill("b2", "6", "i\u0307", "3", "", 5),
      bill("b3", "7", "ß", "4", "", 6), bill("b4", "8", "SS", "4", "", 7)},
     {drafted("c1", "ΣΑΣ", "1", 1, 1), drafted(std::nullopt, "\u00A0Asha\u3000", "2", 1, 5),
      drafted(std::nullopt, "İ", "3", 1, 9), drafted(std::nullopt, "ß", "4", 0, 6),
      drafted(std::nullopt, "SS", "4", 0, 7)}},
    {"the last visit is the greatest date by UTF-16 units",
     {visit("a1", "1", "A", "1", "\uFF71", 0), visit("a2", "2", "A", "1", "😀", 0),
      // Its day ends in the high half of 😀, which comes before U+E000.
      visit("a3", "3", "B", "2", "2025-03-0\uE000", 0),
      bill("b1", "4", "B", "2", "2025-03-0😀x", 0)},
     {drafted(std::nullopt, "A", "1", 2, 0, "\uFF71"),
      drafted(std::nullopt, "B", "2", 1, 0, "2025-03-0\uE000")},
     false},
    // The page's running sum gives 0.6000000000000001.
    {"sums are exact, as every figure's",
     {visit("a1", "1", "A", "1", "", 0.1), visit("a2", "2", "A", "1", "", 0.2),
      bill("b1", "3", "A", "1", "", 0.3)},
     {drafted(std::nullopt, "A", "1", 2, 0.6)}},
};

TEST(CustomerListTest, MergesAsThePageDoes) {
  for (const auto& test : kMergeCases) {
    SCOPED_TRACE(test.name);
    // Vectors compare element by element, so a row in the wrong place fails just as a wrong value
    // does.
    EXPECT_EQ(keptRows(test.rows), test.expected);
    // The same rows in the other order give the same list.
    std::vector<Stored> reversed(test.rows.rbegin(), test.rows.rend());
    EXPECT_EQ(keptRows(reversed), test.expected);
    // The random test below holds the list to the reference; here the reference is held.
    if (test.byReference) {
      EXPECT_EQ(builtByThePage(test.rows), test.expected);
    }
  }
}

TEST(CustomerListTest, ARowMovesAndChangesAsItsRecordsGo) {
  Fed fed;
  // These four share moments across tables on purpose: c1, a1 and b1 have the same createdAt, so
  // the kind of row has to decide the places, not time alone.
  fed.put(record("c1", "2025-01-01", "Asha", "981", "Pune"));
  fed.put(record("c2", "2025-01-02", "Meena", "982"));
  fed.put(visit("a1", "2025-01-01", "asha", "981", "2025-03-01", 500, "Wadi"));
  fed.put(bill("b1", "2025-01-01", "Asha", "981", "2025-03-02", 100));
  EXPECT_EQ(fed.list.rows(),
            (std::vector{drafted("c1", "Asha", "981", 1, 600, "2025-03-02", "Pune"),
                         drafted("c2", "Meena", "982", 0, 0)}));

  // Without its record the row is the appointment's, placed among the appointments.
  fed.remove(0, "c1");
  // Meena now leads although c2 was created after a1, since records come before appointments. The
  // name and village become the appointment's own, and c1's Pune goes with c1. The 600 stays,
  // being 500 and 100 from rows still there.
  EXPECT_EQ(fed.list.rows(), (std::vector{drafted("c2", "Meena", "982", 0, 0),
                                          drafted(std::nullopt, "asha", "981", 1, 600, "2025-03-02",
                                                  std::nullopt, "Wadi")}));

  // Then the bill's alone, its last visit its own.
  fed.remove(1, "a1");
  // The name turns to "Asha", the bill's spelling, and the count falls to 0. With 500 gone, 100 is
  // left.
  EXPECT_EQ(fed.list.rows(),
            (std::vector{drafted("c2", "Meena", "982", 0, 0),
                         drafted(std::nullopt, "Asha", "981", 0, 100, "2025-03-02")}));

  // A record renamed into the key: the row takes its values and the earlier place, and the
  // record's old row is gone.
  fed.put(record("c2", "2025-01-02", " ASHA", "981"));
  EXPECT_EQ(fed.list.rows(), (std::vector{drafted("c2", " ASHA", "981", 0, 100, "2025-03-02")}));
  EXPECT_EQ(fed.list.size(), 1U);

  // With the bill gone the row still stands on its record; it disappears when its last member
  // goes.
  fed.remove(2, "b1");
  fed.remove(0, "c2");
  EXPECT_TRUE(fed.list.rows().empty());
  EXPECT_EQ(fed.list.size(), 0U);
}

TEST(CustomerListTest, AMobilesHistoryIsEveryAppointmentAndBillOfIt) {
  // Ids are given out of order to show the sorting: a1 precedes a2 by moment, while b1 and b2
  // share one and fall back on id. a1 belongs to "981" despite its other name, and a3's trailing
  // space keeps it out.
  const std::vector<Stored> rows = {
      record("c1", "1", "Asha", "981"),
      visit("a2", "2025-02-01", "Asha", "981", "", 0),
      visit("a1", "2025-01-01", "Someone else", "981", "", 0),
      visit("a3", "2025-01-01", "Asha", "981 ", "", 0),
      bill("b2", "2025-01-05", "asha", "981", "", 0),
      bill("b1", "2025-01-05", "Asha", "981", "", 0),
      visit("a4", "2025-01-01", "Walk-in", "", "", 0),
      bill("b3", "2025-01-01", "Other walk-in", "", "", 0),
  };
  Fed fed;
  for (const auto& stored : rows) fed.put(stored);
  const struct {
    std::string mobile;
    CustomerHistory expected;
  } cases[] = {
      {"981", {{"a1", "a2"}, {"b1", "b2"}}},
      {"981 ", {{"a3"}, {}}},
      {"", {{"a4"}, {"b3"}}},
      {"98", {}},
  };
  for (const auto& [mobile, expected] : cases) {
    EXPECT_EQ(fed.list.history(mobile), expected) << '"' << mobile << '"';
    EXPECT_EQ(historyByThePage(rows, mobile), expected) << '"' << mobile << '"';
  }
}

struct StoredText {
  std::string_view table;
  std::string id;
  std::string data;  // the stored data text
};

struct ReadCase {
  const char* name;
  std::vector<StoredText> rows;  // created in this order
  std::vector<CustomerDraft> expected;
};

// The fields as the page's decoders read them from the stored data, through the ledger.
TEST(CustomerListTest, TheLedgerReadsTheFieldsAsTheDecodersDo) {
  // Text amounts are read as numbers where they can be: "450" gives 450 and " 99.5 " gives 99.5,
  // but "1,200" gives 0. A name that isn't text reads as empty. Text that isn't JSON and a record
  // whose own id is a number make no row, while the array makes an empty one.
  const std::vector<ReadCase> cases = {
      {"a record's texts, and optional ones only when they are text",
       {{CUSTOMERS_TABLE, "c1", R"({"name":"Asha","mobile":"981","district":"Pune","village":""})"},
        {CUSTOMERS_TABLE, "c2", R"({"name":7,"mobile":null,"district":5,"village":null})"},
        {CUSTOMERS_TABLE, "c3", R"({"name":"A\u0073ha \ud800","mobile":"98\/1"})"}},
       {drafted("c1", "Asha", "981", 0, 0, std::nullopt, "Pune", ""), drafted("c2", "", "", 0, 0),
        drafted("c3", "Asha \uFFFD", "98/1", 0, 0)}},
      {"records the page leaves out, and one that is no object",
       {{CUSTOMERS_TABLE, "c1", R"({"id":7,"name":"Asha","mobile":"1"})"},
        {CUSTOMERS_TABLE, "c2", "not json"},
        {CUSTOMERS_TABLE, "c3", "[1,2]"}},
       {drafted("c3", "", "", 0, 0)}},
      {"an appointment's district is the stored one, when it is text",
       {{APPOINTMENTS_TABLE, "a1",
         R"({"clientName":"Ravi","mobile":"1","date":"2025-03-01",)"
         R"("price":"450","district":"Pune","village":""})"},
        {APPOINTMENTS_TABLE, "a2",
         R"({"clientName":"Kiran","mobile":"2","price":5,"district":5,"village":"Baner"})"},
        {APPOINTMENTS_TABLE, "a3", R"({"clientName":["x"],"mobile":3,"price":null})"}},
       {drafted(std::nullopt, "Ravi", "1", 1, 450, "2025-03-01", "Pune"),
        drafted(std::nullopt, "Kiran", "2", 1, 5, std::nullopt, std::nullopt, "Baner"),
        drafted(std::nullopt, "", std::nullopt, 1, 0)}},
      {"a bill's customer name, mobile and day",
       {{BILLS_TABLE, "b1",
         R"({"customerName":"Meena","mobile":"4","date":"2025-03-07T10:00:00.000Z",)"
         R"("totalAmount":" 99.5 "})"},
        {BILLS_TABLE, "b2", R"({"customerName":{"a":1},"totalAmount":"1,200"})"}},
       {drafted(std::nullopt, "Meena", "4", 0, 99.5, "2025-03-07"),
        drafted(std::nullopt, "", "", 0, 0)}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A new ledger for each case, so no row carries over to the next.
    Ledger ledger;
    int made = 0;
    for (const auto& row : test.rows) {
      // The moment's number has one digit, so a case can hold nine rows in order. A tenth would
      // get "2025-01-010", which as text sorts before "2025-01-02".
      ledger.put(row.table, row.id, row.data, "2025-01-0" + std::to_string(++made));
    }
    EXPECT_EQ(ledger.customers(), test.expected);
  }
}

// Random rows over a few names, mobiles and moments, so that keys meet, part and tie.
class RandomRows {
 public:
  // A fixed seed repeats the same run on one toolchain. The standard leaves the distribution's
  // algorithm to the library, so another library may draw other rows from it.
  explicit RandomRows(std::uint32_t seed) : random_(seed) {}

  // One counter serves the three tables, so an id isn't reused after a removal. As text "r10"
  // comes before "r2", which matters when moments tie.
  Stored made(std::size_t table) { return rowOf(table, "r" + std::to_string(next_++), stamp()); }
  // Keeps the table and the id, so putting the result replaces the held row. One time in five the
  // moment is drawn anew, which can move the row.
  Stored changed(const Stored& held) {
    // Mostly what the store does, the row changed and its createdAt kept.
    return rowOf(held.row.index(), held.id, below(5) == 0 ? stamp() : held.createdAt);
  }
  // From 0 to n - 1. The distribution needs n to be at least 1, so callers must not pass the size
  // of an empty list.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  // Returns by value, since callers pass temporary lists. A choice listed twice is drawn twice as
  // often.
  template <class T>
  T pick(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(below(static_cast<int>(choices.size())))];
  }
  // Eight moments for hundreds of rows make ties common, so the id often has to settle the order.
  std::string stamp() { return "2025-01-01T00:00:0" + std::to_string(below(8)); }
  // Both absent and empty are among the choices because they differ: a record keeps an empty
  // place, an appointment's row drops it.
  std::optional<std::string> place() {
    return pick(std::vector<std::optional<std::string>>{std::nullopt, "", "Pune", "Wadi"});
  }

  Stored rowOf(std::size_t table, std::string id, std::string createdAt) {
    // Ten spellings fold to five names, and with the four distinct mobiles below that makes at
    // most 20 keys, so rows share them constantly.
    const std::string name = pick(std::vector<std::string>{"Asha", " asha", "ASHA ", "Meena",
                                                           "meena", "Ravi", "", " ", "ΣΑΣ", "σας"});
    const std::string mobile = pick(std::vector<std::string>{"981", "981", "981 ", "", "982"});
    // Sizes far apart, fractions and a negative: a plain double total would depend on the order of
    // adding, and taking an amount away could leave a trace.
    const double amount = pick(std::vector<double>{0, 450, 0.5, 1200.25, -30, 0.1, 1e-9});
    // Compared as text, "2025-03-1" is later than "2025-03-05", since 1 follows 0. An appointment
    // keeps "2025-03-05T10:00" whole, which is later than the bare day; a bill holds just the day.
    const std::string date = pick(std::vector<std::string>{
        "", "2025-03-01", "2025-03-05", "2025-02-28", "2025-03-05T10:00", "2025-03-1"});
    if (table == 0)
      return record(std::move(id), std::move(createdAt), name, mobile, place(), place());
    if (table == 1) {
      return visit(std::move(id), std::move(createdAt), name, mobile, date, amount, place(),
                   place());
    }
    return bill(std::move(id), std::move(createdAt), name, mobile, date, amount);
  }

  std::mt19937 random_;
  int next_ = 0;
};

TEST(CustomerListTest, AKeptListAnswersAsThePageBuildsIt) {
  RandomRows random(20'260'305);
  Fed kept;
  std::vector<Stored> rows;
  for (int step = 0; step < 3000; ++step) {
    const int kind = random.below(10);
    // The empty check comes first: the other branches draw an index, which needs at least one row.
    // Of ten draws four add, three change and three remove.
    if (rows.empty() || kind < 4) {
      rows.push_back(random.made(static_cast<std::size_t>(random.below(3))));
      kept.put(rows.back());
    } else if (kind < 7) {
      Stored& held = rows[static_cast<std::size_t>(random.below(static_cast<int>(rows.size())))];
      held = random.changed(held);
      kept.put(held);
    } else {
      const auto at = static_cast<std::size_t>(random.below(static_cast<int>(rows.size())));
      // The list's copy goes first, while rows[at] still names the table and id to remove.
      kept.remove(rows[at].row.index(), rows[at].id);
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Reads now and then, so that several changes wait for one.
    if (random.below(3) != 0) continue;
    SCOPED_TRACE("step " + std::to_string(step));
    const auto expected = builtByThePage(rows);
    // Stops at the first difference, as later steps would mostly repeat it.
    ASSERT_EQ(kept.list.rows(), expected);
    ASSERT_EQ(kept.list.size(), expected.size());
    if (step % 50 == 0) {
      // A new list fed in random order must match the one that lived through the changes. The
      // shuffle has its own generator, seeded by the step, so it takes no draws from the main
      // sequence.
      std::vector<Stored> shuffled = rows;
      std::ranges::shuffle(shuffled, std::mt19937(static_cast<std::uint32_t>(step)));
      ASSERT_EQ(keptRows(shuffled), expected);
      // No generated row has the mobile "983", so it checks the empty history.
      for (const std::string mobile : {"981", "981 ", "", "982", "983"}) {
        ASSERT_EQ(kept.list.history(mobile), historyByThePage(rows, mobile)) << mobile;
      }
    }
  }
  // Adds outnumber removals four to three, so the list gains about one row in ten steps. This
  // confirms that the run worked on a long list; the count follows from the seed and the order of
  // draws, so changing either changes it.
  EXPECT_GT(rows.size(), 300U);
}

}  // namespace
}  // namespace velmora::figures::customer_list
