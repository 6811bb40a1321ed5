/*
 * Sends appointment bookings through the backend's request call and checks both the answer and the
 * row left in the store. A guest's request carries an empty token, a salon one the token of a
 * signed-in role; guests meet field checks, a list of stylists and a limit per minute, and both
 * meet the check for a time already held. The fixture writes staff and existing appointments
 * straight into the store, so a test can set up rows the route itself would refuse. Guest bookings
 * count toward a limit that outlasts a single request, so the order of bookings within a test
 * matters.
 */
#include "core/bookings/customer_booking.hpp"

#include <functional>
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
  // A complete booking the guest route accepts, so a test changes just the field it is about. The
  // blanks around the name and the "confirmed" status are deliberate: a guest's stored row shows
  // "Asha Rao" and "pending" instead.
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

// Comes with status 409. A repeated id is a 409 too, so tests compare the sentence to tell the two
// apart.
const std::string kTaken = "That time was just taken. Please choose another time.";
// Comes with status 400, for a stylist sent as text that matches no listed name; a value that is
// no text gets "Please choose a stylist." instead.
const std::string kUnlisted = "Please choose a stylist from the list.";

// Starts each test with Priya Sharma, whom booking() names, and thirty more stylists. Two bookings
// clash only on the same stylist, date and time, so a test that needs several accepted bookings
// can change the stylist alone.
class CustomerBookingTest : public BackendTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because listStaff writes into store_.
    BackendTest::SetUp();
    // The staff the portal lists; "Stylist 0" .. "Stylist 29" give tests a slot each.
    listStaff("Priya Sharma", "available");
    for (int i = 0; i < 30; ++i) listStaff("Stylist " + std::to_string(i), "available");
  }

  // Adds a stylist directly to the store, without a request or a sign-in.
  void listStaff(const std::string& name, const std::string& status) {
    // The id comes from the number of rows present: the first is "st-0", the next "st-1". That
    // stays unique as long as staff rows are only added or all cleared together; removing a single
    // one could make an id repeat.
    const std::string id = "st-" + std::to_string(store_->all("staff").size());
    store_->put("staff", {id, {{"name", name}, {"role", "Stylist"}, {"status", status}}, "t", "t"});
  }
  // Stores an appointment without passing the route's checks, so it may have no status, a date
  // that is a number, or a time somebody else holds. By default it takes the same stylist, date
  // and time as booking().
  void hold(const std::string& id, const Json& fields) {
    Json data = {{"stylist", "Priya Sharma"}, {"date", "2025-06-12"}, {"time", "10:30 AM"}};
    // The given fields are laid over the defaults, so {"date", "2025-06-13"} moves the held
    // booking by a day and leaves stylist and time alone.
    for (const auto& [key, value] : fields.items()) data[key] = value;
    store_->put("appointments", {id, data, "t", "t"});
  }
  // Books as a guest: the empty last argument is the missing session token.
  api::ApiResponse book(const Json& body) {
    return call("POST", "/api/data/appointments", body, "");
  }
};

