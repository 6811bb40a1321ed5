// The Dashboard's confirmation list as the ledger keeps it (app/pages/reports/confirmationOrder.ts
// and confirmationDays.ts): the order, the days' heads, windows of it and rows that move.
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_bookings.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/figures/figures_rows.hpp"
#include "core/util/json.hpp"

namespace velmora::figures {
namespace {

// As a count it means the rest of the list; as a start it is past the end.
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

struct Listed {
  std::string id;
  std::string createdAt;
  std::string data;  // the stored data text
};

// Date and time are Json, so that a case can store a number where a text is usual. A booking
// without a given time gets the empty text.
Listed booked(std::string id, std::string createdAt, const Json& date, const Json& time = "") {
  return {std::move(id), std::move(createdAt), util::toJson(Json{{"date", date}, {"time", time}})};
}

// The entries as text: a head as "[date]", a booking as its id, or "index:id" with `indices`.
std::string rendered(const BookingsWindow& list, bool indices = false) {
  std::string out;
  for (const auto& entry : list.window) {
    if (!out.empty()) out += ' ';
    // An entry is either a day's head or a booking. A head carries no index of its own, so it
    // renders the same with or without indices.
    if (const auto* head = std::get_if<DayHead>(&entry)) {
      out += "[" + head->date + "]";
    } else {
      const auto& booking = std::get<ListedBooking>(entry);
      if (indices) out += std::to_string(booking.index) + ":";
      out += booking.id;
    }
  }
  return out;
}

// Puts the rows in the order given; the order test below does its own puts, in reverse.
void putAll(Ledger& ledger, const std::vector<Listed>& rows) {
  for (const auto& row : rows) ledger.put(APPOINTMENTS_TABLE, row.id, row.data, row.createdAt);
}

// The whole list, its indices checked: each booking's place among the bookings.
BookingsWindow wholeList(const Ledger& ledger, std::string_view today) {
  // Checks what must hold for a complete list before handing it on: the bookings are numbered from
  // 0 without gaps, the heads take no number, and entries counts heads and bookings together.
  // Tests that go through here get these checks for each list they read.
  auto list = ledger.bookings(today, 0, kWhole);
  std::int64_t next = 0;
  for (const auto& entry : list.window) {
    if (const auto* booking = std::get_if<ListedBooking>(&entry)) {
      EXPECT_EQ(booking->index, next++) << booking->id;
    }
  }
  // By now next is the number of bookings met, so the reported total must match what the list
  // really holds.
  EXPECT_EQ(next, list.bookings);
  EXPECT_EQ(static_cast<std::int64_t>(list.window.size()), list.entries);
  return list;
}

// The day is part of the case, because the same rows are ordered differently when their date is
// today, coming or past.
struct OrderCase {
  const char* name;
  const char* today;
  std::vector<Listed> rows;  // in any order: createdAt places them
  const char* expected;
};

// One day's times, each made a minute after the one before it.
std::vector<Listed> timesOf(const char* date) {
  // The texts "noon", "" and "9:05" and the number 1030 do not read as times. The others are 0
  // minutes for midnight, 545 for morning, 750 for half and 1350 for both night and night2, which
  // differ only in spacing and capitals and so test a tie.
  return {booked("noon", "2025-01-01T00:01", date, "noon"),
          booked("none", "2025-01-01T00:02", date, ""),
          booked("bare", "2025-01-01T00:03", date, "9:05"),
          booked("midnight", "2025-01-01T00:04", date, "12:00 AM"),
          booked("morning", "2025-01-01T00:05", date, "9:05 am"),
          booked("half", "2025-01-01T00:06", date, "12:30 PM"),
          booked("night", "2025-01-01T00:07", date, " 10:30 PM "),
          booked("night2", "2025-01-01T00:08", date, "10:30pm"),
          booked("number", "2025-01-01T00:09", date, 1030)};
}

// Made in these ids' order at one moment, and one made before them: record order is createdAt,
// then id.
std::vector<Listed> sameSlot(const char* date) {
  return {booked("b", "2025-01-01T09:00", date, "10:00 AM"),
          booked("a", "2025-01-01T09:00", date, "10:00 AM"),
          booked("c", "2025-01-01T08:00", date, "10:00 AM"),
          booked("a2", "2025-01-01T09:00", date, "10:00 AM")};
}

const std::vector<OrderCase>& orderCases() {
  // Today and the coming days run upwards, each day under its own head, and the past runs
  // downwards under one head that shows its newest date; so lastYear follows past1 without a head.
  // Dates compare as text: "2026-01-0" sorts before "2026-01-01", and "2026-02-30" keeps its place
  // although there is no such day. Rows without a date that is text end up last, in record order,
  // while rows that do not parse or whose id is no text are not listed.
  static const std::vector<OrderCase> cases = {
      {"DaysTodayComingThenPastNewestFirst",
       "2025-03-15",
       {booked("past1", "2025-01-01T01", "2025-03-10", "10:00 AM"),
        booked("today1", "2025-01-01T02", "2025-03-15", "10:30 AM"),
        booked("tomorrow", "2025-01-01T03", "2025-03-16", "09:00 AM"),
        booked("april", "2025-01-01T04", "2025-04-02", "11:00 AM"),
        booked("nextYear", "2025-01-01T05", "2026-01-05", "11:00 AM"),
        booked("lastYear", "2025-01-01T06", "2024-12-31", "11:00 AM"),
        booked("today2", "2025-01-01T07", "2025-03-15", "9:05 am"),
        booked("past2", "2025-01-01T08", "2025-03-10", "11:00 AM")},
       "[2025-03-15] today2 today1 [2025-03-16] tomorrow [2025-04-02] april [2026-01-05] nextYear "
       "[2025-03-10] past2 past1 lastYear"},
      {"TimesTodaySoonestFirstUnreadFirst", "2025-03-15", timesOf("2025-03-15"),
       "[2025-03-15] noon none bare number midnight morning half night night2"},
      {"TimesOfAComingDaySoonestFirst", "2025-03-14", timesOf("2025-03-15"),
       "[2025-03-15] noon none bare number midnight morning half night night2"},
      {"TimesOfAPastDayLatestFirstInRecordOrder", "2025-03-16", timesOf("2025-03-15"),
       "[2025-03-15] night night2 half morning midnight noon none bare number"},
      {"OneSlotTodayInRecordOrder", "2025-03-15", sameSlot("2025-03-15"), "[2025-03-15] c a a2 b"},
      {"OneSlotOfThePastInRecordOrder", "2025-03-16", sameSlot("2025-03-15"),
       "[2025-03-15] c a a2 b"},
      {"DatesThatAreNoDay",
       "2025-03-15",
       {booked("empty", "2025-01-01T01", ""),
        booked("letters", "2025-01-01T02", "abc"),
        booked("stamp", "2025-01-01T03", "2025-03-15T10:30:00.000Z"),
        booked("spaced", "2025-01-01T04", "2025-03-15 late"),
        booked("tomorrow", "2025-01-01T05", "2025-03-16"),
        booked("later", "2025-01-01T06", "2025-03-20"),
        {"list", "2025-01-01T07", "[1,2]"},
        booked("past", "2025-01-01T08", "2025-03-01"),
        {"numbered", "2025-01-01T09", R"({"id":5,"date":"2025-03-15"})"},
        booked("number", "2025-01-01T10", 20250315),
        {"text", "2025-01-01T11", R"("just text")"},
        {"broken", "2025-01-01T12", "{"}},
       // The stamps sort after today and read "Earlier", as do "abc" and every past day: one
       // head for the run of them.
       "[2025-03-15 late] spaced stamp [2025-03-16] tomorrow [2025-03-20] later [abc] letters past "
       "empty list number text"},
      {"OnlyThePast",
       "2025-03-15",
       {booked("older", "2025-01-01T01", "2025-01-10"),
        booked("newer", "2025-01-01T02", "2025-02-10"),
        {"list", "2025-01-01T03", "[]"}},
       "[2025-02-10] newer older list"},
      {"RealAndUnrealDaysAhead",
       "2025-12-31",
       {booked("unreal", "2025-01-01T01", "2026-02-30"),
        booked("newYear", "2025-01-01T02", "2026-01-01"),
        booked("past", "2025-01-01T03", "2025-12-30"), booked("cut", "2025-01-01T04", "2026-01-0")},
       "[2026-01-0] cut [2026-01-01] newYear [2026-02-30] unreal [2025-12-30] past"},
      {"NoBookings", "2025-03-15", {{"numbered", "2025-01-01T01", R"({"id":null})"}}, ""},
  };
  return cases;
}

// The parameter is an index into orderCases(), which also supplies the test's name below.
class BookingOrderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BookingOrderTest, TheListFollowsThePagesOrderAndHeads) {
  const auto& order = orderCases()[GetParam()];
  // Put in reverse, so that only createdAt and ids give the record order.
  Ledger ledger;
  for (auto row = order.rows.rbegin(); row != order.rows.rend(); ++row) {
    ledger.put(APPOINTMENTS_TABLE, row->id, row->data, row->createdAt);
  }
  const auto list = wholeList(ledger, order.today);
  EXPECT_EQ(rendered(list), order.expected);
  // The row count leaves out rows that cannot be listed: in the case NoBookings one row is put and
  // both numbers are 0.
  EXPECT_EQ(static_cast<std::size_t>(list.bookings), ledger.rowCount(APPOINTMENTS_TABLE));
}

INSTANTIATE_TEST_SUITE_P(Cases, BookingOrderTest,
                         ::testing::Range<std::size_t>(0, orderCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(orderCases()[info.param].name);
                         });

TEST(FiguresBookings, TimesReadAsThePageReadsThem) {
  // The hour is taken modulo 12 and PM adds 720, so "12:59 am" is 59 and "01:30 pm" is 60 + 30 +
  // 720 = 810. Neither part is checked against a clock: "99:99 PM" is 3 * 60 + 99 + 720 = 999.
  // Spaces may be Unicode ones such as U+00A0 and U+3000, but a full-width digit is no digit. A
  // text that does not read gives -1, below midnight's 0, which is why unread times come first in
  // a day that runs upwards.
  const std::vector<std::pair<const char*, int>> times = {
      {"10:30 AM", 630},
      {"9:05 am", 545},
      {" 10:30 PM ", 1350},
      {"12:00 AM", 0},
      {"12:00 PM", 720},
      {"12:59 am", 59},
      {"01:30 pm", 810},
      {"10:30AM", 630},
      {"7:00\u00a0PM", 1140},
      {"\u3000 8:15 Pm\n", 1215},
      {"99:99 PM", 999},
      {"noon", -1},
      {"", -1},
      {"10:30", -1},
      {"123:00 AM", -1},
      {":30 AM", -1},
      {"10:3 AM", -1},
      {"10:300 AM", -1},
      {"10.30 AM", -1},
      {"10:30 A M", -1},
      {"10:30 AMX", -1},
      {"10:30 XM", -1},
      {"１0:30 AM", -1},
      {"10:30 x AM", -1},
  };
  for (const auto& [time, minutes] : times) EXPECT_EQ(minutesOf(time), minutes) << time;
}

// A list of several dates, times and runs in each part, and one "Earlier" head across both.
std::vector<Listed> windowSalon() {
  return {booked("t1", "01", "2025-03-15", "10:00 AM"),
          booked("t2", "02", "2025-03-15", "10:00 AM"),
          booked("t3", "03", "2025-03-15", "11:00 AM"),
          booked("n1", "04", "2025-03-16", "10:00 AM"),
          booked("n2", "05", "2025-03-16", "12:00 PM"),
          booked("m1", "06", "2025-03-18"),
          booked("x1", "07", "abc"),
          booked("p1", "08", "2025-03-14", "10:00 AM"),
          booked("p2", "09", "2025-03-14", "10:00 AM"),
          booked("p3", "10", "2025-03-14", "11:00 AM"),
          booked("q1", "11", "2025-02-01"),
          booked("e1", "12", "")};
}

TEST(FiguresBookings, AWindowIsThatPartOfTheWholeList) {
  Ledger ledger;
  putAll(ledger, windowSalon());
  const auto whole = wholeList(ledger, "2025-03-15");
  // The past p3 leads p1 and p2 because its time is later, and the two keep record order in their
  // shared slot. The past gets no head of its own, as "abc" before it already opened that run.
  ASSERT_EQ(rendered(whole, true),
            "[2025-03-15] 0:t1 1:t2 2:t3 [2025-03-16] 3:n1 4:n2 [2025-03-18] 5:m1 [abc] 6:x1 7:p3 "
            "8:p1 9:p2 10:q1 11:e1");
  EXPECT_EQ(whole.bookings, 12);
  // Twelve bookings and four heads.
  EXPECT_EQ(whole.entries, 16);

  struct Part {
    std::size_t from;
    std::size_t count;
    const char* expected;
  };
  // Start and count are in entries, heads included, while the printed index counts bookings alone:
  // entry 10 is booking 6, with four heads before it. A window that starts inside a day does not
  // repeat that day's head. The largest count must not wrap when added to a start of 2.
  const std::vector<Part> parts = {
      {0, 1, "[2025-03-15]"},
      {0, 3, "[2025-03-15] 0:t1 1:t2"},
      {1, 2, "0:t1 1:t2"},
      {3, 2, "2:t3 [2025-03-16]"},  // across a head
      {4, 1, "[2025-03-16]"},
      {10, 3, "6:x1 7:p3 8:p1"},  // the past under the head of "abc"
      {12, 100, "8:p1 9:p2 10:q1 11:e1"},
      {15, 1, "11:e1"},
      {16, 1, ""},  // past the end
      {1000, 500, ""},
      {kWhole, 500, ""},
      {2, kWhole,
       "1:t2 2:t3 [2025-03-16] 3:n1 4:n2 [2025-03-18] 5:m1 [abc] 6:x1 7:p3 8:p1 9:p2 "
       "10:q1 11:e1"},
  };
  for (const auto& part : parts) {
    const auto window = ledger.bookings("2025-03-15", part.from, part.count);
    EXPECT_EQ(rendered(window, true), part.expected) << part.from << "+" << part.count;
    // Both totals describe the whole list, also for a window that is empty.
    EXPECT_EQ(window.bookings, 12);
    EXPECT_EQ(window.entries, 16);
  }
  // Every window of every size is the same part of the whole, on every day.
  for (const char* today : {"2025-03-15", "2025-03-14", "2025-03-17", "2025-01-01", "2025-04-01"}) {
    // The chosen days move the border between coming and past: on 2025-01-01 only e1, with its
    // empty date, is past, and on 2025-04-01 only "abc" is still ahead.
    const auto all = wholeList(ledger, today);
    // Sizes and starts go one past the length, so that windows which overrun the end or begin at
    // or after it are compared too.
    for (std::size_t count = 1; count <= all.window.size() + 1; ++count) {
      for (std::size_t from = 0; from <= all.window.size() + 1; ++from) {
        const auto window = ledger.bookings(today, from, count);
        // Both ends are cut to the list's length, since an iterator past end() would be undefined.
        const std::size_t first = std::min(from, all.window.size());
        const std::size_t last = std::min(from + count, all.window.size());
        EXPECT_EQ(window.window,
                  std::vector<ListEntry>(all.window.begin() + first, all.window.begin() + last))
            << today << " " << from << "+" << count;
        EXPECT_EQ(window.entries, all.entries) << today;
      }
    }
  }
}

TEST(FiguresBookings, AChangedOrRemovedBookingMoves) {
  Ledger ledger;
  putAll(ledger, windowSalon());
  // Going through wholeList has the indices and totals checked again after every change.
  const auto list = [&] { return rendered(wholeList(ledger, "2025-03-15")); };
  // To another time of today, keeping its place in the table.
  ledger.put(APPOINTMENTS_TABLE, "t1",
             util::toJson(Json{{"date", "2025-03-15"}, {"time", "11:00 AM"}}), "01");
  // Now t1 shares 11:00 with t3 and comes before it, because its created text "01" is still the
  // earlier one.
  EXPECT_EQ(list(),
            "[2025-03-15] t2 t1 t3 [2025-03-16] n1 n2 [2025-03-18] m1 [abc] x1 p3 p1 p2 q1 e1");
  // To the past, and the last of a coming day away with its head.
  ledger.put(APPOINTMENTS_TABLE, "m1", util::toJson(Json{{"date", "2025-03-14"}}), "06");
  // Without a time m1 goes below the timed bookings of March 14th, but stays above the older q1.
  EXPECT_EQ(list(), "[2025-03-15] t2 t1 t3 [2025-03-16] n1 n2 [abc] x1 p3 p1 p2 m1 q1 e1");
  // Unreadable now, then removed: neither is listed.
  ledger.put(APPOINTMENTS_TABLE, "x1", R"({"id":7,"date":"abc"})", "07");
  // The coming day keeps n2, so its head has to stay; the unknown id on the next line must change
  // nothing.
  ledger.remove(APPOINTMENTS_TABLE, "n1");
  ledger.remove(APPOINTMENTS_TABLE, "never-made");
  // With x1 gone no entry before the past opens its run, so the past now gets a head, with its
  // newest date.
  EXPECT_EQ(list(), "[2025-03-15] t2 t1 t3 [2025-03-16] n2 [2025-03-14] p3 p1 p2 m1 q1 e1");
  // Made again, later in the table than the rest of its slot.
  ledger.put(APPOINTMENTS_TABLE, "n1",
             util::toJson(Json{{"date", "2025-03-16"}, {"time", "12:00 PM"}}), "99");
  // Both are at 12:00 PM, and the new n1 was created at "99", after n2 at "05".
  EXPECT_EQ(list(), "[2025-03-15] t2 t1 t3 [2025-03-16] n2 n1 [2025-03-14] p3 p1 p2 m1 q1 e1");
  ledger.clear(APPOINTMENTS_TABLE);
  // An empty ledger gives a default window, without a head left over for a day that has no
  // bookings.
  EXPECT_EQ(wholeList(ledger, "2025-03-15"), (BookingsWindow{}));
}

// The booking wizard's days: what a date range holds, in record order, as the page filters.
TEST(FiguresBookings, TheBookingsOfADateRangeComeInRecordOrder) {
  Ledger ledger;
  // Makes a booking with a status, to show that dayBookings returns a cancelled one like the rest.
  const auto status = [](std::string id, std::string createdAt, const Json& date,
                         const char* state) {
    return Listed{std::move(id), std::move(createdAt),
                  util::toJson(Json{{"date", date}, {"time", "10:00 AM"}, {"status", state}})};
  };
  putAll(ledger, {
                     booked("late", "05", "2025-03-20", "9:00 AM"),
                     booked("first", "01", "2025-03-10"),
                     status("gone", "02", "2025-03-12", "cancelled"),
                     booked("edge", "04", "2025-03-23"),
                     booked("before", "03", "2025-03-09"),
                     booked("after", "03", "2025-03-24"),
                     booked("twin-b", "06", "2025-03-15", "10:00 AM"),
                     booked("twin-a", "06", "2025-03-15", "11:00 AM"),
                     booked("suffixed", "07", "2025-03-15T10:00"),
                     booked("short", "08", "2025-03-1"),
                     booked("number", "09", 20250315),
                     booked("empty", "10", ""),
                 });
  // The date lies in the range, but the id in the data is a number, so this row must not appear in
  // a result.
  ledger.put(APPOINTMENTS_TABLE, "unread", R"({"id":7,"date":"2025-03-15"})", "11");
  const auto ids = [&](std::string_view from, std::string_view to) {
    std::string out;
    // Joins the ids in the order returned, so that the comparison covers order as well as content.
    for (const auto& id : ledger.dayBookings(from, to)) out += (out.empty() ? "" : " ") + id;
    return out;
  };
  // The times play no part: twin-a at 11:00 precedes twin-b at 10:00, as both were created at "06"
  // and the id decides. "2025-03-15T10:00" is inside the wide range but sorts after an upper end
  // of "2025-03-15", so the one-day range leaves it out. "2025-03-1" falls between "2025-03-09"
  // and "2025-03-10" and is found only by the last range. The number and the empty date are in
  // none.
  const struct {
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      // Both ends included; a text that sorts inside the range is in it, as the page compares.
      {"2025-03-10", "2025-03-23", "first gone edge late twin-a twin-b suffixed"},
      {"2025-03-15", "2025-03-15", "twin-a twin-b"},
      {"2025-03-16", "2025-03-19", ""},
      {"2025-03-09", "2025-03-09", "before"},
      {"2025-03-24", "2025-04-30", "after"},
      {"2025-01-01", "2025-03-09", "before"},
      {"2025-03-09", "2025-03-10", "first before short"},
  };
  for (const auto& test : cases) EXPECT_EQ(ids(test.from, test.to), test.expected) << test.from;
  ledger.remove(APPOINTMENTS_TABLE, "twin-a");
  ledger.put(APPOINTMENTS_TABLE, "edge", util::toJson(Json{{"date", "2025-03-30"}}), "04");
  // A removed booking and one moved past the end of the range both leave the result, and the
  // others keep their order.
  EXPECT_EQ(ids("2025-03-10", "2025-03-23"), "first gone late twin-b suffixed");
}

}  // namespace
}  // namespace velmora::figures
