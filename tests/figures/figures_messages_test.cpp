// The WhatsApp log page's list as the ledger keeps it: every entry newest first, which is record
// order (createdAt, then id, by UTF-16 code units) turned round, as the page reverses the table.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

// A namespace of its own: the folder's tests are built as one unit.
namespace velmora::figures::message_list {
namespace {

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
constexpr const char* kEntry = R"({"customerName":"Asha","status":"sent"})";

struct Logged {
  std::string id;
  std::string createdAt;
};

void putAll(Ledger& ledger, const std::vector<Logged>& entries) {
  for (const auto& entry : entries)
    ledger.put(WHATSAPP_LOG_TABLE, entry.id, kEntry, entry.createdAt);
}

std::string rendered(const MessagesWindow& list) {
  std::string out;
  for (const auto& entry : list.window) {
    if (!out.empty()) out += ' ';
    out += entry.id;
  }
  return out;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += ' ';
    out += id;
  }
  return out;
}

// U+20AC, U+1F600 and U+FF5E: by UTF-8 bytes the last two change places.
const std::string kEuro = "\xE2\x82\xAC";
const std::string kSmile = "\xF0\x9F\x98\x80";
const std::string kWave = "\xEF\xBD\x9E";

struct OrderCase {
  const char* name;
  std::vector<Logged> entries;  // in the order they are put
  std::string newestFirst;
};

const std::vector<OrderCase>& orderCases() {
  static const std::vector<OrderCase> cases = {
      {"LaterCreatedAtFirst",
       {{"wa-1", "2025-03-02T10:00:00.000Z"},
        {"wa-2", "2025-03-01T10:00:00.000Z"},
        {"wa-3", "2025-03-03T10:00:00.000Z"}},
       "wa-3 wa-1 wa-2"},
      {"CreatedAtBeforeId", {{"wa-z", "01"}, {"wa-a", "02"}}, "wa-a wa-z"},
      {"OneMomentByIdTextTurnedRound",
       {{"wa-2", "2025-03-01T10:00:00.000Z"},
        {"wa-10", "2025-03-01T10:00:00.000Z"},
        {"wa-1", "2025-03-01T10:00:00.000Z"},
        {"wa-0", "2025-03-01T09:59:59.999Z"}},
       "wa-2 wa-10 wa-1 wa-0"},
      {"IdsByUtf16Units",
       {{"wa-" + kWave, "01"}, {"wa-" + kSmile, "01"}, {"wa-" + kEuro, "01"}},
       "wa-" + kWave + " wa-" + kSmile + " wa-" + kEuro},
      {"CreatedAtByUtf16Units",
       {{"wa-1", "2025" + kSmile}, {"wa-2", "2025" + kWave}, {"wa-3", "2025" + kEuro}},
       "wa-2 wa-1 wa-3"},
      {"NoEntries", {}, ""},
  };
  return cases;
}

class MessagesOrderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MessagesOrderTest, NewestFirstIsRecordOrderTurnedRound) {
  const auto& rule = orderCases()[GetParam()];
  const auto check = [&](const Ledger& ledger) {
    const auto list = ledger.messages(0, kAll);
    EXPECT_EQ(rendered(list), rule.newestFirst);
    EXPECT_EQ(static_cast<std::size_t>(list.messages), rule.entries.size());
    auto oldestFirst = ledger.messageIds();
    std::ranges::reverse(oldestFirst);
    EXPECT_EQ(joined(oldestFirst), rule.newestFirst);
  };
  Ledger ledger;
  putAll(ledger, rule.entries);
  check(ledger);
  // Put the other way round, read in between, each first at another moment and then moved.
  Ledger again;
  std::int64_t held = 0;
  for (auto entry = rule.entries.rbegin(); entry != rule.entries.rend(); ++entry) {
    again.put(WHATSAPP_LOG_TABLE, entry->id, kEntry, "00");
    EXPECT_EQ(again.messages(0, kAll).messages, ++held);
  }
  for (auto entry = rule.entries.rbegin(); entry != rule.entries.rend(); ++entry) {
    again.put(WHATSAPP_LOG_TABLE, entry->id, kEntry, entry->createdAt);
  }
  check(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessagesOrderTest,
                         ::testing::Range<std::size_t>(0, orderCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(orderCases()[info.param].name);
                         });

std::vector<Logged> twelveEntries() {
  std::vector<Logged> entries;
  entries.reserve(12);
  for (int i = 0; i < 12; ++i) {
    // Two entries a moment, so that ids break the ties.
    entries.push_back({"wa-" + std::to_string(10 + i), "2025-03-0" + std::to_string(i / 2)});
  }
  return entries;
}

TEST(FiguresMessages, AWindowIsASliceOfTheWholeList) {
  Ledger ledger;
  putAll(ledger, twelveEntries());
  const auto whole = ledger.messages(0, kAll);
  ASSERT_EQ(rendered(whole),
            "wa-21 wa-20 wa-19 wa-18 wa-17 wa-16 wa-15 wa-14 wa-13 wa-12 wa-11 wa-10");
  for (const auto& [from, count] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 1}, {3, 4}, {10, 100}, {11, 1}, {12, 1}, {kAll, kAll}}) {
    const auto window = ledger.messages(from, count);
    EXPECT_EQ(window.messages, 12);
    std::vector<ListedRow> expected;
    for (std::size_t i = from; i < whole.window.size() && i - from < count; ++i) {
      expected.push_back(whole.window[i]);
    }
    EXPECT_EQ(window.window, expected) << from << "+" << count;
  }
}

