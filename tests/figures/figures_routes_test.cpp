// GET /api/figures/dashboard, /api/figures/revenue and /api/figures/bookings through the local
// API: who may ask, the days and parts they take and the answers' shapes.
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_routes.hpp"
#include "tests/backend/backend_support.hpp"

namespace velmora::figures {
namespace {

using backend::testing::bodyOf;
using backend::testing::errorBody;

// Sends requests through the local API over a planted store and checks the status and body of the
// figures answers. The access tests mostly hold an answer against the plain table read of the same
// caller, so figures are refused where their source tables are. The shape tests plant rows,
// compare the answer, write through the table routes and ask again, so a kept figure that missed a
// change would show. Two tests swap in a store that loses rows while they are being read. This one
// moment serves for most planted rows, which leaves their order to the ids.
constexpr const char* kStamp = "2025-03-01T10:00:00.000Z";
const std::string kDashboard = "/api/figures/dashboard?today=2025-03-15";
const std::string kRevenue = "/api/figures/revenue?from=2025-03-01&to=2025-03-15";
const std::string kBookings = "/api/figures/bookings?today=2025-03-15";
// Both ends count, so this asks for 28 - 15 + 1 = 14 days.
const std::string kDayBookings = "/api/figures/day-bookings?from=2025-03-15&to=2025-03-28";

// A caller of the access tests: `role` under `permissions` (null: the defaults), refused the
// read of each table in `refused`.
struct TableCaller {
  std::string role;
  Json permissions;
  // Has to name exactly the tables refused among those a test checks, since signInChecked()
  // expects 200 for the others.
  std::vector<std::string> refused;

  // One refused table is enough, as an answer drawn from several tables needs them all. An empty
  // list gives false.
  [[nodiscard]] bool refusesAny(std::initializer_list<std::string_view> tables) const {
    return std::ranges::any_of(tables, [&](std::string_view table) {
      return std::ranges::find(refused, table) != refused.end();
    });
  }
};

class FiguresRoutesTest : public backend::testing::BackendTest {
 protected:
  // Writes to the store directly and not through a route, so odd data such as an array or a number
  // as id can be planted. A second plant under the same id replaces the row.
  void plant(std::string_view table, const std::string& id, const Json& data) {
    store_->put(table, {id, data, kStamp, kStamp});
  }

  void setPermissions(const Json& matrix) {
    // The matrix is one record under a fixed id, so a second call replaces the earlier matrix as a
    // whole.
    store_->put("permissions", {"singleton", matrix, kStamp, kStamp});
  }

  // The answer of the table read of `table` for the same caller, to compare with.
  api::ApiResponse tableRead(const std::string& table, const std::string& token) {
    return call("GET", "/api/data/" + table, std::nullopt, token);
  }

  // On a fresh store, signed in as `role` (none: signed out) under `permissions` (null: the
  // defaults), each of `paths` answers with the status of the read of `table`, and with its body
  // when refused. Answers that status.
  int expectAnsweredAsTableRead(const std::string& role, const Json& permissions,
                                const std::string& table,
                                std::initializer_list<std::string_view> paths) {
    // Run again by hand because one test goes through many callers, and the matrix and rows of the
    // last one must not reach the next.
    SetUp();
    if (!permissions.is_null()) setPermissions(permissions);
    // The empty role gives an empty token, which the API treats as no session.
    const std::string token = role.empty() ? "" : signIn(role);
    const auto read = tableRead(table, token);
    for (const auto path : paths) {
      const auto answer = call("GET", std::string(path), std::nullopt, token);
      EXPECT_EQ(answer.status, read.status) << path;
      // Bodies are compared for refusals alone, since a granted table read and a figures answer
      // have different shapes.
      if (read.status != 200) {
        EXPECT_EQ(bodyOf(answer), bodyOf(read)) << path;
      }
    }
    // Handed back so that the test can also check the status itself; agreement alone would pass if
    // both reads were wrong in the same way.
    return read.status;
  }

  // On a fresh store, signs `caller` in and checks that each of `tables` reads as it says.
  // Answers the session.
  std::string signInChecked(const TableCaller& caller,
                            std::initializer_list<std::string_view> tables) {
    SetUp();
    if (!caller.permissions.is_null()) setPermissions(caller.permissions);
    std::string token = signIn(caller.role);
    for (const auto table : tables) {
      // Proves the caller's list of refused tables before a figure is judged by it. A wrong entry
      // in a test's table fails here, with the table's name.
      EXPECT_EQ(tableRead(std::string(table), token).status, caller.refusesAny({table}) ? 403 : 200)
          << table;
    }
    return token;
  }