TEST_F(CustomerBookingTest, KeepsOnlyTheFieldsTheWizardWrites) {
  Json body = booking("ap-1");
  // None of these belongs to a guest's booking. They are dropped without refusing it, so the
  // request below still answers 200.
  for (const char* field : {"paid", "amount", "customerId", "billId", "__proto__", "source"}) {
    body[field] = true;
  }
  // A guest cannot declare the bill paid: the stored row says "pending".
  body["paymentStatus"] = "paid";
  const auto answer = book(body);
  ASSERT_EQ(answer.status, 200);
  const Json stored = {
      {"clientName", "Asha Rao"},  {"mobile", "98765 43210"},   {"village", "Kottayam"},
      {"service", "Haircut, Spa"}, {"stylist", "Priya Sharma"}, {"date", "2025-06-12"},
      {"time", "10:30 AM"},        {"durationMinutes", 90},     {"price", 1200},
      {"status", "pending"},       {"paymentMethod", "cash"},   {"paymentStatus", "pending"}};
  // Compares the whole object, so one extra field would fail as surely as a missing one. The id is
  // not in it, because the store keeps it beside the data.
  EXPECT_EQ(store_->get("appointments", "ap-1")->data, stored);
  Json row = {{"id", "ap-1"}};
  for (const auto& [key, value] : stored.items()) row[key] = value;
  // The answer hands back the row as stored, trimmed name and "pending" included, with the id
  // joined to its fields.
  EXPECT_EQ(util::parseJson(api::answerBody(answer)), (Json{{"row", row}}));

  // A signed-in booking is the salon's own and keeps what it sends.
  Json staffBooking = booking("ap-2", "11:00 AM");
  staffBooking["note"] = "window seat";
  // This one is at 11:00 AM because ap-1 now holds Priya Sharma's 10:30 AM, and a second booking
  // there would answer 409 for staff too.
  ASSERT_EQ(call("POST", "/api/data/appointments", staffBooking, signIn("receptionist")).status,
            200);
  EXPECT_EQ(store_->get("appointments", "ap-2")->data["status"], "confirmed");
}

// Each case spoils one field of an otherwise good booking, so the sentence in the answer can only
// come from that field.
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
  // Limits are tried on both sides where it matters: a name of 80 characters passes and one of 81
  // does not. The time has to be one the wizard offers, so 10:15 AM is refused although it is a
  // real time. A bad duration or price gets the service sentence, since the guest picks services
  // and not numbers; a price of 0 is allowed.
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
  // Also numbers the ids and stylists. A refused booking stores nothing, so the next case can
  // reuse its number: the first three cases all use ap-100, and after the third is accepted the
  // fourth moves on to ap-101.
  int accepted = 0;
  for (const auto& c : cases) {
    // Cut to 40 characters, or the village of a million letters would fill the failure message.
    SCOPED_TRACE(std::string(c.field) + " = " + util::toJson(c.value).substr(0, 40));
    // Keeps the limit per minute out of this test, however many accepted cases the table grows to.
    forgetCustomerBookings();
    Json body = booking("ap-" + std::to_string(accepted + 100), "10:00 AM");
    body["stylist"] = "Stylist " + std::to_string(accepted);  // each its own slot
    // Set after the stylist above, so that the case about the stylist field is not overwritten.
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
  // Four cases are accepted, so four rows: no refusal left anything behind.
  EXPECT_EQ(store_->all("appointments").size(), static_cast<std::size_t>(accepted));
}

// Puts one appointment in the store by hand, then lets a guest ask for Priya Sharma on 2025-06-12
// at 10:30 AM.
TEST_F(CustomerBookingTest, AHeldTimeIsRefusedUnlessItsBookingWasCancelled) {
  const std::string& taken = kTaken;
  const auto held = [&](const std::string& id, const Json& fields) { hold(id, fields); };
  struct Case {
    const char* why;
    Json held;  // changes to the stored booking at Priya Sharma, 2025-06-12, 10:30 AM
    bool refused;
  };
  // Only "cancelled" gives the time back; a missing status counts as holding it. Stylists are
  // compared by their whole name, so a booking held by "Priya" does not block "Priya Sharma".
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
    // clearAll took the staff as well. Without this row each case would be refused for an unlisted
    // stylist, with 400, before the held time could matter.
    listStaff("Priya Sharma", "available");
    forgetCustomerBookings();
    held("ap-held", c.held);
    const auto answer = book(booking("ap-new"));
    EXPECT_EQ(answer.status, c.refused ? 409 : 200);
    if (c.refused) {
      EXPECT_EQ(answer.data, errorBody(taken));
    }
    // The store has to agree with the answer: a 409 that had stored the row anyway would be a
    // double booking.
    EXPECT_EQ(store_->get("appointments", "ap-new").has_value(), !c.refused);
  }

  // Two customers choosing the same time: the second is told.
  store_->clearAll();
  listStaff("Priya Sharma", "available");
  // Nothing is held by hand here. The first booking is stored as "pending", and that is enough to
  // hold the time against the second.
  ASSERT_EQ(book(booking("ap-a")).status, 200);
  EXPECT_EQ(book(booking("ap-b")).data, errorBody(taken));
}

