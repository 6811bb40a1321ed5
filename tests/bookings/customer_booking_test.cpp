#include "core/bookings/customer_booking.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/backend/backend_support.hpp"

namespace velmora::bookings {
namespace {

using backend::testing::BackendTest;
using backend::testing::errorBody;

// What the portal's wizard sends for a guest.
Json booking(const std::string& id, const std::string& time = "10:30 AM") {
  return {{"id", id},
          {"clientName", " Asha Rao "},
          {"mobile", "98765 43210"},
          {"village", "Kottayam"},
          {"service", "Haircut, Spa"},
          {"stylist", "Priya Sharma"},
          {"date", "2025-06-12"},
          {"time", time},
          {"durationMinutes", 90},
          {"price", 1200},
          {"status", "confirmed"},
          {"paymentMethod", "cash"},
          {"paymentStatus", "pending"}};
}

class CustomerBookingTest : public BackendTest {
 protected:
  api::ApiResponse book(const Json& body) {
    return call("POST", "/api/data/appointments", body, "");
  }
};

TEST_F(CustomerBookingTest, KeepsOnlyTheFieldsTheWizardWrites) {
  Json body = booking("ap-1");
  for (const char* field : {"paid", "amount", "customerId", "billId", "__proto__", "source"}) {
    body[field] = true;
  }
  body["paymentStatus"] = "paid";
  const auto answer = book(body);
  ASSERT_EQ(answer.status, 200);
  const Json stored = {
      {"clientName", "Asha Rao"},  {"mobile", "98765 43210"},   {"village", "Kottayam"},
      {"service", "Haircut, Spa"}, {"stylist", "Priya Sharma"}, {"date", "2025-06-12"},
      {"time", "10:30 AM"},        {"durationMinutes", 90},     {"price", 1200},
      {"status", "pending"},       {"paymentMethod", "cash"},   {"paymentStatus", "pending"}};
  EXPECT_EQ(store_->get("appointments", "ap-1")->data, stored);
  Json row = {{"id", "ap-1"}};
  for (const auto& [key, value] : stored.items()) row[key] = value;
  EXPECT_EQ(util::parseJson(api::answerBody(answer)), (Json{{"row", row}}));

  // A signed-in booking is the salon's own and keeps what it sends.
  Json staffBooking = booking("ap-2");
  staffBooking["note"] = "window seat";
  ASSERT_EQ(call("POST", "/api/data/appointments", staffBooking, signIn("receptionist")).status,
            200);
  EXPECT_EQ(store_->get("appointments", "ap-2")->data["status"], "confirmed");
}

TEST_F(CustomerBookingTest, RefusesWhatTheWizardCouldNotHaveSent) {
  const std::string noName = "Please enter your name (up to 80 characters).";
  const std::string noPhone = "Please enter your phone number (up to 20 characters).";
  const std::string noVillage = "Please enter your village or town (up to 80 characters).";
  const std::string noService = "Please choose at least one service.";
  const std::string noStylist = "Please choose a stylist.";
  const std::string noDay = "Please choose a day.";
  const std::string noTime = "Please choose a time.";
  const std::string noMethod = "Please choose how you will pay.";
  struct Case {
    const char* field;
    Json value;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"clientName", "  ", noName},
      {"clientName", std::string(81, 'a'), noName},
      {"clientName", std::string(80, 'a'), ""},
      {"clientName", 7, noName},
      {"mobile", std::string(21, '9'), noPhone},
      {"village", nullptr, noVillage},
      {"village", std::string(1'000'000, 'v'), noVillage},
      {"service", "", noService},
      {"service", std::string(2001, 's'), noService},
      {"stylist", Json::array({"Priya"}), noStylist},
      {"date", "12-06-2025", noDay},
      {"date", "2025-06-1x", noDay},
      {"time", "10:15 AM", noTime},
      {"time", "07:00 PM", ""},
      {"durationMinutes", -30, noService},
      {"durationMinutes", "90", noService},
      {"price", 1e300, noService},
      {"price", 0, ""},
      {"paymentMethod", "gold", noMethod},
      {"paymentMethod", "upi", ""},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + util::toJson(c.value).substr(0, 40));
    forgetCustomerBookings();
    Json body = booking("ap-" + std::to_string(accepted + 100), "10:00 AM");
    body["stylist"] = "Stylist " + std::to_string(accepted);  // each its own slot
    body[c.field] = c.value;
    const auto answer = book(body);
    if (c.error.empty()) {
      EXPECT_EQ(answer.status, 200);
      ++accepted;
    } else {
      EXPECT_EQ(answer.status, 400);
      EXPECT_EQ(answer.data, errorBody(c.error));
    }
  }
  EXPECT_EQ(store_->all("appointments").size(), static_cast<std::size_t>(accepted));
}

TEST_F(CustomerBookingTest, AHeldTimeIsRefusedUnlessItsBookingWasCancelled) {
  const std::string taken = "That time was just taken. Please choose another time.";
  const auto held = [&](const std::string& id, const Json& fields) {
    Json data = {{"stylist", "Priya Sharma"}, {"date", "2025-06-12"}, {"time", "10:30 AM"}};
    for (const auto& [key, value] : fields.items()) data[key] = value;
    store_->put("appointments", {id, data, "t", "t"});
  };
  struct Case {
    const char* why;
    Json held;  // changes to the stored booking at Priya Sharma, 2025-06-12, 10:30 AM
    bool refused;
  };
  const Case cases[] = {
      {"confirmed", {{"status", "confirmed"}}, true},
      {"pending", {{"status", "pending"}}, true},
      {"no status", Json::object(), true},
      {"a no-show still holds it", {{"status", "no-show"}}, true},
      {"completed", {{"status", "completed"}}, true},
      {"cancelled", {{"status", "cancelled"}}, false},
      {"another stylist", {{"stylist", "Priya"}}, false},
      {"another day", {{"date", "2025-06-13"}}, false},
      {"another time", {{"time", "10:00 AM"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    store_->clearAll();
    forgetCustomerBookings();
    held("ap-held", c.held);
    const auto answer = book(booking("ap-new"));
    EXPECT_EQ(answer.status, c.refused ? 409 : 200);
    if (c.refused) {
      EXPECT_EQ(answer.data, errorBody(taken));
    }
    EXPECT_EQ(store_->get("appointments", "ap-new").has_value(), !c.refused);
  }

  // Two customers choosing the same time: the second is told.
  store_->clearAll();
  ASSERT_EQ(book(booking("ap-a")).status, 200);
  EXPECT_EQ(book(booking("ap-b")).data, errorBody(taken));
}

TEST_F(CustomerBookingTest, TakesAtMostTenBookingsAMinute) {
  for (int i = 0; i < 10; ++i) {
    Json body = booking("ap-" + std::to_string(i));
    body["stylist"] = "Stylist " + std::to_string(i);
    ASSERT_EQ(book(body).status, 200) << i;
  }
  const auto refused = book(booking("ap-10"));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.data, errorBody("Too many bookings at once. Please try again in a minute."));
  EXPECT_EQ(store_->all("appointments").size(), 10U);
  // Signed-in staff are not held by it.
  EXPECT_EQ(call("POST", "/api/data/appointments", booking("ap-11"), signIn("staff")).status, 200);

  BookingRate rate;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(rate.take(1'000 + i));
  EXPECT_FALSE(rate.take(59'999));
  EXPECT_TRUE(rate.take(61'000)) << "the first one is a minute old";
  EXPECT_FALSE(rate.take(61'000)) << "the other nine are not";
}

}  // namespace
}  // namespace velmora::bookings
