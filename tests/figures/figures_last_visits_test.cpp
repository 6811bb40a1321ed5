// Each mobile's last visit as the ledger keeps it for the Offers page (lastVisitByMobile in
// app/pages/catalog/offers.ts): which appointments count, what their fields read as, which of
// equal dates wins, the mobiles' order, and a ledger kept through random changes against the
// page's own walk over the appointments in record order.
#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_last_visits.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

namespace velmora::figures {

// Checks the last visit kept for each mobile against hand-written answers and against a second,
// plain walk over the same rows. The fixed cases run through both the ledger and the walk, so the
// walk is itself tested before the random test uses it as the reference. That test makes the same
// change to a ledger and to a vector of rows, then compares the two results at irregular steps.
// This printer makes failures readable and has to stand in the namespace of LastVisit, where
// GoogleTest finds it by argument-dependent lookup.
void PrintTo(const LastVisit& visit, std::ostream* out) {
  *out << "{\"" << visit.mobile << "\", last \"" << visit.last << "\", \"" << visit.name << "\"}";
}

}  // namespace velmora::figures

// A namespace of its own: the folder's tests are built as one unit.
namespace velmora::figures::last_visits {
namespace {

struct Stored {
  std::string id;
  std::string createdAt;
  std::string data;
};

Stored stored(std::string id, std::string createdAt, const Json& data) {
  return {std::move(id), std::move(createdAt), util::toJson(data)};
}

// Puts the rows in the order given, which several cases mix up, so the ledger has to find the
// record order itself.
std::vector<LastVisit> keptOf(const std::vector<Stored>& rows) {
  Ledger ledger;
  for (const auto& row : rows) ledger.put(APPOINTMENTS_TABLE, row.id, row.data, row.createdAt);
  return ledger.lastVisits();
}

// The page's walk: the rows it keeps, in record order, each field as the decoder reads it.
std::vector<LastVisit> walkedByThePage(std::vector<Stored> rows) {
  // Sorts its own copy. Ids break ties of createdAt, and both compare by UTF-16 units, as
  // JavaScript compares strings.
  std::ranges::sort(rows, [](const Stored& a, const Stored& b) {
    if (const int c = util::compareUtf16(a.createdAt, b.createdAt); c != 0) return c < 0;
    return util::compareUtf16(a.id, b.id) < 0;
  });
  std::vector<LastVisit> out;
  // From a mobile to its place in out. The map's own order is not used; out keeps the order of
  // first meeting.
  std::map<std::string, std::size_t> at;
  for (const auto& row : rows) {
    const auto read = readAppointment(row.data);
    // A row that cannot be read and one with an empty mobile are both passed over, so neither
    // takes a place.
    if (!read || read->mobile.empty()) continue;
    // out.size() is the place the push below will fill. For a mobile met before, the map stays as
    // it was and found points to its earlier place.
    const auto [found, fresh] = at.try_emplace(read->mobile, out.size());
    if (fresh) {
      out.push_back({read->mobile, read->date, read->clientName});
    } else if (util::compareUtf16(read->date, out[found->second].last) > 0) {
      // Overwrites in place, so a later date changes the name but not the mobile's position. The
      // comparison is strict, so an equal date leaves the first name.
      out[found->second] = {read->mobile, read->date, read->clientName};
    }
  }
  return out;
}

TEST(LastVisitsTest, ReadsTheAppointmentsAsThePageDoes) {
  // Rows sharing t1 are ordered by id and come before those of t2.
  const std::string t1 = "2025-01-01T10:00:00.000Z";
  const std::string t2 = "2025-01-02T10:00:00.000Z";
  const struct {
    const char* why;
    std::vector<Stored> rows;
    // In the case on the mobiles' order the walk meets a2, a3, a0, a1: "981 " first, then "981"
    // through a3, then "982". At the end a1 gives "981" its later date without moving it.
    std::vector<LastVisit> expected;
  } cases[] = {
      {"no mobile, or one that is no text, counts for nothing",
       {stored("a1", t1, {{"mobile", ""}, {"clientName", "A"}, {"date", "2025-03-01"}}),
        stored("a2", t1, {{"mobile", 981}, {"clientName", "B"}, {"date", "2025-03-01"}}),
        stored("a3", t1, {{"clientName", "C"}})},
       {}},
      {"a date or name that is no text reads as empty; every status counts",
       {stored("a1", t1, {{"mobile", "981"}, {"clientName", 7}, {"date", 20250301}}),
        stored("a2", t1, {{"mobile", "982"}, {"status", "cancelled"}, {"date", "2099-01-01"}})},
       {{"981", "", ""}, {"982", "2099-01-01", ""}}},
      {"a later date takes over the name, an empty one never does",
       {stored("a1", t1, {{"mobile", "981"}, {"clientName", "Asha"}, {"date", "2025-03-01"}}),
        stored("a2", t1, {{"mobile", "981"}, {"clientName", "ASHA K"}, {"date", "2025-03-05"}}),
        stored("a3", t2, {{"mobile", "981"}, {"clientName", "Later"}, {"date", ""}})},
       {{"981", "2025-03-05", "ASHA K"}}},
      {"of equal dates the first in record order keeps its name",
       {stored("a2", t1, {{"mobile", "981"}, {"clientName", "Second"}, {"date", "2025-03-05"}}),
        stored("a9", t2, {{"mobile", "981"}, {"clientName", "Third"}, {"date", "2025-03-05"}}),
        stored("a1", t1, {{"mobile", "981"}, {"clientName", "First"}, {"date", "2025-03-05"}})},
       {{"981", "2025-03-05", "First"}}},
      {"mobiles as stored, in the order their first appointments are met",
       {stored("a1", t2, {{"mobile", "981"}, {"clientName", "A"}, {"date", "2025-03-09"}}),
        stored("a2", t1, {{"mobile", "981 "}, {"clientName", "B"}, {"date", "2025-03-01"}}),
        stored("a0", t2, {{"mobile", "982"}, {"clientName", "C"}, {"date", "2025-03-02"}}),
        stored("a3", t1, {{"mobile", "981"}, {"clientName", "D"}, {"date", "2025-03-02"}})},
       {{"981 ", "2025-03-01", "B"}, {"981", "2025-03-09", "A"}, {"982", "2025-03-02", "C"}}},
      {"dates compare by UTF-16 units, not bytes",
       {stored("a1", t1, {{"mobile", "981"}, {"clientName", "Wide"}, {"date", "\uFF10"}}),
        stored("a2", t2, {{"mobile", "981"}, {"clientName", "Emoji"}, {"date", "\U0001F600"}})},
       {{"981", "\uFF10", "Wide"}}},
      {"a row the page leaves out counts for nothing",
       {stored("a1", t1, {{"id", 5}, {"mobile", "981"}, {"date", "2025-03-01"}})},
       {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.why);
    EXPECT_EQ(keptOf(test.rows), test.expected);
    // Tests the walk itself, which the random test below takes as the right answer.
    EXPECT_EQ(walkedByThePage(test.rows), test.expected);
  }
}

TEST(LastVisitsTest, AKeptLedgerAnswersAsThePageWalks) {
  // The seed is fixed, so a failing step comes back on the next run. The distribution below is not
  // fixed by the standard, so another library may draw other steps.
  std::mt19937 random(20'260'311);
  // Needs n of at least 1. The calls with rows.size() keep to this because an empty table goes to
  // the adding branch.
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto made = [&](std::string id) {
    // "981" is listed twice to make meetings more frequent, and "981 " must stay a mobile of its
    // own.
    const char* mobiles[] = {"981", "981", "981 ", "", "982", "983"};
    const char* names[] = {"Asha", "Meena", "", "Ravi"};
    const char* dates[] = {"", "2025-03-01", "2025-03-05", "2025-03-05", "2025-02-28"};
    Json data = {{"clientName", names[below(4)]}, {"date", dates[below(5)]}};
    // About one row in eight has no mobile member at all, which differs from an empty one.
    if (below(8) != 0) data["mobile"] = mobiles[below(6)];
    // Only four moments exist, so many rows tie and the id decides.
    return stored(std::move(id), "2025-01-01T00:00:0" + std::to_string(below(4)), data);
  };
  Ledger kept;
  std::vector<Stored> rows;
  int next = 0;
  for (int step = 0; step < 3000; ++step) {
    // 0 to 3 adds, 4 to 6 changes and 7 to 9 removes, so the table slowly grows.
    const int kind = below(10);
    if (rows.empty() || kind < 4) {
      rows.push_back(made("a" + std::to_string(next++)));
      kept.put(APPOINTMENTS_TABLE, rows.back().id, rows.back().data, rows.back().createdAt);
    } else if (kind < 7) {
      Stored& held = rows[static_cast<std::size_t>(below(static_cast<int>(rows.size())))];
      // Keeps the id but draws everything else again, createdAt included, so the row may also move
      // in record order.
      held = made(held.id);
      kept.put(APPOINTMENTS_TABLE, held.id, held.data, held.createdAt);
    } else {
      const auto at = static_cast<std::size_t>(below(static_cast<int>(rows.size())));
      // Before the erase, because the id is read from the row that the erase destroys.
      kept.remove(APPOINTMENTS_TABLE, rows[at].id);
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Two steps in three go unchecked, so the ledger also takes several writes between two reads.
    if (below(3) != 0) continue;
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(kept.lastVisits(), walkedByThePage(rows));
  }
  kept.clear(APPOINTMENTS_TABLE);
  EXPECT_EQ(kept.lastVisits(), std::vector<LastVisit>{});
}

}  // namespace
}  // namespace velmora::figures::last_visits
