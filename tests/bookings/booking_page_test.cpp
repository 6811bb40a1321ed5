/*
 * Checks the JSON that a salon publishes for online booking. buildBookingPage works from the
 * stored settings, services, staff and appointments, while composeBookingPage gets its rows and
 * its first and last day as arguments, so the tests that call it need no stored rows. The price
 * and duration tests run the same service row through the page and through appointmentFor, because
 * a booking must carry the figures the page showed.
 */
#include "core/bookings/booking_page.hpp"

#include <gtest/gtest.h>

#include "core/bookings/booking_requests.hpp"

#include "booking_fixture.hpp"

namespace velmora::bookings {
namespace {

using testing::row;

class BookingPageTest : public testing::BookingTest {};

TEST_F(BookingPageTest, PublishesTheStoredSalonInOrderWithDefaultsAndFirstNamesOnly) {
  // The number 98765 is published as text, the missing closing time becomes 20:00 and "theme" is
  // left out. "Mon-Sat" comes out as the same list of six days that a page without settings
  // carries.
  store_->put("settings", row("singleton", Json{{"phone", 98765},
                                                {"salonName", "Glow Studio"},
                                                {"openingTime", "10:00"},
                                                {"workingDays", "Mon-Sat"},
                                                {"theme", "dark"}}));
  // Created out of id order: every list keeps the store's order.
  store_->put("services", row("svc-2",
                              Json{{"name", "Colour"},
                                   {"category", "Hair"},
                                   {"durationMinutes", 45},
                                   {"price", 800},
                                   {"offerPrice", 700}},
                              "2025-01-01T00:00:00.000Z"));
  // A null offer price counts as none, so 500 is published; svc-2 above goes out at its offer of
  // 700.
  store_->put("services", row("svc-1",
                              Json{{"name", "Cut"},
                                   {"durationMinutes", 30},
                                   {"price", 500},
                                   {"offerPrice", nullptr},
                                   {"enabled", true}},
                              "2025-01-02T00:00:00.000Z"));
  // A disabled service is left out, while svc-4 without any data is listed with an empty name, 30
  // minutes and price 0.
  store_->put("services", row("svc-3", Json{{"name", "Retired"}, {"enabled", false}}));
  store_->put("services", row("svc-4", Json::object(), "2025-01-03T00:00:00.000Z"));
  store_->put(
      "staff",
      row("st-1", Json{{"name", "Asha Rani Devi"}, {"status", "active"}, {"phone", "999"}}));
  // The inactive member is dropped. st-3 is on leave and has no name, yet is listed with an empty
  // one.
  store_->put("staff", row("st-2", Json{{"name", "Ravi"}, {"status", "inactive"}}));
  store_->put("staff", row("st-3", Json{{"status", "on-leave"}}));
  // The visit carries the client's name and number and the stylist's full name; the busy list
  // shows none of these, just the day, time, minutes and "Asha".
  const auto visit = [](const char* date, const char* status) {
    return Json{{"clientName", "Meena"}, {"mobile", "98"},        {"date", date},
                {"time", "10:00 AM"},    {"durationMinutes", 60}, {"stylist", "Asha Rani Devi"},
                {"status", status}};
  };
  // The window includes both ends: 20 days are left in June after the 10th, and 10 more lead to 10
  // July, the 30th day. Cancelled and no-show visits do not block their time.
  store_->put("appointments", row("ap-1", visit("2025-06-10", "confirmed")));  // today (UTC)
  store_->put("appointments", row("ap-2", visit("2025-07-10", "pending")));    // the 30th day
  store_->put("appointments", row("ap-3", visit("2025-07-11", "pending")));    // the 31st day
  store_->put("appointments", row("ap-4", visit("2025-06-09", "pending")));    // yesterday
  store_->put("appointments", row("ap-5", visit("2025-06-12", "cancelled")));
  store_->put("appointments", row("ap-6", visit("2025-06-12", "no-show")));
  // A date stored as a number is dropped. ap-8 has a usable date, so it blocks the default 30
  // minutes even without a time, status or stylist.
  store_->put("appointments", row("ap-7", Json{{"date", 20250612}}));
  store_->put("appointments", row("ap-8", Json{{"date", "2025-06-20"}}));

  EXPECT_EQ(util::toJson(buildBookingPage()),
            R"({"salonName":"Glow Studio","address":"","phone":"98765","openingTime":"10:00",)"
            R"("closingTime":"20:00","workingDays":["Mon","Tue","Wed","Thu","Fri","Sat"],)"
            R"("services":[)"
            R"({"id":"svc-2","name":"Colour","category":"Hair","durationMinutes":45,"price":700},)"
            R"({"id":"svc-1","name":"Cut","category":"","durationMinutes":30,"price":500},)"
            R"({"id":"svc-4","name":"","category":"","durationMinutes":30,"price":0}],)"
            R"("staff":[{"id":"st-1","name":"Asha"},{"id":"st-3","name":""}],)"
            R"("busy":[{"date":"2025-06-10","time":"10:00 AM","minutes":60,"stylist":"Asha"},)"
            R"({"date":"2025-07-10","time":"10:00 AM","minutes":60,"stylist":"Asha"},)"
            R"({"date":"2025-06-20","time":"","minutes":30,"stylist":""}]})");
}

TEST_F(BookingPageTest, WithoutStoredSettingsThePageCarriesTheDefaults) {
  EXPECT_EQ(util::toJson(buildBookingPage()),
            R"({"salonName":"Salon","address":"","phone":"","openingTime":"09:00",)"
            R"("closingTime":"20:00","workingDays":["Mon","Tue","Wed","Thu","Fri","Sat"],)"
            R"("services":[],"staff":[],"busy":[]})");
  // runBookingSync treats such a name as missing, but building the page does not judge it.
  nameSalon("   ");  // blanks are published as stored
  EXPECT_EQ(buildBookingPage()["salonName"], "   ");
}

// An owner who types 0 as the offer price means "no offer": the cards show the price, and so
// the published page and a booking made from it charge the price too.
TEST_F(BookingPageTest, AnOfferPriceOf0ChargesTheRegularPriceOnThePageAndOnImport) {
  struct Case {
    const char* why;
    Json service;
    double charged;
  };
  // In these cases the offer wins when it is a number other than 0, even above the price, as with
  // 900 against 800. A text offer is passed over, although a price stored as text is read as a
  // number.
  const Case cases[] = {
      {"an offer price", {{"price", 800}, {"offerPrice", 700}}, 700},
      {"an offer price of 0", {{"price", 800}, {"offerPrice", 0}}, 800},
      {"a null offer price", {{"price", 800}, {"offerPrice", nullptr}}, 800},
      {"a text offer price", {{"price", 800}, {"offerPrice", "700"}}, 800},
      {"an offer above the price", {{"price", 800}, {"offerPrice", 900}}, 900},
      {"a price of 0 and no offer", {{"price", 0}, {"offerPrice", 0}}, 0},
  };
  for (const auto& c : cases) {
    const std::vector<store::StoredRecord> services = {row("svc-1", c.service)};
    BookingPageSources sources;
    sources.services = services;
    const Json page = composeBookingPage(sources, "2025-06-10", "2025-07-10");
    EXPECT_EQ(page["services"][0]["price"], numberValue(c.charged)) << c.why;
    // The inner braces make a list with one id; a bare text as serviceIds would select no service.
    const auto request = readBookingRequest({{"id", "r1"}, {"serviceIds", {"svc-1"}}});
    ASSERT_TRUE(request);
    EXPECT_EQ(appointmentFor(*request, services, {})["price"], numberValue(c.charged)) << c.why;
  }
}

// Older rows hold some numbers as text; the Services page reads "45" as 45, and so do the page
// and an imported booking. Other text is no number, as on the screens: 30 min and ₹0.
TEST_F(BookingPageTest, NumbersStoredAsTextArePublishedAndImportedAsTheScreensReadThem) {
  struct Case {
    const char* why;
    Json storedMinutes;
    Json storedPrice;
    int minutes;
    double charged;
  };
  // Blanks around the text are dropped, tabs and line ends included, so "\t1200.50\n" gives
  // 1200.5. A minus sign is accepted and -5 goes through unchanged. An exponent, a plus sign, a
  // leading point or trailing words make the whole text unusable, which gives 30 minutes and price
  // 0.
  const Case cases[] = {
      {"numbers", 45, 1200, 45, 1200},
      {"whole numbers as text", "45", "1200", 45, 1200},
      {"text with blanks and a fraction", " 45 ", "\t1200.50\n", 45, 1200.5},
      {"a negative text", "-5", "-1", -5, -1},
      {"text that is no plain number", "45 min", "1e3", 30, 0},
      {"a leading point or a plus", ".5", "+700", 30, 0},
      {"empty text", "", " ", 30, 0},
  };
  for (const auto& c : cases) {
    const std::vector<store::StoredRecord> services = {
        row("svc-1",
            {{"name", "Cut"}, {"durationMinutes", c.storedMinutes}, {"price", c.storedPrice}})};
    BookingPageSources sources;
    sources.services = services;
    const Json page = composeBookingPage(sources, "2025-06-10", "2025-07-10");
    EXPECT_EQ(page["services"][0]["durationMinutes"], numberValue(c.minutes)) << c.why;
    EXPECT_EQ(page["services"][0]["price"], numberValue(c.charged)) << c.why;
    const auto request = readBookingRequest({{"id", "r1"}, {"serviceIds", {"svc-1"}}});
    ASSERT_TRUE(request);
    const Json booked = appointmentFor(*request, services, {});
    EXPECT_EQ(booked["durationMinutes"], numberValue(c.minutes)) << c.why;
    EXPECT_EQ(booked["price"], numberValue(c.charged)) << c.why;
  }
}

}  // namespace
}  // namespace velmora::bookings