  // Callers also pass paths with bad queries. They must get 401 and not 400, which shows that the
  // session is looked at first.
  void expectSignedOutRefused(std::initializer_list<std::string> paths) {
    for (const auto& path : paths) {
      const auto answer = call("GET", path, std::nullopt, "");
      EXPECT_EQ(answer.status, 401) << path;
      EXPECT_EQ(bodyOf(answer), errorBody("Not logged in.")) << path;
    }
  }
};

TEST_F(FiguresRoutesTest, ACallerWithoutASessionGetsWhatAnUnsignedTableReadGets) {
  const auto read = tableRead("appointments", "");
  // Stops here if the plain read is not refused, since the bodies below are compared with this
  // one.
  ASSERT_EQ(read.status, 401);
  for (const auto& path :
       {kDashboard, kRevenue, kBookings, kDayBookings, std::string("/api/figures/dashboard"),
        std::string("/api/figures/revenue?from=bad"),
        std::string("/api/figures/bookings?count=0")}) {
    // A missing token and one that belongs to no session must be told the same.
    for (const std::string token : {"", "not-a-session"}) {
      const auto answer = call("GET", path, std::nullopt, token);
      EXPECT_EQ(answer.status, 401) << path;
      EXPECT_EQ(bodyOf(answer), bodyOf(read)) << path;
      // Pins the sentence itself, which the comparison with the table read alone would leave open.
      EXPECT_EQ(bodyOf(answer), errorBody("Not logged in."));
    }
  }
}

TEST_F(FiguresRoutesTest, ARoleThatMayNotReadEverySourceTableIsRefusedAsItsTableReadIs) {
  // Where tables are refused, the first one listed supplies the body that the figures' refusal is
  // compared with.
  const std::vector<TableCaller> callers = {
      {"owner", nullptr, {}},
      {"manager", nullptr, {}},
      {"staff", nullptr, {}},
      {"receptionist", nullptr, {}},
      // A stored role that is none of the four passes no module.
      {"intern", nullptr, {"appointments", "bills", "expenses"}},
      // Without the dashboard, the receptionist may read appointments and bills, not expenses.
      {"receptionist", {{"receptionist", {{"dashboard", false}}}}, {"expenses"}},
      {"staff", {{"staff", {{"dashboard", false}}}}, {"expenses"}},
      {"manager",
       {{"manager",
         {{"dashboard", false},
          {"billing", false},
          {"customers", false},
          {"staff", false},
          {"payments", false},
          {"reports", false}}}},
       {"bills", "expenses"}},
      {"manager", {{"manager", {{"appointments", false}}}}, {}},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    const std::string token = signInChecked(caller, {"appointments", "bills", "expenses"});
    // Both answers draw on appointments, bills and expenses, so losing expenses alone already
    // closes them.
    for (const auto& path : {kDashboard, kRevenue}) {
      const auto answer = call("GET", path, std::nullopt, token);
      if (caller.refused.empty()) {
        EXPECT_EQ(answer.status, 200) << path << " " << answer.data.dump();
        continue;
      }
      // Read with the same session, so that nothing but the path differs between the two refusals.
      const auto read = tableRead(caller.refused.front(), token);
      EXPECT_EQ(answer.status, 403) << path;
      EXPECT_EQ(bodyOf(answer), bodyOf(read)) << path;
      EXPECT_EQ(bodyOf(answer), errorBody("You do not have permission to do that."));
    }
  }
}

TEST_F(FiguresRoutesTest, AMissingOrInvalidDayIsRefused) {
  const std::string token = signIn("owner");
  // 1999-12-31 and 3000-01-01 lie one day outside the accepted years. 2025-02-30 has the right
  // form but is no day of the calendar.
  const std::vector<std::string> paths = {
      "/api/figures/dashboard",
      "/api/figures/dashboard?today=",
      "/api/figures/dashboard?day=2025-03-15",
      "/api/figures/dashboard?today=2025-02-30",
      "/api/figures/dashboard?today=2025-13-01",
      "/api/figures/dashboard?today=1999-12-31",
      "/api/figures/dashboard?today=3000-01-01",
      "/api/figures/dashboard?today=2025-3-15",
      "/api/figures/dashboard?today=2025-03-15T00:00",
      "/api/figures/dashboard?today=%202025-03-15",
      "/api/figures/revenue",
      "/api/figures/revenue?from=2025-03-01",
      "/api/figures/revenue?to=2025-03-15",
      "/api/figures/revenue?from=2025-03-01&to=2025-04-31",
      "/api/figures/revenue?from=20250301&to=2025-03-15",
  };
  for (const auto& path : paths) {
    const auto answer = call("GET", path, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << path;
    // A missing, a malformed and an out-of-range day all get the same sentence.
    EXPECT_EQ(bodyOf(answer), errorBody(std::string(BAD_DAY_SENTENCE))) << path;
  }
  // Days percent-encoded are days all the same; the first of a repeated name counts.
  EXPECT_EQ(call("GET", "/api/figures/dashboard?today=2025%2D03%2D15", std::nullopt, token).status,
            200);
  EXPECT_EQ(
      call("GET", "/api/figures/dashboard?today=2025-03-15&today=x", std::nullopt, token).status,
      200);
}

TEST_F(FiguresRoutesTest, TheListIsRefusedAsTheAppointmentsReadIs) {
  struct Caller {
    std::string role;
    Json permissions;  // the stored matrix; null for the defaults
    // About the appointments table alone, because these two lists need no other table.
    bool allowed;
  };
  const std::vector<Caller> callers = {
      {"owner", nullptr, true},
      {"staff", nullptr, true},
      {"intern", nullptr, false},
      // Expenses refused, so the Dashboard's figures are; appointments still read.
      {"receptionist", {{"receptionist", {{"dashboard", false}}}}, true},
      {"receptionist",
       {{"receptionist",
         {{"dashboard", false}, {"appointments", false}, {"customers", false}, {"offers", false}}}},
       false},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    // Checks two things at once: both paths answer as the table read does, and that read gives the
    // status this caller should get.
    EXPECT_EQ(expectAnsweredAsTableRead(caller.role, caller.permissions, "appointments",
                                        {kBookings, kDayBookings}),
              caller.allowed ? 200 : 403);
  }
}

TEST_F(FiguresRoutesTest, AnInvalidDayOrPartOfTheListIsRefused) {
  const std::string token = signIn("owner");
  const std::string day(BAD_DAY_SENTENCE);
  const std::string part(BAD_PART_SENTENCE);
  // The numbers must be plain digits, so signs, spaces, fractions and exponents are refused. count
  // runs from 1 to 500, and one too long for any integer type is refused as well.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"", day},
      {"?today=2025-02-30", day},
      {"?today=2025-03-15T00:00", day},
      {"?from=-1", day},  // the day first
      {"?today=2025-03-15&from=-1", part},
      {"?today=2025-03-15&from=", part},
      {"?today=2025-03-15&from=1.5", part},
      {"?today=2025-03-15&from=%201", part},
      {"?today=2025-03-15&from=1e3", part},
      {"?today=2025-03-15&from=x", part},
      {"?today=2025-03-15&count=0", part},
      {"?today=2025-03-15&count=501", part},
      {"?today=2025-03-15&count=", part},
      {"?today=2025-03-15&count=+5", part},
      {"?today=2025-03-15&count=99999999999999999999999", part},
  };
  for (const auto& [query, sentence] : refusals) {
    const auto answer = call("GET", "/api/figures/bookings" + query, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(bodyOf(answer), errorBody(sentence)) << query;
  }
  // Both limits of count are accepted, and leading zeros are allowed, so 007 asks for seven.
  for (const std::string query : {"&count=500", "&count=1", "&count=007", "&from=0"}) {
    EXPECT_EQ(call("GET", kBookings + query, std::nullopt, token).status, 200) << query;
  }
  // Any whole number is a place in the list, however far past its end.
  for (const std::string from : {"&from=9007199254740993", "&from=12345678901234567890123"}) {
    const auto answer = call("GET", kBookings + from, std::nullopt, token);
    EXPECT_EQ(answer.status, 200) << from;
    EXPECT_EQ(bodyOf(answer)["window"], Json::array()) << from;
    // 9007199254740993 is 2 to the power 53 plus 1, which a double cannot hold exactly. The check
    // therefore asks just for more than 9e15, which a start place reset to zero would fail.
    EXPECT_GT(bodyOf(answer)["from"], 9e15) << from;
  }
}

TEST_F(FiguresRoutesTest, TheListAnswersRowsAsTheTableReadWritesThem) {
  const std::string token = signIn("owner");
  plant("appointments", "a1",
        {{"clientName", "Asha"}, {"date", "2025-03-15"}, {"time", "11:00 AM"}, {"price", 500}});
  // Planted after a1 and given a lowercase "am", yet listed before it, because 9:05 comes before
  // 11:00 on the same day.
  plant("appointments", "a2", {{"date", "2025-03-15"}, {"time", "9:05 am"}, {"note", "first"}});
  plant("appointments", "a3", {{"date", "2025-03-16"}, {"2", "index first"}, {"time", ""}});
  // Data that is no object still makes a row, one that holds its id alone.
  plant("appointments", "a4", Json::array({1, 2}));
  // The id inside the data takes the place of the record's, so the row is looked up below as
  // "own".
  plant("appointments", "a5", {{"id", "own"}, {"date", "2025-03-01"}});
  plant("appointments", "a6", {{"id", 6}, {"date", "2025-03-15"}});  // the page leaves it out
  plant("appointments", "a7", Json::object());

  const auto read = call("GET", "/api/data/appointments", std::nullopt, token);
  std::map<std::string, Json> rows;  // by the record's id
  // Held by value, so the loop does not depend on how long the answer's body lives.
  const Json readRows = bodyOf(read)["rows"];
  for (const auto& row : readRows) {
    // The row with a number as id has no text to be filed under, and get<std::string>() would
    // throw on it.
    if (row["id"].is_string()) rows[row["id"].get<std::string>()] = row;
  }
  const auto listed = call("GET", kBookings, std::nullopt, token);
  ASSERT_EQ(listed.status, 200);
  const auto answer = bodyOf(listed);
  EXPECT_EQ(answer["today"], "2025-03-15");
  // Seven rows were planted and a6 is left out.
  EXPECT_EQ(answer["bookings"], 6);
  // The six bookings and three heads. Places in the window count both kinds, while a booking's
  // index counts bookings alone.
  EXPECT_EQ(answer["entries"], 9);
  EXPECT_EQ(answer["from"], 0);
  const Json heads =
      Json::array({{{"head", "2025-03-15"}}, {{"head", "2025-03-16"}}, {{"head", "2025-03-01"}}});
  // Place in the window, then id. The row a3 stands at place 4 but has index 2, because two heads
  // come before it. The rows a4 and a7 have no date and follow at the end without a head of their
  // own.
  const std::vector<std::pair<std::size_t, std::string>> bookings = {
      {1, "a2"}, {2, "a1"}, {4, "a3"}, {6, "own"}, {7, "a4"}, {8, "a7"}};
  // Asserted, since the places up to 8 are read next.
  ASSERT_EQ(answer["window"].size(), 9U);
  EXPECT_EQ(answer["window"][0], heads[0]);
  EXPECT_EQ(answer["window"][3], heads[1]);
  EXPECT_EQ(answer["window"][5], heads[2]);
  for (std::size_t i = 0; i < bookings.size(); ++i) {
    const auto& [at, id] = bookings[i];
    // rows.at() throws for an id the table read did not give, where the [] operator would quietly
    // add an empty row.
    EXPECT_EQ(answer["window"][at], (Json{{"index", i}, {"row", rows.at(id)}})) << id;
  }
  // Each row's text is the table read's, member order included.
  const std::string listText = api::answerBody(listed);
  const std::string readText = api::answerBody(read);
  for (const std::string text :
       {R"({"id":"a1","clientName":"Asha","date":"2025-03-15","time":"11:00 AM","price":500})",
        R"({"id":"a3","2":"index first","date":"2025-03-16","time":""})", R"({"id":"a4"})",
        R"({"id":"own","date":"2025-03-01"})", R"({"id":"a7"})"}) {
    // First shows that the table read really writes this text, so that the next check compares
    // with the true form.
    EXPECT_NE(readText.find(text), std::string::npos) << text;
    // The closing brace right after the text shows that nothing is added to the row.
    EXPECT_NE(listText.find(R"("row":)" + text + "}"), std::string::npos) << text;
  }

  // A window across the first head; past the end.
  const auto window = bodyOf(call("GET", kBookings + "&from=2&count=2", std::nullopt, token));
  EXPECT_EQ(window["from"], 2);
  // Still the length of the whole list, although the window holds two entries.
  EXPECT_EQ(window["entries"], 9);
  EXPECT_EQ(window["window"], Json::array({{{"index", 1}, {"row", rows.at("a1")}}, heads[1]}));
  EXPECT_EQ(bodyOf(call("GET", kBookings + "&from=9", std::nullopt, token))["window"],
            Json::array());

  // A booking moved by the table route, and one removed: the next answer follows.
  Json moved = rows.at("a1");
  // The rest of the row stays as it was read, since the PUT sends the row whole.
  moved["date"] = "2025-03-10";
  ASSERT_EQ(call("PUT", "/api/data/appointments", moved, token).status, 200);
  ASSERT_EQ(call("DELETE", "/api/data/appointments?id=a3", std::nullopt, token).status, 200);
  const auto after = bodyOf(call("GET", kBookings + "&count=3&from=3", std::nullopt, token));
  EXPECT_EQ(after["bookings"], 5);
  // The five bookings and two heads. Entry 3 has index 1, so the entries before it hold one
  // booking and two heads; the moved row, "own" and the two rows without a date thus share the
  // second head.
  EXPECT_EQ(after["entries"], 7);
  EXPECT_EQ(after["window"], Json::array({{{"index", 1}, {"row", moved}},
                                          {{"index", 2}, {"row", rows.at("own")}},
                                          {{"index", 3}, {"row", rows.at("a4")}}}));
}

TEST_F(FiguresRoutesTest, OtherActionsAndMethodsAreNotFigures) {
  const std::string token = signIn("owner");
  // An unknown action gives 404 and a known one asked with another method gives 405, so the two
  // kinds of refusal stay apart.
  EXPECT_EQ(call("GET", "/api/figures", std::nullopt, token).status, 404);
  EXPECT_EQ(call("GET", "/api/figures/reports?today=2025-03-15", std::nullopt, token).status, 404);
  EXPECT_EQ(call("POST", kDashboard, Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", kRevenue, std::nullopt, token).status, 405);
  EXPECT_EQ(call("PUT", kBookings, Json::object(), token).status, 405);
  // A longer name that starts like a known action must not be taken for it.
  EXPECT_EQ(call("GET", "/api/figures/customer-list", std::nullopt, token).status, 404);
  EXPECT_EQ(call("POST", "/api/figures/customers", Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", "/api/figures/customer?mobile=1", std::nullopt, token).status, 405);
}

TEST_F(FiguresRoutesTest, TheAnswersHaveThePagesShapesAndFollowWrites) {
  plant("appointments", "a1",
        {{"date", "2025-03-15"},
         {"status", "completed"},
         {"price", 500},
         {"stylist", "Priya"},
         {"mobile", "9811111111"}});
  // Cancelled, so the dashboard's revenue passes it over, while the revenue answer below counts
  // its 200.
  plant("appointments", "a2",
        {{"date", "2025-03-10"}, {"status", "cancelled"}, {"price", 200}, {"stylist", "Ravi"}});
  // On the day after today: pending and a customer, but in neither range of revenue.
  plant("appointments", "a3",
        {{"date", "2025-03-16"},
         {"status", "confirmed"},
         {"price", 300},
         {"stylist", "Priya"},
         {"mobile", "9822222222"}});
  plant("bills", "b1",
        {{"date", "2025-03-15T11:00:00.000Z"},
         {"totalAmount", 1200.5},
         {"amountPaid", 1000},
         {"discount", 50},
         {"mobile", "9811111111"}});
  // Its amount is text and its day lies in February, so it gives the March answers nothing but a
  // customer.
  plant("bills", "b2",
        {{"date", "2025-02-27"},
         {"totalAmount", "300"},
         {"amountPaid", 300},
         {"mobile", "9833333333"}});
  plant("expenses", "e1", {{"date", "2025-03-15"}, {"amount", 150.25}});
  plant("expenses", "e2", {{"date", "2025-03-02"}, {"amount", 99}});
  const std::string token = signIn("owner");

  // The fourteen days that end with today, the empty ones included. The 10th stays at 0 although
  // a2 is priced 200 there, because a2 is cancelled.
  Json series = Json::array();
  for (int day = 2; day <= 15; ++day) {
    // The zero in front keeps the day two digits wide, as the dates in the answer are.
    const std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    series.push_back({{"date", date}, {"value", day == 15 ? 1700.5 : 0}});
  }
  const auto dashboard = call("GET", kDashboard, std::nullopt, token);
  ASSERT_EQ(dashboard.status, 200);
  const std::string dashboardText = api::answerBody(dashboard);
  // Today's revenue is a1's 500 and b1's 1200.5, and no other row adds to the week or the month.
  // The three customers are the three different mobiles. A cancelled booking still counts for its
  // stylist.
  EXPECT_EQ(util::parseJson(dashboardText),
            (Json{{"today", "2025-03-15"},
                  {"todayRevenue", 1700.5},
                  {"weekRevenue", 1700.5},
                  {"monthRevenue", 1700.5},
                  {"todayAppointments", 1},
                  {"completedAppointments", 1},
                  {"pendingAppointments", 1},
                  {"customers", 3},
                  {"todayExpenses", 150.25},
                  {"series", series},
                  {"bookingsByStylist", Json::array({{{"name", "Priya"}, {"bookings", 2}},
                                                     {{"name", "Ravi"}, {"bookings", 1}}})}}));
  // Numbers as the other answers write them.
  EXPECT_NE(dashboardText.find(R"("todayRevenue":1700.5,)"), std::string::npos);
  // A parsed 1.0 would equal 1, so the text has to be searched to see that a count is written
  // without a decimal point.
  EXPECT_NE(dashboardText.find(R"("todayAppointments":1,)"), std::string::npos);

  const auto revenue = call("GET", kRevenue, std::nullopt, token);
  ASSERT_EQ(revenue.status, 200);
  // Here the cancelled a2 counts: 1200.5 + 500 + 200 = 1900.5. Expenses are 150.25 + 99 = 249.25,
  // and 1200.5 billed less 1000 paid leaves 200.5 pending. Days without takings are left out,
  // unlike in the dashboard's series.
  EXPECT_EQ(bodyOf(revenue),
            (Json{{"from", "2025-03-01"},
                  {"to", "2025-03-15"},
                  {"totalRevenue", 1900.5},
                  {"totalExpenses", 249.25},
                  {"billCount", 1},
                  {"paidAmount", 1000},
                  {"pendingAmount", 200.5},
                  {"discountAmount", 50},
                  {"days", Json::array({{{"day", "2025-03-10"}, {"amount", 200}},
                                        {{"day", "2025-03-15"}, {"amount", 1700.5}}})}}));
  const auto february =
      call("GET", "/api/figures/revenue?from=2025-02-01&to=2025-02-28", std::nullopt, token);
  // The amount was stored as the text "300" and comes back as a number.
  EXPECT_EQ(bodyOf(february)["totalRevenue"], 300);
  EXPECT_EQ(bodyOf(february)["days"], Json::array({{{"day", "2025-02-27"}, {"amount", 300}}}));

  // A bill removed through the table route: the next answers leave it out.
  ASSERT_EQ(call("DELETE", "/api/data/bills?id=b1", std::nullopt, token).status, 200);
  // Replaces the cancelled booking by a no-show of today, without a stylist.
  plant("appointments", "a2", {{"date", "2025-03-15"}, {"status", "no-show"}, {"price", 200}});
  const auto after = bodyOf(call("GET", kDashboard, std::nullopt, token));
  // 500 + 200: a no-show counts towards the dashboard's revenue where a cancelled booking did not.
  EXPECT_EQ(after["todayRevenue"], 700);
  EXPECT_EQ(after["todayAppointments"], 2);
  // Still three, because a1 has the same mobile as the removed bill.
  EXPECT_EQ(after["customers"], 3);
  // The booking without a stylist goes under the empty name, and the second stylist is gone with
  // the last booking that named him. The empty name leads with 1 before 2, so this list is not
  // ordered by size.
  EXPECT_EQ(after["bookingsByStylist"],
            Json::array({{{"name", ""}, {"bookings", 1}}, {{"name", "Priya"}, {"bookings", 2}}}));
  const auto revenueAfter = bodyOf(call("GET", kRevenue, std::nullopt, token));
  // b1 was the one bill in the range, so the paid, pending and discount figures lose their source
  // with it.
  EXPECT_EQ(revenueAfter["billCount"], 0);
  EXPECT_EQ(revenueAfter["totalRevenue"], 700);
  EXPECT_EQ(revenueAfter["days"], Json::array({{{"day", "2025-03-15"}, {"amount", 700}}}));
}

TEST_F(FiguresRoutesTest, AnEmptySalonAnswersZeros) {
  const std::string token = signIn("staff");
  const auto revenue = bodyOf(call("GET", kRevenue, std::nullopt, token));
  // With nothing stored, each member is still there as a zero or an empty list, so the page need
  // not test for missing ones.
  EXPECT_EQ(revenue, (Json{{"from", "2025-03-01"},
                           {"to", "2025-03-15"},
                           {"totalRevenue", 0},
                           {"totalExpenses", 0},
                           {"billCount", 0},
                           {"paidAmount", 0},
                           {"pendingAmount", 0},
                           {"discountAmount", 0},
                           {"days", Json::array()}}));
  const auto dashboard = bodyOf(call("GET", kDashboard, std::nullopt, token));
  // The days of the series come from the day asked, so they are there without any booking.
  EXPECT_EQ(dashboard["series"].size(), 14U);
  EXPECT_EQ(dashboard["bookingsByStylist"], Json::array());
  EXPECT_EQ(dashboard["customers"], 0);
}

TEST_F(FiguresRoutesTest, ADayCutInsideACharacterIsWrittenAsThePageWritesIt) {
  // The bill's date has an emoji across its tenth unit: its day keeps the first half.
  plant("bills", "b1", {{"date", "2025-03-1\U0001F600"}, {"totalAmount", 10}});
  const std::string token = signIn("owner");
  // "2025-03-1" is nine units and the emoji two, D83D and DE00, so a day of ten units ends after
  // D83D. As text this day still lies between the two ends asked for.
  const auto answer =
      call("GET", "/api/figures/revenue?from=2025-03-01&to=2025-03-31", std::nullopt, token);
  // Searched as text, because half a character has no UTF-8 form and can stand in the answer only
  // as an escape.
  const std::string text = api::answerBody(answer);
  EXPECT_NE(text.find(R"({"day":"2025-03-1\ud83d","amount":10})"), std::string::npos) << text;
}

// --- the Billing and Payments pages' answers ---

const std::string kBills = "/api/figures/bills";
const std::string kPayments = "/api/figures/payments?today=2025-03-15";
const std::string kBillNumber = "/api/figures/bill-number?year=2025";

TEST_F(FiguresRoutesTest, TheBillsAnswersAreRefusedAsTheBillsReadIs) {
  // count=0 and year=x would be refused with 400 for a signed-in caller; here the missing session
  // has to be answered first.
  expectSignedOutRefused({kBills, kPayments, kBillNumber, "/api/figures/bills?count=0",
                          "/api/figures/bill-number?year=x"});
  struct Caller {
    std::string role;
    Json permissions;  // the stored matrix; null for the defaults
    // About the bills table alone. The last caller loses it only when every module that opens
    // bills is switched off together.
    bool allowed;
  };
  const std::vector<Caller> callers = {
      {"owner", nullptr, true},
      {"receptionist", nullptr, true},
      {"intern", nullptr, false},
      // Expenses refused, so the Dashboard's figures are; bills still read.
      {"receptionist", {{"receptionist", {{"dashboard", false}}}}, true},
      {"manager",
       {{"manager",
         {{"dashboard", false},
          {"billing", false},
          {"customers", false},
          {"staff", false},
          {"payments", false},
          {"reports", false}}}},
       false},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    // Three different answers with one source table, so one table read decides for all of them.
    EXPECT_EQ(expectAnsweredAsTableRead(caller.role, caller.permissions, "bills",
                                        {kBills, kPayments, kBillNumber}),
              caller.allowed ? 200 : 403);
  }
}

TEST_F(FiguresRoutesTest, AnInvalidPartDayOrYearIsRefused) {
  const std::string token = signIn("owner");
  const std::string part(BAD_PART_SENTENCE);
  const std::string day(BAD_DAY_SENTENCE);
  const std::string year(BAD_YEAR_SENTENCE);
  // Each entry is the path after /api/figures/ and the sentence it must get. The year has to be
  // four ASCII digits: 2O25 has a letter in it, and the full-width digits are numerals to Unicode
  // but not to this check.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"bills?from=-1", part},
      {"bills?from=", part},
      {"bills?from=1.5", part},
      {"bills?from=x", part},
      {"bills?count=0", part},
      {"bills?count=501", part},
      {"bills?count=", part},
      {"bills?count=+5", part},
      {"payments", day},
      {"payments?today=", day},
      {"payments?today=2025-02-30", day},
      {"payments?today=2025-03-15T00:00", day},
      {"payments?day=2025-03-15", day},
      {"bill-number", year},
      {"bill-number?year=", year},
      {"bill-number?year=202", year},
      {"bill-number?year=20250", year},
      {"bill-number?year=2O25", year},
      {"bill-number?year=%202025", year},
      {"bill-number?year=-202", year},
      {"bill-number?year=\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x95", year},  // full-width
  };
  for (const auto& [query, sentence] : refusals) {
    const auto answer = call("GET", "/api/figures/" + query, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(bodyOf(answer), errorBody(sentence)) << query;
  }
  // A year has no range beyond its four digits, so 0000 and 9999 pass where a day of such a year
  // would not. Of a repeated year the first counts.
  for (const std::string query :
       {"bills", "bills?count=500", "bills?count=1", "bills?from=0&count=007",
        "bill-number?year=0000", "bill-number?year=9999", "bill-number?year=2025&year=x"}) {
    EXPECT_EQ(call("GET", "/api/figures/" + query, std::nullopt, token).status, 200) << query;
  }
  // Names close to a known action, one with a letter more and one with a letter less, stay
  // unknown.
  EXPECT_EQ(call("GET", "/api/figures/bill-numbers?year=2025", std::nullopt, token).status, 404);
  EXPECT_EQ(call("GET", "/api/figures/bill?from=0", std::nullopt, token).status, 404);
  EXPECT_EQ(call("POST", kBills, Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", kPayments, std::nullopt, token).status, 405);
  EXPECT_EQ(call("PUT", kBillNumber, Json::object(), token).status, 405);
}

TEST_F(FiguresRoutesTest, ThePastBillsListAnswersRowsAsTheTableReadWritesThem) {
  const std::string token = signIn("owner");
  plant("bills", "b1",
        {{"billNumber", "INV-2025-00001"},
         {"date", "2025-03-14T09:00:00.000Z"},
         {"totalAmount", 500}});
  // The member "2" is planted after the date but written before it, as JavaScript puts
  // integer-like names first. The start of the answer's text below depends on that.
  plant("bills", "b2", {{"date", "2025-03-15T11:00:00.000Z"}, {"2", "index first"}});
  // Shares date and stamp with b1, so the id decides and b1 comes first.
  plant("bills", "b3", {{"date", "2025-03-14T09:00:00.000Z"}, {"note", "same date, made after"}});
  // Without a date it sorts as the oldest and closes the list.
  plant("bills", "b4", Json::array({1, 2}));
  plant("bills", "b5", {{"id", "own"}, {"date", "2025-03-01"}});
  plant("bills", "b6", {{"id", 6}, {"date", "2025-03-15"}});  // the page leaves it out

  const auto read = call("GET", "/api/data/bills", std::nullopt, token);
  std::map<std::string, Json> rows;  // by the record's id
  const Json readRows = bodyOf(read)["rows"];
  for (const auto& row : readRows) {
    if (row["id"].is_string()) rows[row["id"].get<std::string>()] = row;
  }
  const auto listed = call("GET", kBills, std::nullopt, token);
  ASSERT_EQ(listed.status, 200);
  // Newest date first; "own" is the id that b5's data gives.
  const std::vector<std::string> order = {"b2", "b1", "b3", "own", "b4"};
  Json window = Json::array();
  for (std::size_t i = 0; i < order.size(); ++i) {
    // index is the place in the whole list, so parts of this array serve below as the expected
    // smaller windows.
    window.push_back({{"index", i}, {"row", rows.at(order[i])}});
  }
  // bills is 5 of the six planted, as b6 counts nowhere.
  EXPECT_EQ(bodyOf(listed), (Json{{"bills", 5}, {"from", 0}, {"window", window}}));
  // Each row's text is the table read's, member order included.
  const std::string listText = api::answerBody(listed);
  // rfind with start 0 can match at the very beginning only, so this checks how the text starts,
  // which also fixes the order of the members.
  EXPECT_EQ(listText.rfind(R"({"bills":5,"from":0,"window":[{"index":0,"row":{"id":"b2","2":)", 0),
            0U)
      << listText;
  for (const std::string text : {R"({"id":"b4"})", R"({"id":"own","date":"2025-03-01"})"}) {
    EXPECT_NE(api::answerBody(read).find(text), std::string::npos) << text;
    EXPECT_NE(listText.find(R"("row":)" + text + "}"), std::string::npos) << text;
  }

  // A window in the middle; at the end; past it.
  EXPECT_EQ(bodyOf(call("GET", kBills + "?from=1&count=2", std::nullopt, token)),
            (Json{{"bills", 5}, {"from", 1}, {"window", {window[1], window[2]}}}));
  // A count reaching past the end is cut to what is there, here the last bill.
  EXPECT_EQ(bodyOf(call("GET", kBills + "?from=4&count=500", std::nullopt, token))["window"],
            Json::array({window[4]}));
  // The first place past the end, a number beyond the exact range of a double and one too large
  // for 64 bits all give an empty window and no refusal.
  for (const std::string from : {"5", "9007199254740993", "12345678901234567890123"}) {
    const auto past = bodyOf(call("GET", kBills + "?from=" + from, std::nullopt, token));
    EXPECT_EQ(past["window"], Json::array()) << from;
    // The count is of the whole list, so a page that asked too far can see how far it may go.
    EXPECT_EQ(past["bills"], 5) << from;
  }

  // A bill moved to a later date by the table route, and one removed: the next answer follows.
  Json moved = rows.at("b3");
  // One day later than the newest bill, so the row has to move from third place to first.
  moved["date"] = "2025-03-16";
  ASSERT_EQ(call("PUT", "/api/data/bills", moved, token).status, 200);
  ASSERT_EQ(call("DELETE", "/api/data/bills?id=b2", std::nullopt, token).status, 200);
  const auto after = bodyOf(call("GET", kBills + "?count=2", std::nullopt, token));
  // Five before, one deleted; the moved bill must not be counted twice.
  EXPECT_EQ(after["bills"], 4);
  EXPECT_EQ(after["window"],
            Json::array({{{"index", 0}, {"row", moved}}, {{"index", 1}, {"row", rows.at("b1")}}}));
}

TEST_F(FiguresRoutesTest, ThePaymentsFiguresHaveThePagesShape) {
  const std::string token = signIn("receptionist");
  // Compared as text, so the order of the members is checked along with the zeros.
  EXPECT_EQ(api::answerBody(call("GET", kPayments, std::nullopt, token)),
            R"({"today":"2025-03-15","collectedToday":0,"todaysBills":0,"pendingDues":0,"dues":0,)"
            R"("weekCollections":0,"weekBills":0,"bills":0,"split":[]})");
  // 400.005 has three decimals to show the rounding to cents in the sums.
  plant("bills", "b1",
        {{"date", "2025-03-15T10:00:00.000Z"},
         {"paymentMethod", "upi"},
         {"paymentStatus", "partial"},
         {"totalAmount", 1000},
         {"amountPaid", 400.005}});
  // Has no payment status and so counts among the dues, although it is paid in full and adds
  // nothing to the amount.
  plant("bills", "b2",
        {{"date", "2025-03-15"},
         {"paymentMethod", "cash"},
         {"totalAmount", "300"},
         {"amountPaid", 300}});
  // Lies outside the day but inside its week, so it is missing from the day's split. Once the
  // split covers every bill, its 99.9 out of 799.905 is a share of 12.
  plant("bills", "b3",
        {{"date", "2025-03-10"},
         {"paymentMethod", "card"},
         {"paymentStatus", "paid"},
         {"amountPaid", 99.9}});
  // Collected today is 400.005 + 300 = 700.005, written 700.01, and 99.9 more makes the week's
  // 799.91. The shares are whole percents of the day: 400.005 of 700.005 is 57 and 300 is 43.
  EXPECT_EQ(
      api::answerBody(call("GET", kPayments, std::nullopt, token)),
      R"({"today":"2025-03-15","collectedToday":700.01,"todaysBills":2,"pendingDues":599.99,)"
      R"("dues":2,"weekCollections":799.91,"weekBills":3,"bills":3,"split":[)"
      R"({"method":"upi","amount":400.01,"share":57},{"method":"cash","amount":300,"share":43}]})");
  // No bill on the day asked: the split is over every bill.
  EXPECT_EQ(
      bodyOf(call("GET", "/api/figures/payments?today=2025-04-01", std::nullopt, token))["split"],
      Json::parse(R"([{"method":"upi","amount":400.01,"share":50},)"
                  R"({"method":"cash","amount":300,"share":38},)"
                  R"({"method":"card","amount":99.9,"share":12}])"));
}

TEST_F(FiguresRoutesTest, TheHighestBillNumberOfAYear) {
  const std::string token = signIn("owner");
  plant("bills", "b1", {{"billNumber", "INV-2025-00041"}});
  // The text before the year may be anything, so this one counts and beats 41.
  plant("bills", "b2", {{"billNumber", "SALON/X-2025-123"}});
  // The larger number belongs to 2024 and must not leak into 2025.
  plant("bills", "b3", {{"billNumber", "INV-2024-00999"}});
  plant("bills", "b4", {{"billNumber", "INV-2025-1234567890"}});  // ten digits: no number
  // A bill number that is no text is passed over, although its digits look like a year.
  plant("bills", "b5", {{"billNumber", 2025}});
  // 2026 has no bill, and the answer is 0 and not a refusal.
  const std::vector<std::pair<std::string, int>> years = {
      {"2025", 123}, {"2024", 999}, {"2026", 0}};
  for (const auto& [year, highest] : years) {
    const auto answer = call("GET", "/api/figures/bill-number?year=" + year, std::nullopt, token);
    ASSERT_EQ(answer.status, 200) << year;
    // The year comes back as the text that was asked and the highest number as a number.
    EXPECT_EQ(api::answerBody(answer),
              R"({"year":")" + year + R"(","highest":)" + std::to_string(highest) + "}");
  }
}

// --- the Staff and Expenses pages' answers ---

const std::string kStaff = "/api/figures/staff?day=2025-03-15&month=2025-03";
const std::string kExpenses = "/api/figures/expenses";

TEST_F(FiguresRoutesTest, TheStaffAndExpensesAnswersAreRefusedAsTheirTablesReadsAre) {
  // The bare staff path and count=0 are bad queries too, and the missing session outranks both.
  expectSignedOutRefused(
      {kStaff, kExpenses, "/api/figures/staff", "/api/figures/expenses?count=0"});
  // Between them the callers cover both tables open, either one alone and neither, so a check that
  // looked at just one of them would fail.
  const std::vector<TableCaller> callers = {
      {"owner", nullptr, {}},
      {"staff", nullptr, {}},
      {"intern", nullptr, {"appointments", "bills", "expenses"}},
      // Appointments but not bills: the Staff page's work is refused, whatever else it may read.
      {"staff",
       {{"staff", {{"dashboard", false}, {"customers", false}, {"staff", false}}}},
       {"bills", "expenses"}},
      {"manager",
       {{"manager",
         {{"dashboard", false},
          {"billing", false},
          {"customers", false},
          {"staff", false},
          {"payments", false},
          {"reports", false}}}},
       {"bills", "expenses"}},
      // Bills but not appointments.
      {"receptionist",
       {{"receptionist",
         {{"dashboard", false}, {"appointments", false}, {"customers", false}, {"offers", false}}}},
       {"appointments", "expenses"}},
      // Both, and no expenses.
      {"receptionist", {{"receptionist", {{"dashboard", false}}}}, {"expenses"}},
      // Expenses alone.
      {"manager",
       {{"manager",
         {{"dashboard", false},
          {"appointments", false},
          {"billing", false},
          {"customers", false},
          {"staff", false},
          {"offers", false},
          {"payments", false},
          {"reports", false},
          {"expenses", true}}}},
       {"appointments", "bills"}},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    // Settles what the three table reads give this session before the two answers are judged.
    const std::string token = signInChecked(caller, {"appointments", "bills", "expenses"});
    const auto staff = call("GET", kStaff, std::nullopt, token);
    const auto expenses = call("GET", kExpenses, std::nullopt, token);
    // Needs both tables, while the expenses answer below needs its own table and nothing more.
    EXPECT_EQ(staff.status, caller.refusesAny({"appointments", "bills"}) ? 403 : 200);
    EXPECT_EQ(expenses.status, caller.refusesAny({"expenses"}) ? 403 : 200);
    for (const auto* answer : {&staff, &expenses}) {
      // Granted answers are not compared here; their shapes have tests of their own.
      if (answer->status == 403) {
        EXPECT_EQ(bodyOf(*answer), errorBody("You do not have permission to do that."));
      }
    }
  }
}

TEST_F(FiguresRoutesTest, AnInvalidDayMonthOrPartIsRefused) {
  const std::string token = signIn("owner");
  const std::string day(BAD_DAY_SENTENCE);
  const std::string part(BAD_PART_SENTENCE);
  // A bad month gets the sentence for a bad day. 1999-12 and 3000-01 are the months just outside
  // the accepted years, and a month with a day attached is refused as well.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"staff", day},
      {"staff?day=2025-03-15", day},
      {"staff?month=2025-03", day},
      {"staff?day=2025-02-30&month=2025-02", day},
      {"staff?day=2025-03-15T00:00&month=2025-03", day},
      {"staff?day=2025-03-15&month=", day},
      {"staff?day=2025-03-15&month=2025-3", day},
      {"staff?day=2025-03-15&month=2025-13", day},
      {"staff?day=2025-03-15&month=2025-00", day},
      {"staff?day=2025-03-15&month=1999-12", day},
      {"staff?day=2025-03-15&month=3000-01", day},
      {"staff?day=2025-03-15&month=2025-03-01", day},
      {"staff?day=2025-03-15&month=202503", day},
      {"staff?day=2025-03-15&month=2025/03", day},
      {"staff?day=2025-03-15&month=%202025-03", day},
      {"staff?day=2025-03-15&month=2025-03%20", day},
      {"staff?day=2025-03-15&month=\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x95-03", day},
      {"expenses?from=-1", part},
      {"expenses?from=", part},
      {"expenses?from=1.5", part},
      {"expenses?from=x", part},
      {"expenses?count=0", part},
      {"expenses?count=501", part},
      {"expenses?count=", part},
      {"expenses?count=+5", part},
  };
  for (const auto& [query, sentence] : refusals) {
    const auto answer = call("GET", "/api/figures/" + query, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(bodyOf(answer), errorBody(sentence)) << query;
  }
  // A month need not be the day's.
  for (const std::string query :
       {"staff?day=2025-03-15&month=2025-02", "staff?day=2000-01-01&month=2999-12",
        "staff?month=2025-03&day=2025-03-15", "expenses?count=500&from=0", "expenses?count=1"}) {
    // The accepted ends are 2000-01-01 and 2999-12, and neither the order of the names nor a month
    // far from the day matters.
    EXPECT_EQ(call("GET", "/api/figures/" + query, std::nullopt, token).status, 200) << query;
  }
  EXPECT_EQ(call("POST", kStaff, Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", kExpenses, std::nullopt, token).status, 405);
  // The singular is no action, although the customer and customers actions both exist.
  EXPECT_EQ(call("GET", "/api/figures/expense?from=0", std::nullopt, token).status, 404);
}

TEST_F(FiguresRoutesTest, TheStaffAnswerHasThePagesShapeAndFollowsWrites) {
  const std::string token = signIn("owner");
  // Day and month come back even when nobody worked, with two empty lists.
  EXPECT_EQ(api::answerBody(call("GET", kStaff, std::nullopt, token)),
            R"({"day":"2025-03-15","month":"2025-03","onDay":[],"inMonth":[]})");
  plant("appointments", "a1", {{"stylist", "Meera"}, {"date", "2025-03-15"}, {"price", 500}});
  // Cancelled, and with its price as text, yet it counts as a job and as revenue here.
  plant(
      "appointments", "a2",
      {{"stylist", "Meera"}, {"date", "2025-03-15"}, {"price", "450.5"}, {"status", "cancelled"}});
  plant("appointments", "a3", {{"stylist", "Ravi"}, {"date", "2025-03-02"}, {"price", 300}});
  // Without a stylist, so it is booked under the empty name.
  plant("appointments", "a4", {{"date", "2025-03-15"}, {"price", 100}});
  plant("bills", "b1",
        {{"staffName", "Meera"}, {"date", "2025-03-15T11:00:00.000Z"}, {"totalAmount", 549.5}});
  // A bill of 0 still puts its name on the month's list, with no jobs and no revenue.
  plant("bills", "b2", {{"staffName", "Sana"}, {"date", "2025-03-10"}, {"totalAmount", 0}});
  // Its empty staff name counts for nobody: the empty name below has a4's 100 and not 199.
  plant("bills", "b3", {{"staffName", ""}, {"date", "2025-03-15"}, {"totalAmount", 99}});
  // The revenue of 1500 is 500 + 450.5 from the two appointments and 549.5 from the bill. Jobs
  // stay at 2, because bills add revenue but no job.
  EXPECT_EQ(api::answerBody(call("GET", kStaff, std::nullopt, token)),
            R"({"day":"2025-03-15","month":"2025-03",)"
            R"("onDay":[{"name":"","jobs":1,"revenue":100},)"
            R"({"name":"Meera","jobs":2,"revenue":1500}],)"
            R"("inMonth":[{"name":"","jobs":1,"revenue":100},)"
            R"({"name":"Meera","jobs":2,"revenue":1500},{"name":"Ravi","jobs":1,"revenue":300},)"
            R"({"name":"Sana","jobs":0,"revenue":0}]})");

  // An appointment moved to Ravi by the table route, and a bill removed: the next answer follows.
  Json moved = {{"id", "a1"}, {"stylist", "Ravi"}, {"date", "2025-03-15"}, {"price", 500}};
  ASSERT_EQ(call("PUT", "/api/data/appointments", moved, token).status, 200);
  // Takes away the 549.5, so with a1 moved as well one job and 450.5 are left of the former 1500.
  ASSERT_EQ(call("DELETE", "/api/data/bills?id=b1", std::nullopt, token).status, 200);
  const auto after = bodyOf(call("GET", kStaff, std::nullopt, token));
  EXPECT_EQ(after["onDay"], Json::parse(R"([{"name":"","jobs":1,"revenue":100},)"
                                        R"({"name":"Meera","jobs":1,"revenue":450.5},)"
                                        R"({"name":"Ravi","jobs":1,"revenue":500}])"));
  // Place 2 comes after the empty name and the first stylist. The month adds the 300 of the 2nd to
  // the moved 500, which gives 800 over two jobs.
  EXPECT_EQ(after["inMonth"][2], Json::parse(R"({"name":"Ravi","jobs":2,"revenue":800})"));
}

TEST_F(FiguresRoutesTest, TheExpensesListAnswersRowsAsTheTableReadWritesThem) {
  const std::string token = signIn("owner");
  // The answer for no expenses, as text, so that the order of its members is fixed too.
  EXPECT_EQ(api::answerBody(call("GET", kExpenses, std::nullopt, token)),
            R"({"expenses":0,"total":0,"byCategory":[],"from":0,"window":[]})");
  plant("expenses", "e1", {{"date", "2025-03-01"}, {"category", "Rent"}, {"amount", 15000}});
  // Its amount is text and counts as 120.5.
  plant("expenses", "e2",
        {{"date", "2025-03-05"}, {"2", "index first"}, {"category", "Tea"}, {"amount", "120.5"}});
  // The same date and amount as e1, so both the list and the categories have a tie that the record
  // order must settle.
  plant("expenses", "e3", {{"date", "2025-03-01"}, {"category", "Supplies"}, {"amount", 15000}});
  plant("expenses", "e4", Json::array({1, 2}));
  // Has no amount: it is listed and adds nothing to its category.
  plant("expenses", "e5", {{"id", "own"}, {"date", "2025-03-02"}, {"category", "Tea"}});
  plant("expenses", "e6", {{"id", 6}, {"date", "2025-03-15"}, {"amount", 9}});  // left out

  const auto read = call("GET", "/api/data/expenses", std::nullopt, token);
  std::map<std::string, Json> rows;  // by the record's id
  const Json readRows = bodyOf(read)["rows"];
  for (const auto& row : readRows) {
    if (row["id"].is_string()) rows[row["id"].get<std::string>()] = row;
  }
  const auto listed = call("GET", kExpenses, std::nullopt, token);
  ASSERT_EQ(listed.status, 200);
  // Newest date first: the 5th, the 2nd, the two of the 1st by id, then e4, which has no date.
  const std::vector<std::string> order = {"e2", "own", "e1", "e3", "e4"};
  Json window = Json::array();
  for (std::size_t i = 0; i < order.size(); ++i) {
    window.push_back({{"index", i}, {"row", rows.at(order[i])}});
  }
  // The two totals of 15000 stand in the order of e1 and e3. The empty category comes from e4,
  // whose data is no object, and stays on the list with 0.
  const Json byCategory =
      Json::parse(R"([{"category":"Rent","total":15000},{"category":"Supplies","total":15000},)"
                  R"({"category":"Tea","total":120.5},{"category":"","total":0}])");
  // 15000 + 15000 + 120.5 = 30120.5. The 9 of e6 is missing, as that row is left out of the totals
  // as well as the list.
  EXPECT_EQ(bodyOf(listed), (Json{{"expenses", 5},
                                  {"total", 30120.5},
                                  {"byCategory", byCategory},
                                  {"from", 0},
                                  {"window", window}}));
  // Each row's text is the table read's, member order included.
  const std::string listText = api::answerBody(listed);
  EXPECT_NE(listText.find(R"("window":[{"index":0,"row":{"id":"e2","2":"index first",)"),
            std::string::npos)
      << listText;
  // The text for "own" ends in a comma because its category follows; what counts here is that the
  // id and the date come first.
  for (const std::string text : {R"({"id":"e4"})", R"({"id":"own","date":"2025-03-02",)"}) {
    EXPECT_NE(api::answerBody(read).find(text), std::string::npos) << text;
    EXPECT_NE(listText.find(R"("row":)" + text), std::string::npos) << text;
  }

  // A window in the middle; at the end; past it, with the totals over every expense still.
  EXPECT_EQ(bodyOf(call("GET", kExpenses + "?from=1&count=2", std::nullopt, token))["window"],
            Json::array({window[1], window[2]}));
  EXPECT_EQ(bodyOf(call("GET", kExpenses + "?from=4&count=500", std::nullopt, token))["window"],
            Json::array({window[4]}));
  for (const std::string from : {"5", "9007199254740993", "12345678901234567890123"}) {
    const auto past =
        bodyOf(call("GET", "/api/figures/expenses?from=" + from, std::nullopt, token));
    EXPECT_EQ(past["window"], Json::array()) << from;
    EXPECT_EQ(past["expenses"], 5) << from;
    // The page draws its totals from the same answer, so they must not shrink with the window.
    EXPECT_EQ(past["byCategory"], byCategory) << from;
  }

  // One made and one removed by the table route: the next answer follows.
  const Json made = {{"id", "e7"}, {"date", "2025-03-20"}, {"category", "Tea"}, {"amount", 40}};
  // Made through the route, as the page would do it, so the figures have to notice a write that
  // did not come from the test's own plant().
  ASSERT_EQ(call("POST", "/api/data/expenses", made, token).status, 200);
  ASSERT_EQ(call("DELETE", "/api/data/expenses?id=e3", std::nullopt, token).status, 200);
  const auto after = bodyOf(call("GET", kExpenses + "?count=2", std::nullopt, token));
  EXPECT_EQ(after["expenses"], 5);
  // 30120.5 less the removed 15000 and plus the new 40.
  EXPECT_EQ(after["total"], 15160.5);
  // Second place now, since the category that stood there lost its one expense and is gone.
  EXPECT_EQ(after["byCategory"][1], Json::parse(R"({"category":"Tea","total":160.5})"));
  ASSERT_EQ(after["window"].size(), 2U);
  EXPECT_EQ(after["window"][0]["row"]["id"], "e7");
  // Moved from index 0 to 1 by the newer expense, with its row unchanged.
  EXPECT_EQ(after["window"][1], (Json{{"index", 1}, {"row", rows.at("e2")}}));
}

// Takes the first `vanishing` expenses read away just before they are read, as another window
// removing them as fast as they are listed would.
class VanishingStore final : public store::MemoryStore {
 public:
  // Deletes the record for real and does not just hide it, so the next listing is one row shorter.
  // The counter falls with each read of the chosen table, and at 0 this is a plain memory store.
  std::optional<store::StoredRecord> get(std::string_view table, std::string_view id) override {
    if (table == from && vanishing > 0) {
      --vanishing;
      MemoryStore::remove(table, id);
    }
    return MemoryStore::get(table, id);
  }
  // 0 while the test fills the store, so nothing is lost before the request.
  int vanishing = 0;
  // The one table whose reads lose rows; sessions and other tables are read as usual.
  std::string from = "expenses";
};

TEST_F(FiguresRoutesTest, AListWhoseRowsGoWhileItIsReadIsReadAgain) {
  const std::string token = signIn("owner");
  // Two losses leave the third reading whole, and three use up all the readings, so the pair marks
  // the limit from both sides.
  for (const int gone : {2, 3}) {
    SCOPED_TRACE(gone);
    auto vanishing = std::make_shared<VanishingStore>();
    for (const auto& table : store_->tables()) {
      // Copies everything from the fixture's store, so the token signed in above still belongs to
      // a session after the swap.
      for (const auto& record : store_->all(table)) vanishing->put(table, record);
    }
    for (int i = 1; i <= 3; ++i) {
      const std::string n = std::to_string(i);
      // The dates rise with the number, so e3 is listed first and lost first.
      vanishing->put("expenses", {"e" + n, {{"date", "2025-03-0" + n}}, kStamp, kStamp});
    }
    // Set after the copying, just before the one request it is meant for.
    vanishing->vanishing = gone;
    // Replaces the store for the whole process, which is how the routes come to read from this
    // one.
    store::setStore(vanishing);
    // Each reading finds the first expense of its window gone; the third reading is the last.
    const auto answer = call("GET", kExpenses + "?count=1", std::nullopt, token);
    // The first reading loses e3, the second e2, and the third answers with e1 and a count of 1.
    // The count belongs to that last reading and not to the first.
    if (gone == 2) {
      EXPECT_EQ(answer.status, 200);
      EXPECT_EQ(bodyOf(answer)["expenses"], 1);
      EXPECT_EQ(bodyOf(answer)["window"],
                Json::parse(R"([{"index":0,"row":{"id":"e1","date":"2025-03-01"}}])"));
    } else {
      EXPECT_EQ(answer.status, 500);
      // When no reading comes out whole, the caller gets an error and not a list with holes.
      EXPECT_EQ(bodyOf(answer), errorBody("Could not read or save data on this device."));
    }
    // One row left after two losses and none after three, so each planned loss really took place.
    EXPECT_EQ(vanishing->all("expenses").size(), 3U - static_cast<std::size_t>(gone));
  }
}

// --- the Customers page's answers ---

const std::string kCustomers = "/api/figures/customers";
// The mobile is put after this as it is, so a space in it has to be written as %20.
const std::string kHistory = "/api/figures/customer?mobile=";

TEST_F(FiguresRoutesTest, TheCustomersAnswersAreRefusedAsTheirTablesReadsAre) {
  // The count of 0 and the missing mobile would be 400 with a session.
  expectSignedOutRefused(
      {kCustomers, kCustomers + "?count=0", kHistory + "981", "/api/figures/customer"});
  const std::vector<TableCaller> callers = {
      {"owner", nullptr, {}},
      {"staff", nullptr, {}},
      {"intern", nullptr, {"customers", "appointments", "bills"}},
      // The records refused, their appointments and bills not: the history still answers.
      {"staff", {{"staff", {{"customers", false}}}}, {"customers"}},
      {"receptionist", {{"receptionist", {{"customers", false}}}}, {"customers"}},
      {"receptionist",
       {{"receptionist",
         {{"dashboard", false}, {"customers", false}, {"billing", false}, {"payments", false}}}},
       {"customers", "bills"}},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    const std::string token = signInChecked(caller, {"customers", "appointments", "bills"});
    // Refused before the part of the list or the mobile is looked at.
    const auto customers = call("GET", kCustomers + "?segment=none", std::nullopt, token);
    // Asked without a mobile on purpose, so an admitted caller gets 400 and a refused one 403.
    const auto history = call("GET", "/api/figures/customer", std::nullopt, token);
    // The list needs customers, appointments and bills. The history needs the last two, so a
    // caller without the customers table still gets as far as the 400.
    EXPECT_EQ(customers.status,
              caller.refusesAny({"customers", "appointments", "bills"}) ? 403 : 400);
    EXPECT_EQ(history.status, caller.refusesAny({"appointments", "bills"}) ? 403 : 400);
    for (const auto* answer : {&customers, &history}) {
      if (answer->status == 403) {
        EXPECT_EQ(bodyOf(*answer), errorBody("You do not have permission to do that."));
      }
    }
  }
}

TEST_F(FiguresRoutesTest, TheCustomersListHasThePagesShapeAndFollowsWrites) {
  const std::string token = signIn("owner");
  // The four segments are named even when they are empty.
  EXPECT_EQ(api::answerBody(call("GET", kCustomers, std::nullopt, token)),
            R"({"customers":0,"counts":{"all":0,"new":0,"returning":0,"high-value":0},)"
            R"("matched":0,"from":0,"window":[]})");
  plant("customers", "c1", {{"name", "Asha"}, {"mobile", "981"}, {"district", "Pune"}});
  // The name differs in case and has a space at its end, yet the booking joins the record c1. Its
  // village does not appear in the row, which takes the place from the record.
  plant("appointments", "a1",
        {{"clientName", "asha "},
         {"mobile", "981"},
         {"date", "2025-03-05"},
         {"price", 500},
         {"village", "Wadi"}});
  // No record has this name, so the row below has no recordId and takes its district from the
  // booking. The price is text and counts as 300.
  plant("appointments", "a2",
        {{"clientName", "Ravi"},
         {"mobile", ""},
         {"date", "2025-03-01"},
         {"price", "300"},
         {"district", "Satara"}});
  // Gives the later last visit, cut to its day, and 1000 of spend. It adds no visit, so that count
  // stays at 1.
  plant("bills", "b1",
        {{"customerName", "Asha"},
         {"mobile", "981"},
         {"date", "2025-03-09T10:00:00.000Z"},
         {"totalAmount", 1000}});
  // A customer known from a bill alone, with 0 visits. The bill has no date, so the row has no
  // last visit.
  plant("bills", "b2", {{"customerName", "Meena"}, {"mobile", ""}, {"totalAmount", 250.5}});
  // By name, each numbered; spends of 1500, 250.5 and 300 make Asha's high value.
  EXPECT_EQ(api::answerBody(call("GET", kCustomers, std::nullopt, token)),
            R"({"customers":3,"counts":{"all":3,"new":3,"returning":0,"high-value":1},)"
            R"("matched":3,"from":0,"window":[)"
            R"({"index":0,"row":{"customerId":"CUST-0001","recordId":"c1","name":"Asha",)"
            R"("mobile":"981","district":"Pune","visits":1,"totalSpend":1500,)"
            R"("lastVisit":"2025-03-09"}},)"
            R"({"index":1,"row":{"customerId":"CUST-0002","name":"Meena","mobile":"","visits":0,)"
            R"("totalSpend":250.5}},)"
            R"({"index":2,"row":{"customerId":"CUST-0003","name":"Ravi","district":"Satara",)"
            R"("visits":1,"totalSpend":300,"lastVisit":"2025-03-01"}}]})");

  // A record of Ravi's key takes over his row; Meena's bill goes.
  const Json record = {{"id", "c2"}, {"name", "RAVI"}, {"mobile", ""}, {"village", "Baner"}};
  // Joins the earlier booking although the case of the name differs. Name and village now come
  // from the record, and the booking's district is gone from the row.
  ASSERT_EQ(call("POST", "/api/data/customers", record, token).status, 200);
  ASSERT_EQ(call("DELETE", "/api/data/bills?id=b2", std::nullopt, token).status, 200);
  const auto after = bodyOf(
      call("GET", kCustomers + "?search=rA&segment=new&count=1&locale=sv", std::nullopt, token));
  // The search ignores case and finds one of the two. customerId keeps the place in the whole
  // list, 0002, while index starts from 0 within the matches. The counts cover both customers,
  // whatever is searched.
  EXPECT_EQ(after, Json::parse(R"({"customers":2,"counts":{"all":2,"new":2,"returning":0,)"
                               R"("high-value":1},"matched":1,"from":0,"window":[)"
                               R"({"index":0,"row":{"customerId":"CUST-0002","recordId":"c2",)"
                               R"("name":"RAVI","mobile":"","village":"Baner","visits":1,)"
                               R"("totalSpend":300,"lastVisit":"2025-03-01"}}]})"));
  const auto pastTheEnd = bodyOf(call("GET", kCustomers + "?from=2", std::nullopt, token));
  // With two matches, place 2 is the first one past the end.
  EXPECT_EQ(pastTheEnd["matched"], 2);
  EXPECT_EQ(pastTheEnd["from"], 2);
  EXPECT_EQ(pastTheEnd["window"], Json::array());
}

TEST_F(FiguresRoutesTest, ACustomersQueryWithABadPartIsRefused) {
  const std::string token = signIn("owner");
  plant("customers", "c1", {{"name", "Asha"}, {"mobile", "981"}});
  // Built to the longest length accepted: 13 characters, five times 9 and then 6 make 64. One more
  // letter is refused in the first list, and the tag itself passes in the second.
  std::string longestTag = "en-x-aaaaaaaa";
  for (int i = 0; i < 5; ++i) longestTag += "-aaaaaaaa";
  longestTag += "-aaaaa";  // 64 characters
  const std::string asked = kCustomers + "?";
  // Segment names are matched exactly, case included, and an empty one is refused. A locale needs
  // hyphens between its parts, so en_US fails.
  for (const std::string& query : std::vector<std::string>{
           "from=-1", "from=", "from=1.5", "from=%201", "count=0", "count=501", "count=x",
           "segment=New", "segment=", "segment=vip", "locale=", "locale=en_US", "locale=a",
           "locale=en-", "locale=en%20US", "locale=%C3%A9", "locale=" + longestTag + "a"}) {
    const auto answer = call("GET", asked + query, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(bodyOf(answer), errorBody(std::string(BAD_PART_SENTENCE))) << query;
  }
  // An empty search is no search, and %FF, which is not valid UTF-8, is answered like any other
  // text that matches nothing or something.
  for (const std::string& query :
       std::vector<std::string>{"count=500", "from=1", "from=99999999999999999999999",
                                "segment=high-value&search=", "segment=returning", "search=%FF",
                                "locale=hi-IN", "locale=" + longestTag}) {
    const auto answer = call("GET", asked + query, std::nullopt, token);
    EXPECT_EQ(answer.status, 200) << query;
    // The size of the whole list, so it is 1 even for segments and places that match no row.
    EXPECT_EQ(bodyOf(answer)["customers"], 1) << query;
  }
}

TEST_F(FiguresRoutesTest, ACustomersHistoryAnswersTheirRowsAsTheTableReadWritesThem) {
  const std::string token = signIn("owner");
  // A missing mobile is refused, while an empty one is a real question and is answered further
  // down. Another name for the parameter counts as missing.
  for (const std::string path : {"/api/figures/customer", "/api/figures/customer?phone=981"}) {
    const auto answer = call("GET", path, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << path;
    EXPECT_EQ(bodyOf(answer), errorBody(std::string(BAD_CUSTOMER_SENTENCE))) << path;
  }
  // Sets the moment of each row, which plant() cannot, so that the order by createdAt can be
  // tested.
  const auto stamped = [&](std::string_view table, const std::string& id, const Json& data,
                           const std::string& at) {
    store_->put(table, {id, data, at, at});
  };
  stamped("appointments", "a2", {{"clientName", "Asha"}, {"mobile", "98765 43210"}},
          "2025-03-02T10:00:00.000Z");
  // Another name on the same mobile, and still in the history, which goes by the mobile alone. It
  // shares its moment with a2 and comes first by its id.
  stamped("appointments", "a1",
          {{"2", "first"}, {"clientName", "Other"}, {"mobile", "98765 43210"}},
          "2025-03-02T10:00:00.000Z");
  // The space at the end makes it a different mobile, so no trimming may take place.
  stamped("appointments", "a3", {{"mobile", "98765 43210 "}}, kStamp);
  stamped("appointments", "a4", Json::array({1, 2}), kStamp);          // a row of its id alone
  stamped("appointments", "a5", {{"id", 5}, {"mobile", ""}}, kStamp);  // left out
  stamped("bills", "b1", {{"customerName", "Asha"}, {"mobile", "98765 43210"}},
          "2025-03-03T10:00:00.000Z");
  // A mobile that is no text reads as empty, so this bill belongs to the history of the empty
  // mobile.
  stamped("bills", "b2", {{"mobile", 98}}, kStamp);

  // The table read's rows are what the history has to repeat, so they are fetched once for each
  // table and looked up by id.
  const auto rowsOf = [&](const std::string& table) {
    std::map<std::string, Json> rows;  // by the record's id
    const Json read = bodyOf(tableRead(table, token))["rows"];
    for (const auto& row : read) {
      if (row["id"].is_string()) rows[row["id"].get<std::string>()] = row;
    }
    return rows;
  };
  const auto appointments = rowsOf("appointments");
  const auto bills = rowsOf("bills");
  // The first two queries differ by the encoded space at the end and must share no row. The last
  // is the beginning of a stored mobile and must find nothing.
  const struct {
    std::string query;
    std::string mobile;
    std::vector<std::string> appointments;
    std::vector<std::string> bills;
  } cases[] = {
      {"98765%2043210", "98765 43210", {"a1", "a2"}, {"b1"}},
      {"98765%2043210%20", "98765 43210 ", {"a3"}, {}},
      {"", "", {"a4"}, {"b2"}},
      {"98765", "98765", {}, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.query);
    const auto answer = call("GET", kHistory + test.query, std::nullopt, token);
    ASSERT_EQ(answer.status, 200);
    // Starts with both lists empty, so a mobile without rows is expected to answer [] twice and
    // not to leave a member out.
    Json expected = {
        {"mobile", test.mobile}, {"appointments", Json::array()}, {"bills", Json::array()}};
    for (const auto& id : test.appointments)
      expected["appointments"].push_back(appointments.at(id));
    for (const auto& id : test.bills) expected["bills"].push_back(bills.at(id));
    EXPECT_EQ(bodyOf(answer), expected);
  }
  // Each row's text is the table read's, member order included.
  const std::string text =
      api::answerBody(call("GET", kHistory + "98765%2043210", std::nullopt, token));
  EXPECT_NE(text.find(R"("appointments":[{"id":"a1","2":"first",)"), std::string::npos) << text;
}

TEST_F(FiguresRoutesTest, AHistoryWhoseRowsGoWhileItIsReadIsReadAgain) {
  const std::string token = signIn("owner");
  for (const int gone : {2, 3}) {
    SCOPED_TRACE(gone);
    auto vanishing = std::make_shared<VanishingStore>();
    // The default is expenses, which a customer's history does not read.
    vanishing->from = "bills";
    // Brings the session along, as the swapped store takes over from the fixture's.
    for (const auto& table : store_->tables()) {
      for (const auto& record : store_->all(table)) vanishing->put(table, record);
    }
    for (int i = 1; i <= 3; ++i) {
      const std::string n = std::to_string(i);
      // The same moment for all three, so they are read in the order of their ids and b1 is lost
      // first.
      vanishing->put("bills", {"b" + n, {{"mobile", "981"}}, kStamp, kStamp});
    }
    vanishing->vanishing = gone;
    store::setStore(vanishing);
    // Each reading finds its first bill gone; the third reading is the last.
    const auto answer = call("GET", kHistory + "981", std::nullopt, token);
    if (gone == 2) {
      EXPECT_EQ(answer.status, 200);
      // b1 and b2 went in the first two readings. The answer holds b3 alone, and no half-read list
      // from before.
      EXPECT_EQ(bodyOf(answer),
                Json::parse(
                    R"({"mobile":"981","appointments":[],"bills":[{"id":"b3","mobile":"981"}]})"));
    } else {
      EXPECT_EQ(answer.status, 500);
    }
    // 3 - 2 = 1 or 3 - 3 = 0 rows, so a reading ends at its first missing row and does not go on
    // to lose the next.
    EXPECT_EQ(vanishing->all("bills").size(), 3U - static_cast<std::size_t>(gone));
  }
}

// --- the booking wizard's days ---

TEST_F(FiguresRoutesTest, TheDaysBookingsTakeValidDaysUpToSixtyTwoOfThem) {
  const std::string token = signIn("owner");
  // From 1 March to 1 May are 31 + 30 + 1 = 62 days with both ends counted, the most that is
  // accepted. Days in the wrong order are refused and not taken as an empty range.
  const struct {
    std::string query;
    int status;
  } cases[] = {
      {"", 400},
      {"?from=2025-03-15", 400},
      {"?to=2025-03-15", 400},
      {"?from=2025-02-30&to=2025-03-15", 400},
      {"?from=2025-03-15&to=2025-03-15T00:00", 400},
      {"?from=1999-12-31&to=2000-01-01", 400},
      {"?from=2025-03-16&to=2025-03-15", 400},
      {"?from=2025-03-01&to=2025-05-02", 400},  // 63 days
      {"?from=2025-03-01&to=2025-05-01", 200},  // 62 days
      {"?from=2025-03-15&to=2025-03-15", 200},
      {"?from=2999-12-30&to=2999-12-31", 200},
  };
  for (const auto& test : cases) {
    const auto answer = call("GET", "/api/figures/day-bookings" + test.query, std::nullopt, token);
    EXPECT_EQ(answer.status, test.status) << test.query;
    if (test.status == 400) {
      // A range that is too long or reversed gets the same sentence as a day that does not exist.
      EXPECT_EQ(bodyOf(answer), errorBody(std::string(BAD_DAY_SENTENCE))) << test.query;
    }
  }
  EXPECT_EQ(call("POST", kDayBookings, Json::object(), token).status, 405);
}

TEST_F(FiguresRoutesTest, TheDaysBookingsAreTheirRowsAsTheTableReadWritesThem) {
  const std::string token = signIn("owner");
  const auto stamped = [&](const std::string& id, const Json& data, const std::string& at) {
    store_->put("appointments", {id, data, at, at});
  };
  // Planted first and on the earliest day of the range, but listed last: the rows come in record
  // order, not by day.
  stamped("a2", {{"date", "2025-03-15"}, {"time", "10:00 AM"}}, "2025-03-02T10:00:00.000Z");
  // Cancelled, yet listed; leaving such bookings out is not done by this answer. Its day is the
  // last of the range and still belongs to it.
  stamped("a1", {{"2", "first"}, {"date", "2025-03-28"}, {"status", "cancelled"}},
          "2025-03-02T10:00:00.000Z");
  // Has the earlier moment, so it leads although its day lies between the other two.
  stamped("a0", {{"date", "2025-03-20"}, {"time", "9:00 AM"}}, kStamp);
  // This and the next row lie one day outside the widest range asked for, on either side.
  stamped("before", {{"date", "2025-03-14"}}, kStamp);
  stamped("after", {{"date", "2025-03-29"}}, kStamp);
  // The right digits as a number are no date text, so the row falls in no range.
  stamped("number", {{"date", 20250315}}, kStamp);
  stamped("none", Json::array({1, 2}), kStamp);
  stamped("unread", {{"id", 5}, {"date", "2025-03-15"}}, kStamp);

  std::map<std::string, Json> rows;  // the table read's, by the record's id
  // Kept in a variable because the loop below runs over a part of it.
  const Json read = bodyOf(tableRead("appointments", token));
  for (const auto& row : read["rows"]) {
    if (row["id"].is_string()) rows[row["id"].get<std::string>()] = row;
  }
  const struct {
    std::string from;
    std::string to;
    std::vector<std::string> ids;
  } cases[] = {
      {"2025-03-15", "2025-03-28", {"a0", "a1", "a2"}},
      {"2025-03-28", "2025-03-28", {"a1"}},
      {"2025-03-21", "2025-03-27", {}},
      {"2025-03-01", "2025-03-14", {"before"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.from + ".." + test.to);
    const auto answer =
        call("GET", "/api/figures/day-bookings?from=" + test.from + "&to=" + test.to, std::nullopt,
             token);
    ASSERT_EQ(answer.status, 200);
    Json expected = {{"from", test.from}, {"to", test.to}, {"appointments", Json::array()}};
    // The ids are written in the order expected, so the comparison covers the order as well as the
    // choice of rows.
    for (const auto& id : test.ids) expected["appointments"].push_back(rows.at(id));
    EXPECT_EQ(bodyOf(answer), expected);
  }
  // Each row's text is the table read's, member order included; a write is seen at once.
  stamped("a3", {{"date", "2025-03-16"}}, "2025-03-05T10:00:00.000Z");
  const std::string text = api::answerBody(call("GET", kDayBookings, std::nullopt, token));
  EXPECT_NE(text.find(R"({"id":"a1","2":"first",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("id":"a3")"), std::string::npos) << text;
}

// --- the WhatsApp log page's answers ---

const std::string kMessages = "/api/figures/messages";
// Gives the ids of the records themselves, which may differ from the id a row shows.
const std::string kMessageIds = "/api/figures/message-ids";

TEST_F(FiguresRoutesTest, TheLogAnswersAreRefusedAsTheLogsReadIs) {
  const auto signedOut = tableRead("whatsapp_log", "");
  // The bodies are compared with this refusal, so the test stops if the table read lets the caller
  // in.
  ASSERT_EQ(signedOut.status, 401);
  for (const auto& path : {kMessages, kMessageIds, kMessages + "?count=0"}) {
    const auto answer = call("GET", path, std::nullopt, "");
    EXPECT_EQ(answer.status, 401) << path;
    EXPECT_EQ(bodyOf(answer), bodyOf(signedOut)) << path;
  }
  struct Caller {
    std::string role;
    Json permissions;  // the stored matrix; null for the defaults
    bool allowed;
  };
  const std::vector<Caller> callers = {
      {"owner", nullptr, true},
      {"staff", nullptr, true},
      {"receptionist", nullptr, true},
      {"intern", nullptr, false},
      // None of the modules the log is read under.
      {"staff",
       {{"staff", {{"dashboard", false}, {"customers", false}, {"appointments", false}}}},
       false},
      // The WhatsApp module alone.
      {"manager",
       {{"manager",
         {{"dashboard", false},
          {"appointments", false},
          {"billing", false},
          {"customers", false},
          {"offers", false}}}},
       true},
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    // The list and the ids stand on the same table, so both must open and close with it.
    EXPECT_EQ(expectAnsweredAsTableRead(caller.role, caller.permissions, "whatsapp_log",
                                        {kMessages, kMessageIds}),
              caller.allowed ? 200 : 403);
  }
}

TEST_F(FiguresRoutesTest, AnInvalidPartOfTheLogIsRefused) {
  const std::string token = signIn("owner");
  // The list has no day, so a bad part is the one thing to refuse in its query.
  for (const std::string query :
       {"?from=-1", "?from=", "?from=1.5", "?from=%201", "?from=x", "?count=0", "?count=501",
        "?count=", "?count=+5", "?count=99999999999999999999999"}) {
    const auto answer = call("GET", kMessages + query, std::nullopt, token);
    EXPECT_EQ(answer.status, 400) << query;
    EXPECT_EQ(bodyOf(answer), errorBody(std::string(BAD_PART_SENTENCE))) << query;
  }
  // from has no upper limit, even beyond 64 bits, while count ends at 500.
  for (const std::string query :
       {"?count=500", "?count=1&from=0", "?count=007", "?from=12345678901234567890123"}) {
    EXPECT_EQ(call("GET", kMessages + query, std::nullopt, token).status, 200) << query;
  }
  // The ids are not given in parts, so a bad from is ignored here where the list would refuse it.
  EXPECT_EQ(call("GET", kMessageIds + "?from=x", std::nullopt, token).status, 200);
  EXPECT_EQ(call("POST", kMessages, Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", kMessageIds, std::nullopt, token).status, 405);
  EXPECT_EQ(call("GET", "/api/figures/message", std::nullopt, token).status, 404);
}

TEST_F(FiguresRoutesTest, TheLogIsTheTableReadTurnedRound) {
  const std::string token = signIn("owner");
  EXPECT_EQ(api::answerBody(call("GET", kMessages, std::nullopt, token)),
            R"({"messages":0,"from":0,"window":[]})");
  EXPECT_EQ(api::answerBody(call("GET", kMessageIds, std::nullopt, token)), R"({"ids":[]})");
  // Gives each entry its own moment, since the order by createdAt is what this test is about.
  const auto log = [&](const std::string& id, const Json& data, const std::string& at) {
    store_->put("whatsapp_log", {id, data, at, at});
  };
  log("wa-3", {{"customerName", "Asha"}, {"2", "index first"}, {"status", "sent"}}, "2025-03-01");
  log("wa-10", {{"customerName", "Ravi"}, {"status", "failed"}}, "2025-03-01");
  // Its data is no object, so its row is the id alone, but it keeps its place by its moment.
  log("wa-1", Json::array({1, 2}), "2025-03-02");
  // The row shows "own", while the ids below give wa-7, the name the record can be deleted by.
  log("wa-7", {{"id", "own"}, {"customerName", "Meena"}}, "2025-02-28");
  // A number as id keeps a row out of the other lists; here it stays, and as the newest entry it
  // comes first.
  log("wa-8", {{"id", 8}, {"customerName", "Old list"}}, "2025-03-03");

  const auto read = call("GET", "/api/data/whatsapp_log", std::nullopt, token);
  Json rows = bodyOf(read)["rows"];
  // All five, so the table read leaves out neither the array nor the row with the number.
  ASSERT_EQ(rows.size(), 5U);
  // The expected list is made from the table read itself, so the two answers are tied together and
  // not just to values written here.
  std::ranges::reverse(rows);
  Json window = Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) window.push_back({{"index", i}, {"row", rows[i]}});
  const auto listed = call("GET", kMessages, std::nullopt, token);
  ASSERT_EQ(listed.status, 200);
  EXPECT_EQ(bodyOf(listed), (Json{{"messages", 5}, {"from", 0}, {"window", window}}));
  EXPECT_EQ(rows[0]["id"], 8);
  EXPECT_EQ(rows[2]["id"], "wa-3");  // same moment as wa-10, which sorts first by its text
  // Each row's text is the table read's, member order included.
  const std::string listText = api::answerBody(listed);
  for (const std::string text :
       {R"({"id":"wa-3","2":"index first","customerName":"Asha","status":"sent"})",
        R"({"id":"wa-1"})", R"({"id":"own","customerName":"Meena"})"}) {
    EXPECT_NE(api::answerBody(read).find(text), std::string::npos) << text;
    EXPECT_NE(listText.find(R"("row":)" + text + "}"), std::string::npos) << text;
  }
  // The ids the clear deletes are the records', oldest first.
  EXPECT_EQ(bodyOf(call("GET", kMessageIds, std::nullopt, token)),
            Json::parse(R"({"ids":["wa-7","wa-10","wa-3","wa-1","wa-8"]})"));

  // A window in the middle; at the end; past it.
  EXPECT_EQ(bodyOf(call("GET", kMessages + "?from=1&count=2", std::nullopt, token)),
            (Json{{"messages", 5}, {"from", 1}, {"window", {window[1], window[2]}}}));
  EXPECT_EQ(bodyOf(call("GET", kMessages + "?from=4&count=500", std::nullopt, token))["window"],
            Json::array({window[4]}));
  // 5 is the first place past the end; the other is too large for a double to hold exactly.
  for (const std::string from : {"?from=5", "?from=9007199254740993"}) {
    const auto past = bodyOf(call("GET", kMessages + from, std::nullopt, token));
    EXPECT_EQ(past["window"], Json::array()) << from;
    EXPECT_EQ(past["messages"], 5) << from;
  }

  // One logged and one removed by the table route: the new one comes first.
  const Json made = {{"id", "wa-20"}, {"customerName", "Sana"}, {"status", "sent"}};
  // The route stamps the new entry with the present moment, later than the planted ones, so it
  // must come first.
  ASSERT_EQ(call("POST", "/api/data/whatsapp_log", made, token).status, 200);
  ASSERT_EQ(call("DELETE", "/api/data/whatsapp_log?id=wa-3", std::nullopt, token).status, 200);
  const auto after = bodyOf(call("GET", kMessages + "?count=2", std::nullopt, token));
  EXPECT_EQ(after["messages"], 5);
  // The former first entry moves to index 1, and its row is otherwise as before.
  EXPECT_EQ(after["window"],
            Json::array({{{"index", 0}, {"row", made}}, {{"index", 1}, {"row", rows[0]}}}));
  // The new id goes to the end, as this list runs from the oldest. The removed wa-3 is gone, and
  // the others keep their order.
  EXPECT_EQ(bodyOf(call("GET", kMessageIds, std::nullopt, token)),
            Json::parse(R"({"ids":["wa-7","wa-10","wa-1","wa-8","wa-20"]})"));
}

// --- the Offers page's last visits ---

const std::string kLastVisits = "/api/figures/last-visits";

TEST_F(FiguresRoutesTest, TheLastVisitsAreRefusedAsTheAppointmentsReadIs) {
  // Without a column for the expected status: this test asks only that the answer agrees with the
  // appointments read, the signed-out caller included.
  struct Caller {
    std::string role;
    Json permissions;  // the stored matrix; null for the defaults
  };
  const std::vector<Caller> callers = {
      {"", nullptr},  // signed out
      {"owner", nullptr},
      {"intern", nullptr},
      {"receptionist", {{"receptionist", {{"dashboard", false}}}}},
      {
          "receptionist",
          {{"receptionist",
            {{"dashboard", false},
             {"appointments", false},
             {"customers", false},
             {"offers", false}}}},
      },
  };
  for (const auto& caller : callers) {
    SCOPED_TRACE(caller.role + " " + caller.permissions.dump());
    // The status handed back is not looked at, because the appointments read has its expected
    // results tested above.
    expectAnsweredAsTableRead(caller.role, caller.permissions, "appointments", {kLastVisits});
  }
  const std::string token = signIn("owner");
  EXPECT_EQ(call("POST", kLastVisits, Json::object(), token).status, 405);
}

TEST_F(FiguresRoutesTest, TheLastVisitsHaveThePagesShapeAndFollowWrites) {
  const std::string token = signIn("owner");
  EXPECT_EQ(api::answerBody(call("GET", kLastVisits, std::nullopt, token)), R"({"visits":[]})");
  plant("appointments", "a1", {{"clientName", "Asha"}, {"mobile", "981"}, {"date", "2025-03-01"}});
  // A date that is no text reads as empty, so this mobile is listed with an empty last visit and
  // still has its name.
  plant("appointments", "a2", {{"clientName", "Ravi"}, {"mobile", "982"}, {"date", 5}});
  plant("appointments", "a3", {{"clientName", "A K"}, {"mobile", "981"}, {"date", "2025-03-09"}});
  // The later a3 takes over both date and name, while the mobile keeps the first place that a1
  // gave it.
  EXPECT_EQ(api::answerBody(call("GET", kLastVisits, std::nullopt, token)),
            R"({"visits":[{"mobile":"981","last":"2025-03-09","name":"A K"},)"
            R"({"mobile":"982","last":"","name":"Ravi"}]})");
  // Takes away the newest visit, so the answer has to fall back to the date and name of a1 and
  // cannot rest on the latest value alone.
  ASSERT_EQ(call("DELETE", "/api/data/appointments?id=a3", std::nullopt, token).status, 200);
  const Json later = {
      {"id", "a4"}, {"clientName", "Ravi S"}, {"mobile", "982"}, {"date", "2025-04-01"}};
  ASSERT_EQ(call("POST", "/api/data/appointments", later, token).status, 200);
  // A real date replaces the empty one along with the name, and the order of the two mobiles stays
  // as it was.
  EXPECT_EQ(api::answerBody(call("GET", kLastVisits, std::nullopt, token)),
            R"({"visits":[{"mobile":"981","last":"2025-03-01","name":"Asha"},)"
            R"({"mobile":"982","last":"2025-04-01","name":"Ravi S"}]})");
}

}  // namespace
}  // namespace velmora::figures
