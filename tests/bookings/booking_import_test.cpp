/*
 * Follows a booking request from the cloud's list into the salon's appointments.
 * readBookingRequest accepts or refuses one listed JSON value, stylistFor settles the stylist's
 * name, appointmentFor builds the appointment, and importBookingRequests stores the results and
 * returns how many it added. The stored key is "online-" plus the request's id, so a repeated
 * import finds the earlier row and leaves it alone. The first tests call single steps; the later
 * ones also run the import on the store.
 */
#include "core/bookings/booking_requests.hpp"

#include <gtest/gtest.h>

#include "booking_fixture.hpp"

namespace velmora::bookings {
namespace {

using testing::row;

class BookingImportTest : public testing::BookingTest {
 protected:
  // The rising creation times give the list order svc-1, svc-2, svc-3, on which the joined service
  // names depend. svc-3 has no duration and keeps its price as text, to reach the fallback of 30
  // minutes.
  void SetUp() override {
    BookingTest::SetUp();
    store_->put("services",
                row("svc-1", Json{{"name", "Cut"}, {"durationMinutes", 30}, {"price", 500}},
                    "2025-01-01T00:00:00.000Z"));
    store_->put("services", row("svc-2",
                                Json{{"name", "Colour"},
                                     {"durationMinutes", 45},
                                     {"price", 800},
                                     {"offerPrice", 700},
                                     {"enabled", false}},
                                "2025-01-02T00:00:00.000Z"));
    store_->put("services",
                row("svc-3", Json{{"name", "Free"}, {"price", "50"}}, "2025-01-03T00:00:00.000Z"));
  }
  // EXPECT is used because ASSERT only works in functions that return nothing; after a failure the
  // empty BookingRequest lets the caller run on.
  static BookingRequest request(const Json& listed) {
    auto read = readBookingRequest(listed);
    EXPECT_TRUE(read) << listed;
    return read.value_or(BookingRequest{});
  }
};

TEST_F(BookingImportTest, OnlyRequestsWithAUsableIdAreTaken) {
  // "online-" has 7 characters, so 93 of these 150 fit in an appointment id of 100. The slash in
  // "bad past the cut" is character 151, outside the kept part, so that request is taken.
  const std::string longId(150, 'a');
  struct Case {
    const char* why;
    Json listed;
    std::optional<std::string> appointmentId;
  };
  const Case cases[] = {
      {"a text id", {{"id", "r1"}}, "online-r1"},
      {"a whole number", {{"id", 42}}, "online-42"},
      {"a long id is cut to 100", {{"id", longId}}, "online-" + longId.substr(0, 93)},
      {"no id", {{"name", "Meena"}}, std::nullopt},
      {"a null id", {{"id", nullptr}}, std::nullopt},
      {"an empty id", {{"id", ""}}, std::nullopt},
      {"a fraction", {{"id", 1.5}}, std::nullopt},
      {"an object", {{"id", {{"x", 1}}}}, std::nullopt},
      {"a blank inside", {{"id", "r 1"}}, std::nullopt},
      {"a path", {{"id", "../r1"}}, std::nullopt},
      {"bad past the cut", {{"id", longId + "/"}}, "online-" + longId.substr(0, 93)},
      {"not an object", Json::array({"r1"}), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = readBookingRequest(c.listed);
    EXPECT_EQ(read ? std::optional(read->appointmentId) : std::nullopt, c.appointmentId) << c.why;
    if (read) {
      // The cloud's id stays as it was listed: 42 is still a number and the long id keeps its full
      // length.
      EXPECT_EQ(read->cloudId, c.listed["id"]) << c.why;
    }
  }
}

TEST_F(BookingImportTest, RequestsBecomePendingAppointmentsPricedFromTheCatalogue) {
  const auto services = store_->all("services");
  struct Case {
    const char* why;
    Json listed;
    const char* appointment;
  };
  // In the second case 500 for svc-1 plus the offer of 700 for svc-2 gives 1200, and 30 + 45 gives
  // 75 minutes. An unknown id, an id that is no text and a serviceIds value that is no array
  // select nothing; with no service left the booking becomes "Online booking" with 30 minutes and
  // price 0.
  const Case cases[] = {
      {"no service matches",
       {{"id", "r1"},
        {"name", "Meena"},
        {"mobile", "98"},
        {"serviceIds", Json::array({"svc-9"})},
        {"date", "2025-06-12"},
        {"time", "10:00 AM"}},
       R"({"clientName":"Meena","mobile":"98","service":"Online booking","stylist":"Any",)"
       R"("date":"2025-06-12","time":"10:00 AM","durationMinutes":30,"price":0,)"
       R"("status":"pending","source":"online"})"},
      {"two services in store order, the disabled one with its offer price",
       {{"id", "r2"},
        {"name", "Meena"},
        {"mobile", "98"},
        {"serviceIds", Json::array({"svc-2", "svc-1"})},
        {"stylist", "Asha"},
        {"date", "2025-06-12"},
        {"time", "10:00 AM"},
        {"note", "Window seat"}},
       R"({"clientName":"Meena","mobile":"98","service":"Cut, Colour","stylist":"Asha",)"
       R"("date":"2025-06-12","time":"10:00 AM","durationMinutes":75,"price":1200,)"
       R"("status":"pending","source":"online","note":"Window seat"})"},
      {"odd values are turned into text; a price stored as text counts as the screens read it",
       {{"id", "r3"},
        {"name", 7},
        {"mobile", 9876543210},
        {"serviceIds", Json::array({"svc-3", 1})},
        {"stylist", ""},
        {"date", true},
        {"time", {{"h", 10}}},
        {"note", ""}},
       R"({"clientName":"7","mobile":"9876543210","service":"Free","stylist":"Any",)"
       R"("date":"true","time":"","durationMinutes":30,"price":50,)"
       R"("status":"pending","source":"online"})"},
      {"no fields but the id",
       {{"id", "r4"}, {"serviceIds", "svc-1"}},
       R"({"clientName":"","mobile":"","service":"Online booking","stylist":"Any",)"
       R"("date":"","time":"","durationMinutes":30,"price":0,)"
       R"("status":"pending","source":"online"})"},
  };
  for (const auto& c : cases) {
    // Comparing the serialised text also checks the order of the keys and that an empty note
    // leaves no key behind.
    EXPECT_EQ(util::toJson(appointmentFor(request(c.listed), services, {})), c.appointment)
        << c.why;
  }
}

// The page publishes first names only; the appointment carries the member's stored name, so that
// the wizard and the Staff page, which match whole names, see the stylist as taken.
TEST_F(BookingImportTest, TheRequestedStylistIsTheStaffMemberItWasPublishedFor) {
  // st-2 is inactive and does not count. st-4 without a status and st-5 on leave both count, so
  // "Asha" fits two members and stays as sent. st-6 and st-7 hold no name in text and must be
  // passed over without an error.
  const std::vector<store::StoredRecord> staff = {
      row("st-1", Json{{"name", "Priya Sharma"}, {"status", "available"}}),
      row("st-2", Json{{"name", "Ravi Kumar"}, {"status", "inactive"}}),
      row("st-3", Json{{"name", "Ravi"}, {"status", "busy"}}),
      row("st-4", Json{{"name", "Asha Rao"}}),
      row("st-5", Json{{"name", "Asha Menon"}, {"status", "leave"}}),
      row("st-6", Json{{"name", 42}}),
      row("st-7", Json::array()),
  };
  struct Case {
    const char* why;
    const char* requested;
    const char* stored;
  };
  const Case cases[] = {
      {"one member has that first name", "Priya", "Priya Sharma"},
      {"an inactive member was never published", "Ravi", "Ravi"},
      {"two published members share it", "Asha", "Asha"},
      {"nobody has it", "Meera", "Meera"},
      {"the whole name as sent", "Priya Sharma", "Priya Sharma"},
      {"capitals count", "priya", "priya"},
      {"a name that is a number", "42", "42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stylistFor(c.requested, staff), c.stored) << c.why;
  }

  store_->put("staff", staff[0]);
  // ASSERT stops the test if a row was not added, since the next lines dereference both records.
  ASSERT_EQ(
      importBookingRequests(
          {request(
               {{"id", "r9"}, {"stylist", "Priya"}, {"date", "2025-06-12"}, {"time", "10:30 AM"}}),
           request({{"id", "r10"}})}),
      2);
  EXPECT_EQ(store_->get("appointments", "online-r9")->data["stylist"], "Priya Sharma");
  EXPECT_EQ(store_->get("appointments", "online-r10")->data["stylist"], "Any");
}

TEST_F(BookingImportTest, ARequestAlreadyPresentOrListedTwiceIsStoredOnce) {
  store_->put("appointments", row("online-r1", Json{{"clientName", "Changed by the salon"}}));
  const std::vector<BookingRequest> requests = {
      request({{"id", "r1"}, {"name", "Meena"}}),
      request({{"id", "r2"}, {"name", "Kavya"}}),
      request({{"id", "r2"}, {"name", "Kavya again"}}),
  };
  // r1 is skipped because online-r1 exists, although its data differs. The first r2 is stored and
  // the second then counts as present, so the result is 1 and "Kavya" stays.
  EXPECT_EQ(importBookingRequests(requests), 1);
  EXPECT_EQ(store_->get("appointments", "online-r1")->data["clientName"], "Changed by the salon");
  const auto added = store_->get("appointments", "online-r2");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->data["clientName"], "Kavya");
  EXPECT_EQ(added->createdAt, added->updatedAt);
  EXPECT_EQ(importBookingRequests(requests), 0);
}

}  // namespace
}  // namespace velmora::bookings