TEST(FiguresMessages, PutsAndRemovesKeepEachEntryInItsPlace) {
  Ledger ledger;
  putAll(ledger, twelveEntries());
  // A new entry, the common write, is the first; one made earlier goes in its place.
  ledger.put(WHATSAPP_LOG_TABLE, "wa-30", kEntry, "2025-03-09");
  ledger.put(WHATSAPP_LOG_TABLE, "wa-09", kEntry, "2025-03-00");
  EXPECT_EQ(rendered(ledger.messages(0, 3)), "wa-30 wa-21 wa-20");
  EXPECT_EQ(rendered(ledger.messages(11, 3)), "wa-11 wa-10 wa-09");
  // A changed entry stays where it was, whatever its data; one with another createdAt moves.
  ledger.put(WHATSAPP_LOG_TABLE, "wa-15", "[1,2]", "2025-03-02");
  ledger.put(WHATSAPP_LOG_TABLE, "wa-16", R"({"id":7})", "2025-03-03");
  ledger.put(WHATSAPP_LOG_TABLE, "wa-12", kEntry, "2025-03-10");
  EXPECT_EQ(rendered(ledger.messages(0, 14)),
            "wa-12 wa-30 wa-21 wa-20 wa-19 wa-18 wa-17 wa-16 wa-15 wa-14 wa-13 wa-11 wa-10 wa-09");
  // Removed from the middle, from either end, and one never held.
  for (const std::string id : {"wa-17", "wa-12", "wa-09", "wa-99"}) {
    ledger.remove(WHATSAPP_LOG_TABLE, id);
  }
  EXPECT_EQ(rendered(ledger.messages(0, kAll)),
            "wa-30 wa-21 wa-20 wa-19 wa-18 wa-16 wa-15 wa-14 wa-13 wa-11 wa-10");
  EXPECT_EQ(ledger.rowCount(WHATSAPP_LOG_TABLE), 11U);
  // Made again after its removal, at its old moment.
  ledger.put(WHATSAPP_LOG_TABLE, "wa-17", kEntry, "2025-03-03");
  EXPECT_EQ(rendered(ledger.messages(4, 3)), "wa-18 wa-17 wa-16");
  ledger.clear(WHATSAPP_LOG_TABLE);
  EXPECT_EQ(ledger.messages(0, kAll), (MessagesWindow{}));
  EXPECT_TRUE(ledger.messageIds().empty());
}

TEST(FiguresMessages, ATableReadWholeIsInRecordOrderWhereTheStoresOrderIsNot) {
  store::testing::TempFolder folder;
  const auto records = store::openSqliteStore(folder.path());
  ASSERT_FALSE(records->openError());
  // SQL orders the ids by UTF-8 bytes, which puts these two the other way round.
  for (const auto& id : {"wa-" + kWave, "wa-" + kSmile, std::string("wa-1")}) {
    records->put(WHATSAPP_LOG_TABLE, {id, Json::parse(kEntry), "2025-03-01", "2025-03-01"});
  }
  records->put(WHATSAPP_LOG_TABLE, {"wa-0", Json::array({1}), "2025-02-01", "2025-02-01"});
  Ledger ledger;
  ledger.follow(records);
  EXPECT_EQ(rendered(ledger.messages(0, kAll)), "wa-" + kWave + " wa-" + kSmile + " wa-1 wa-0");
  // Followed through the store's changes from there.
  records->remove(WHATSAPP_LOG_TABLE, "wa-1");
  records->put(WHATSAPP_LOG_TABLE, {"wa-2", Json::parse(kEntry), "2025-03-02", "2025-03-02"});
  EXPECT_EQ(ledger.follow(records), 0);
  EXPECT_EQ(joined(ledger.messageIds()), "wa-0 wa-" + kSmile + " wa-" + kWave + " wa-2");
}

}  // namespace
}  // namespace velmora::figures::message_list
