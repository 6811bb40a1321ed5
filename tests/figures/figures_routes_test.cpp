// GET /api/figures/dashboard and /api/figures/revenue through the local API: who may ask, the
// days they take and the answers' shapes.
#include <algorithm>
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
  for (const auto& path : {kDashboard, kRevenue, std::string("/api/figures/dashboard"),
                           std::string("/api/figures/revenue?from=bad")}) {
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

TEST_F(FiguresRoutesTest, OtherActionsAndMethodsAreNotFigures) {
  const std::string token = signIn("owner");
  EXPECT_EQ(call("GET", "/api/figures", std::nullopt, token).status, 404);
  EXPECT_EQ(call("GET", "/api/figures/reports?today=2025-03-15", std::nullopt, token).status, 404);
  EXPECT_EQ(call("POST", kDashboard, Json::object(), token).status, 405);
  EXPECT_EQ(call("DELETE", kRevenue, std::nullopt, token).status, 405);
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