TEST_F(CustomerBookingTest, TakesAtMostTenBookingsAMinute) {
  for (int i = 0; i < 10; ++i) {
    Json body = booking("ap-" + std::to_string(i));
    // Ten bookings at one date and time need ten stylists, or the second would already be refused
    // as taken.
    body["stylist"] = "Stylist " + std::to_string(i);
    ASSERT_EQ(book(body).status, 200) << i;
  }
  // Asks for Priya Sharma, whose time is free, so the refusal comes from the count alone. As it
  // stores nothing, the same time is still free for the staff booking below.
  const auto refused = book(booking("ap-10"));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.data, errorBody("Too many bookings at once. Please try again in a minute."));
  EXPECT_EQ(store_->all("appointments").size(), 10U);
  // Signed-in staff are not held by it.
  EXPECT_EQ(call("POST", "/api/data/appointments", booking("ap-11"), signIn("staff")).status, 200);

  // The limiter by itself, with the clock passed in as milliseconds, so a minute goes by without
  // waiting.
  BookingRate rate;
  // Ten places taken at 1,000 to 1,009.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(rate.take(1'000 + i));
  // The oldest is 58,999 ms old, so all ten still count. This refusal takes no place itself: if it
  // did, the call at 61,000 would find ten again and fail.
  EXPECT_FALSE(rate.take(59'999));
  // 61,000 - 1,000 is exactly 60,000, and at that age a booking no longer counts.
  EXPECT_TRUE(rate.take(61'000)) << "the first one is a minute old";
  // Those from 1,001 to 1,009 are at most 59,999 ms old; with the one just taken they make ten
  // again.
  EXPECT_FALSE(rate.take(61'000)) << "the other nine are not";
}

// The portal lists "Asha" (who holds 10:30 AM), a stylist on leave and one whose name was saved
// with blanks around it; an inactive stylist is not listed at all.
TEST_F(CustomerBookingTest, AGuestNamesAListedStylistOrAnyAndNothingElse) {
  listStaff("Asha", "available");
  listStaff("Neha Singh", "leave");
  listStaff(" Meera Iyer ", "busy");
  listStaff("Ravi Kumar", "inactive");
  // Status 409 means the name was recognised and her time is held, 400 that it matched nobody on
  // the list.
  struct Case {
    const char* why;
    std::string stylist;
    int status;
    std::string error;   // for a refusal
    std::string stored;  // for a stored booking
  };
  // Blanks at the ends are ignored, and otherwise the name must match exactly, with no folding of
  // case or of look-alike letters. The row keeps the salon's own spelling: "Meera Iyer" is stored
  // as " Meera Iyer ".
  const std::vector<Case> cases = {
      {"the listed name, whose time is held", "Asha", 409, kTaken, ""},
      {"trimmed like every text", "  Asha ", 409, kTaken, ""},
      {"lower case", "asha", 400, kUnlisted, ""},
      {"upper case", "ASHA", 400, kUnlisted, ""},
      {"a zero-width space", "Asha\u200B", 400, kUnlisted, ""},
      {"a zero-width joiner inside", "As\u200Dha", 400, kUnlisted, ""},
      {"a full-width letter", "\uFF21sha", 400, kUnlisted, ""},
      {"all full-width", "\uFF21\uFF53\uFF48\uFF41", 400, kUnlisted, ""},
      {"a soft hyphen", "As\u00ADha", 400, kUnlisted, ""},
      {"a Cyrillic look-alike", "\u0410sha", 400, kUnlisted, ""},
      {"a first name only", "Priya", 400, kUnlisted, ""},
      {"an inactive stylist", "Ravi Kumar", 400, kUnlisted, ""},
      {"somebody never listed", "Zoya", 400, kUnlisted, ""},
      {"\"any\" is no stylist's name", "any", 400, kUnlisted, ""},
      {"a stylist on leave is still listed", "Neha Singh", 200, "", "Neha Singh"},
      {"the name as the salon saved it", "Meera Iyer", 200, "", " Meera Iyer "},
      {"anyone", "Any", 200, "", "Any"},
      {"anyone again: Any holds no stylist's time", "Any", 200, "", "Any"},
  };
  // Asha is busy at the very time each case asks for. A look-alike name that got through would be
  // stored as a different stylist, and so book her twice.
  hold("ap-held", {{"stylist", "Asha"}, {"status", "confirmed"}});
  // Gives each case a new id, so the second "Any" is not refused for repeating the first one's.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Json body = booking("ap-" + std::to_string(n++));
    body["stylist"] = c.stylist;
    const auto answer = book(body);
    EXPECT_EQ(answer.status, c.status);
    const auto stored = store_->get("appointments", body["id"].get<std::string>());
    if (c.status == 200) {
      ASSERT_TRUE(stored.has_value());
      EXPECT_EQ(stored->data["stylist"], c.stored);
    } else {
      EXPECT_EQ(answer.data, errorBody(c.error));
      EXPECT_FALSE(stored.has_value());
    }
  }
}

// Only a booking that is stored counts toward the ten a minute: refusals of every kind, sent in
// between, leave the share for real customers.
TEST_F(CustomerBookingTest, OnlyStoredBookingsUseUpTheMinutesShare) {
  // Serves two steps: it holds the time of Stylist 0, and its id is the one sent again.
  hold("ap-held", {{"stylist", "Stylist 0"}, {"status", "pending"}});
  struct Step {
    const char* why;
    int times;
    std::function<void(Json&)> change;
    int status;
  };
  // Starts at 1 because Stylist 0 is held. The ten accepted bookings move it to 11, a stylist
  // still free, so the last step can only be refused by the count.
  int stylist = 1;
  // The order matters, as the steps share one store and one minute. Sixteen refusals come first,
  // more than the limit, so if any kind of them used up a place the ten free times could not all
  // be accepted.
  const std::vector<Step> steps = {
      {"a held time", 4, [](Json& b) { b["stylist"] = "Stylist 0"; }, 409},
      {"a stylist not listed", 4, [](Json& b) { b["stylist"] = "ASHA"; }, 400},
      {"a field missing", 3, [](Json& b) { b.erase("mobile"); }, 400},
      {"an id already stored", 3, [](Json& b) { b["id"] = "ap-held"; }, 409},
      {"an id that is no record id", 2, [](Json& b) { b["id"] = std::string(101, 'x'); }, 400},
      {"ten free times", 10,
       [&](Json& b) { b["stylist"] = "Stylist " + std::to_string(stylist++); }, 200},
      {"the eleventh in the minute", 2,
       [&](Json& b) { b["stylist"] = "Stylist " + std::to_string(stylist); }, 429},
  };
  int n = 0;
  for (const auto& step : steps) {
    for (int i = 0; i < step.times; ++i) {
      SCOPED_TRACE(std::string(step.why) + " #" + std::to_string(i + 1));
      Json body = booking("ap-" + std::to_string(n++));
      // Applied last, so a step can also replace the id or remove a field.
      step.change(body);
      EXPECT_EQ(book(body).status, step.status);
    }
  }
  EXPECT_EQ(store_->all("appointments").size(), 11U) << "the held one and ten more";
}

// The salon's own bookings meet the same check as a guest's: the wizard can reach a stylist's
// taken time by going back, and the core must not store it. A change of a stored appointment is
// never refused by the time it holds itself.
TEST_F(CustomerBookingTest, StaffCannotBookAStylistsHeldTimeEither) {
  const std::string staff = signIn("receptionist");
  const auto staffBook = [&](const Json& body) {
    return call("POST", "/api/data/appointments", body, staff);
  };
  // Both sides can differ from the usual booking, because some cases need the held row and the new
  // one to change together.
  struct Case {
    const char* why;
    Json held;    // changes to the stored booking at Priya Sharma, 2025-06-12, 10:30 AM
    Json wanted;  // changes to the staff booking of the same
    bool refused;
  };
  // Staff may name a stylist who is not on the list, yet the held time still counts for that name.
  // "Any" never clashes, and neither does a date that is not text, even when both rows carry the
  // same number.
  const Case cases[] = {
      {"confirmed", {{"status", "confirmed"}}, Json::object(), true},
      {"a guest's pending booking", {{"status", "pending"}}, Json::object(), true},
      {"a no-show", {{"status", "no-show"}}, Json::object(), true},
      {"cancelled", {{"status", "cancelled"}}, Json::object(), false},
      {"a stylist no longer listed", {{"stylist", "Old Name"}}, {{"stylist", "Old Name"}}, true},
      {"Any takes nobody", {{"stylist", "Any"}}, {{"stylist", "Any"}}, false},
      {"another time", Json::object(), {{"time", "11:00 AM"}}, false},
      {"a date that is no text", {{"date", 20250612}}, {{"date", 20250612}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Both rows go, since an accepted case left its ap-new behind and it would make the next one a
    // repeated id. The staff list stays.
    store_->remove("appointments", "ap-held");
    store_->remove("appointments", "ap-new");
    hold("ap-held", c.held);
    Json body = booking("ap-new");
    for (const auto& [key, value] : c.wanted.items()) body[key] = value;
    const auto answer = staffBook(body);
    EXPECT_EQ(answer.status, c.refused ? 409 : 200);
    if (c.refused) {
      EXPECT_EQ(answer.data, errorBody(kTaken));
    }
    EXPECT_EQ(store_->get("appointments", "ap-new").has_value(), !c.refused);
  }

  // The owner too; and after a cancellation the time is free again.
  store_->remove("appointments", "ap-new");
  // Replaces the row of the last case, whose numeric date holds no time, with one that takes 10:30
  // AM again.
  hold("ap-held", {{"status", "confirmed"}});
  EXPECT_EQ(call("POST", "/api/data/appointments", booking("ap-new"), signIn("owner")).status, 409);
  const std::string receptionist = signIn("receptionist");
  Json cancelled = booking("ap-held");
  cancelled["status"] = "cancelled";
  // Cancels through the route as the salon would; the same request that the owner was just refused
  // then succeeds.
  ASSERT_EQ(call("PUT", "/api/data/appointments", cancelled, receptionist).status, 200);
  ASSERT_EQ(call("POST", "/api/data/appointments", booking("ap-new"), receptionist).status, 200);

  // A booking sent again (its answer was lost) is told it exists, not that its time is taken.
  const auto again = call("POST", "/api/data/appointments", booking("ap-new"), receptionist);
  EXPECT_EQ(again.status, 409);
  // By now ap-new holds that time itself. The id therefore has to be checked before the time, or
  // the sender would believe somebody else had taken it.
  EXPECT_EQ(again.data, errorBody("A row with that id already exists."));
  // Changing its status or payment keeps its own time; so does a row of a time held twice
  // before this check existed.
  hold("ap-twice", {{"status", "confirmed"}});
  // Both rows hold Priya Sharma's 10:30 AM and neither is cancelled. A change that leaves the time
  // as it was must not be measured against the other row, or neither could ever be completed or
  // paid.
  for (const char* id : {"ap-new", "ap-twice"}) {
    Json changed = booking(id);
    changed["status"] = "completed";
    changed["paymentStatus"] = "paid";
    EXPECT_EQ(call("PUT", "/api/data/appointments", changed, receptionist).status, 200) << id;
    EXPECT_EQ(store_->get("appointments", id)->data["status"], "completed") << id;
  }
}

}  // namespace
}  // namespace velmora::bookings
