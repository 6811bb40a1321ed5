// GET /api/figures/dashboard, /api/figures/revenue and /api/figures/bookings through the local
// API: who may ask, the days and parts they take and the answers' shapes.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/figures/figures_routes.hpp"
#include "tests/backend/backend_support.hpp"

namespace velmora::figures {
namespace {

using backend::testing::bodyOf;
using backend::testing::errorBody;

constexpr const char* kStamp = "2025-03-01T10:00:00.000Z";
const std::string kDashboard = "/api/figures/dashboard?today=2025-03-15";
const std::string kRevenue = "/api/figures/revenue?from=2025-03-01&to=2025-03-15";
const std::string kBookings = "/api/figures/bookings?today=2025-03-15";

class FiguresRoutesTest : public backend::testing::BackendTest {
 protected:
  void plant(std::string_view table, const std::string& id, const Json& data) {
    store_->put(table, {id, data, kStamp, kStamp});
  }

  void setPermissions(const Json& matrix) {
    store_->put("permissions", {"singleton", matrix, kStamp, kStamp});
  }

  // The answer of the table read of `table` for the same caller, to compare with.
  api::ApiResponse tableRead(const std::string& table, const std::string& token) {
    return call("GET", "/api/data/" + table, std::nullopt, token);
  }
};

TEST_F(FiguresRoutesTest, ACallerWithoutASessionGetsWhatAnUnsignedTableReadGets) {
  const auto read = tableRead("appointments", "");
  ASSERT_EQ(read.status, 401);
  for (const auto& path : {kDashboard, kRevenue, kBookings, std::string("/api/figures/dashboard"),
                           std::string("/api/figures/revenue?from=bad"),
                           std::string("/api/figures/bookings?count=0")}) {
    for (const std::string token : {"", "not-a-session"}) {
      const auto answer = call("GET", path, std::nullopt, token);
      EXPECT_EQ(answer.status, 401) << path;
      EXPECT_EQ(bodyOf(answer), bodyOf(read)) << path;
      EXPECT_EQ(bodyOf(answer), errorBody("Not logged in."));
    }
  }
}

TEST_F(FiguresRoutesTest, ARoleThatMayNotReadEverySourceTableIsRefusedAsItsTableReadIs) {
  struct Caller {
    std::string role;
    Json permissions;                  // the stored matrix; null for the defaults
    std::vector<std::string> refused;  // the source tables whose read is refused
  };
  const std::vector<Caller> callers = {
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
    SetUp();
    if (!caller.permissions.is_null()) setPermissions(caller.permissions);
    const std::string token = signIn(caller.role);
    for (const std::string table : {"appointments", "bills", "expenses"}) {
      const bool refused = std::ranges::find(caller.refused, table) != caller.refused.end();
      EXPECT_EQ(tableRead(table, token).status, refused ? 403 : 200) << table;
    }
    for (const auto& path : {kDashboard, kRevenue}) {
      const auto answer = call("GET", path, std::nullopt, token);
      if (caller.refused.empty()) {
        EXPECT_EQ(answer.status, 200) << path << " " << answer.data.dump();
        continue;
      }
      const auto read = tableRead(caller.refused.front(), token);
      EXPECT_EQ(answer.status, 403) << path;
      EXPECT_EQ(bodyOf(answer), bodyOf(read)) << path;
      EXPECT_EQ(bodyOf(answer), errorBody("You do not have permission to do that."));
    }
  }
}

TEST_F(FiguresRoutesTest, AMissingOrInvalidDayIsRefused) {
  const std::string token = signIn("owner");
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
    SetUp();
    if (!caller.permissions.is_null()) setPermissions(caller.permissions);
    const std::string token = signIn(caller.role);
    const auto read = tableRead("appointments", token);
    ASSERT_EQ(read.status, caller.allowed ? 200 : 403);
    const auto answer = call("GET", kBookings, std::nullopt, token);
    EXPECT_EQ(answer.status, read.status);
    if (!caller.allowed) {
      EXPECT_EQ(bodyOf(answer), bodyOf(read));
    }
  }
}

TEST_F(FiguresRoutesTest, AnInvalidDayOrPartOfTheListIsRefused) {
  const std::string token = signIn("owner");
  const std::string day(BAD_DAY_SENTENCE);
  const std::string part(BAD_PART_SENTENCE);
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
  for (const std::string query : {"&count=500", "&count=1", "&count=007", "&from=0"}) {
    EXPECT_EQ(call("GET", kBookings + query, std::nullopt, token).status, 200) << query;
  }
  // Any whole number is a place in the list, however far past its end.
  for (const std::string from : {"&from=9007199254740993", "&from=12345678901234567890123"}) {
    const auto answer = call("GET", kBookings + from, std::nullopt, token);
    EXPECT_EQ(answer.status, 200) << from;
    EXPECT_EQ(bodyOf(answer)["window"], Json::array()) << from;
    EXPECT_GT(bodyOf(answer)["from"], 9e15) << from;
  }
}

TEST_F(FiguresRoutesTest, TheListAnswersRowsAsTheTableReadWritesThem) {
  const std::string token = signIn("owner");
  plant("appointments", "a1",
        {{"clientName", "Asha"}, {"date", "2025-03-15"}, {"time", "11:00 AM"}, {"price", 500}});
  plant("appointments", "a2", {{"date", "2025-03-15"}, {"time", "9:05 am"}, {"note", "first"}});
  plant("appointments", "a3", {{"date", "2025-03-16"}, {"2", "index first"}, {"time", ""}});
  plant("appointments", "a4", Json::array({1, 2}));
  plant("appointments", "a5", {{"id", "own"}, {"date", "2025-03-01"}});
  plant("appointments", "a6", {{"id", 6}, {"date", "2025-03-15"}});  // the page leaves it out
  plant("appointments", "a7", Json::object());

  const auto read = call("GET", "/api/data/appointments", std::nullopt, token);
  std::map<std::string, Json> rows;  // by the record's id
  const Json readRows = bodyOf(read)["rows"];
  for (const auto& row : readRows) {
    if (row["id"].is_string()) rows[row["id"].get<std::string>()] = row;
  }
  const auto listed = call("GET", kBookings, std::nullopt, token);
  ASSERT_EQ(listed.status, 200);
  const auto answer = bodyOf(listed);
  EXPECT_EQ(answer["today"], "2025-03-15");
  EXPECT_EQ(answer["bookings"], 6);
  EXPECT_EQ(answer["entries"], 9);
  EXPECT_EQ(answer["from"], 0);
  const Json heads =
      Json::array({{{"head", "2025-03-15"}}, {{"head", "2025-03-16"}}, {{"head", "2025-03-01"}}});
  const std::vector<std::pair<std::size_t, std::string>> bookings = {
      {1, "a2"}, {2, "a1"}, {4, "a3"}, {6, "own"}, {7, "a4"}, {8, "a7"}};
  ASSERT_EQ(answer["window"].size(), 9U);
  EXPECT_EQ(answer["window"][0], heads[0]);
  EXPECT_EQ(answer["window"][3], heads[1]);
  EXPECT_EQ(answer["window"][5], heads[2]);
  for (std::size_t i = 0; i < bookings.size(); ++i) {
    const auto& [at, id] = bookings[i];
    EXPECT_EQ(answer["window"][at], (Json{{"index", i}, {"row", rows.at(id)}})) << id;
  }
  // Each row's text is the table read's, member order included.
  const std::string listText = api::answerBody(listed);
  const std::string readText = api::answerBody(read);
  for (const std::string text :
       {R"({"id":"a1","clientName":"Asha","date":"2025-03-15","time":"11:00 AM","price":500})",
        R"({"id":"a3","2":"index first","date":"2025-03-16","time":""})", R"({"id":"a4"})",
        R"({"id":"own","date":"2025-03-01"})", R"({"id":"a7"})"}) {
    EXPECT_NE(readText.find(text), std::string::npos) << text;
    EXPECT_NE(listText.find(R"("row":)" + text + "}"), std::string::npos) << text;
  }

  // A window across the first head; past the end.
  const auto window = bodyOf(call("GET", kBookings + "&from=2&count=2", std::nullopt, token));
  EXPECT_EQ(window["from"], 2);
  EXPECT_EQ(window["entries"], 9);
  EXPECT_EQ(window["window"], Json::array({{{"index", 1}, {"row", rows.at("a1")}}, heads[1]}));
  EXPECT_EQ(bodyOf(call("GET", kBookings + "&from=9", std::nullopt, token))["window"],
            Json::array());

  // A booking moved by the table route, and one removed: the next answer follows.
  Json moved = rows.at("a1");
  moved["date"] = "2025-03-10";
  ASSERT_EQ(call("PUT", "/api/data/appointments", moved, token).status, 200);
  ASSERT_EQ(call("DELETE", "/api/data/appointments?id=a3", std::nullopt, token).status, 200);
  const auto after = bodyOf(call("GET", kBookings + "&count=3&from=3", std::nullopt, token));
  EXPECT_EQ(after["bookings"], 5);
  EXPECT_EQ(after["entries"], 7);
  EXPECT_EQ(after["window"], Json::array({{{"index", 1}, {"row", moved}},
                                          {{"index", 2}, {"row", rows.at("own")}},
                                          {{"index", 3}, {"row", rows.at("a4")}}}));
}

TEST_F(FiguresRoutesTest, OtherActionsAndMethodsAreNotFigures) {
  const std::string token = signIn("owner");
  EXPECT_EQ(call("GET", "/api/figures", std::nullopt, token).status, 404);
  EXPECT_EQ(call("GET", "/api/figures/reports?today=2025-03-15", std::nullopt, token).status, 404);
  EXPECT_EQ(call("POST", kDashboard, Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", kRevenue, std::nullopt, token).status, 405);
  EXPECT_EQ(call("PUT", kBookings, Json::object(), token).status, 405);
}

TEST_F(FiguresRoutesTest, TheAnswersHaveThePagesShapesAndFollowWrites) {
  plant("appointments", "a1",
        {{"date", "2025-03-15"},
         {"status", "completed"},
         {"price", 500},
         {"stylist", "Priya"},
         {"mobile", "9811111111"}});
  plant("appointments", "a2",
        {{"date", "2025-03-10"}, {"status", "cancelled"}, {"price", 200}, {"stylist", "Ravi"}});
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
  plant("bills", "b2",
        {{"date", "2025-02-27"},
         {"totalAmount", "300"},
         {"amountPaid", 300},
         {"mobile", "9833333333"}});
  plant("expenses", "e1", {{"date", "2025-03-15"}, {"amount", 150.25}});
  plant("expenses", "e2", {{"date", "2025-03-02"}, {"amount", 99}});
  const std::string token = signIn("owner");

  Json series = Json::array();
  for (int day = 2; day <= 15; ++day) {
    const std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    series.push_back({{"date", date}, {"value", day == 15 ? 1700.5 : 0}});
  }
  const auto dashboard = call("GET", kDashboard, std::nullopt, token);
  ASSERT_EQ(dashboard.status, 200);
  const std::string dashboardText = api::answerBody(dashboard);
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
  EXPECT_NE(dashboardText.find(R"("todayAppointments":1,)"), std::string::npos);

  const auto revenue = call("GET", kRevenue, std::nullopt, token);
  ASSERT_EQ(revenue.status, 200);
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
  EXPECT_EQ(bodyOf(february)["totalRevenue"], 300);
  EXPECT_EQ(bodyOf(february)["days"], Json::array({{{"day", "2025-02-27"}, {"amount", 300}}}));

  // A bill removed through the table route: the next answers leave it out.
  ASSERT_EQ(call("DELETE", "/api/data/bills?id=b1", std::nullopt, token).status, 200);
  plant("appointments", "a2", {{"date", "2025-03-15"}, {"status", "no-show"}, {"price", 200}});
  const auto after = bodyOf(call("GET", kDashboard, std::nullopt, token));
  EXPECT_EQ(after["todayRevenue"], 700);
  EXPECT_EQ(after["todayAppointments"], 2);
  EXPECT_EQ(after["customers"], 3);
  EXPECT_EQ(after["bookingsByStylist"],
            Json::array({{{"name", ""}, {"bookings", 1}}, {{"name", "Priya"}, {"bookings", 2}}}));
  const auto revenueAfter = bodyOf(call("GET", kRevenue, std::nullopt, token));
  EXPECT_EQ(revenueAfter["billCount"], 0);
  EXPECT_EQ(revenueAfter["totalRevenue"], 700);
  EXPECT_EQ(revenueAfter["days"], Json::array({{{"day", "2025-03-15"}, {"amount", 700}}}));
}

TEST_F(FiguresRoutesTest, AnEmptySalonAnswersZeros) {
  const std::string token = signIn("staff");
  const auto revenue = bodyOf(call("GET", kRevenue, std::nullopt, token));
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
  EXPECT_EQ(dashboard["series"].size(), 14U);
  EXPECT_EQ(dashboard["bookingsByStylist"], Json::array());
  EXPECT_EQ(dashboard["customers"], 0);
}

TEST_F(FiguresRoutesTest, ADayCutInsideACharacterIsWrittenAsThePageWritesIt) {
  // The bill's date has an emoji across its tenth unit: its day keeps the first half.
  plant("bills", "b1", {{"date", "2025-03-1\U0001F600"}, {"totalAmount", 10}});
  const std::string token = signIn("owner");
  const auto answer =
      call("GET", "/api/figures/revenue?from=2025-03-01&to=2025-03-31", std::nullopt, token);
  const std::string text = api::answerBody(answer);
  EXPECT_NE(text.find(R"({"day":"2025-03-1\ud83d","amount":10})"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora::figures
