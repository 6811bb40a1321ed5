/*
 * Drives publishing, pulling and background runs against a scripted cloud and checks both what was
 * sent and what was kept. Two records in "_meta" carry the state: the credentials hold this
 * device's sealed token and page address, and the sync record holds the switch and the times of
 * the last publication and pull. Publishing registers the device when credentials are missing, so
 * some tests call obtainBookingCredentials beforehand. A pull imports, acknowledges and then
 * records its time, and that order decides what a failure leaves behind.
 */
#include "core/bookings/booking_sync.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/backup/backup_format.hpp"
#include "core/bookings/booking_cloud.hpp"
#include "core/bookings/booking_credentials.hpp"
#include "core/bookings/booking_page.hpp"
#include "core/bookings/booking_sync_state.hpp"
#include "core/store/write_lock.hpp"

#include "booking_fixture.hpp"

namespace velmora::bookings {
namespace {

using testing::CloudScript;
using testing::kPageUrl;
using testing::kToken;
using testing::row;

class BookingSyncTest : public testing::BookingTest {};

// Each write takes a while, so overlapping writers really overlap.
class SlowStore final : public store::MemoryStore {
 public:
  // The pause sits before the real write, in the gap where another pull could find the booking
  // still absent.
  void put(std::string_view table, const store::StoredRecord& record) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MemoryStore::put(table, record);
  }
};

// The sentence an operation failed with, or nothing when it succeeded.
template <class F>
std::optional<std::string> failureOf(F&& operation) {
  try {
    operation();
  } catch (const net::CloudApiError& error) {
    return error.what();
  } catch (const BookingSyncError& error) {
    return error.what();
  }
  return std::nullopt;
}

TEST_F(BookingSyncTest, PublishingRegistersOnceSealsTheTokenAndRecordsTheState) {
  nameSalon("Glow Studio");
  // An earlier pull has left a record, so publishing must add to it and keep its creation time and
  // lastPulledAt.
  store_->put("_meta", row("booking-sync", Json{{"lastPulledAt", "2025-06-01T00:00:00.000Z"}},
                           "2025-06-01T00:00:00.000Z"));
  EXPECT_FALSE(getBookingSyncStatus().url);

  // The first call registers and then publishes with the switch off. The second finds the
  // credentials, so one registration serves two pages, and its switch defaults to on.
  EXPECT_EQ(publishBookingPage(false), kPageUrl);
  EXPECT_EQ(publishBookingPage(), kPageUrl);

  const auto log = cloud_.log();
  EXPECT_EQ(log.registrations, 1);
  EXPECT_EQ(log.registrationBodies.at(0), Json({{"salonName", "Glow Studio"}}));
  ASSERT_EQ(log.pages.size(), 2U);
  EXPECT_EQ(log.pages[0]["enabled"], false);
  EXPECT_EQ(log.pages[1]["enabled"], true);
  EXPECT_EQ(log.pages[1]["page"], buildBookingPage());

  const auto credentials = store_->get("_meta", BOOKING_CREDENTIALS_ID);
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->data["sealed"], 1);
  EXPECT_EQ(util::toJson(credentials->data).find(kToken), std::string::npos);
  EXPECT_TRUE(backup::isDeviceLocalMetaId(BOOKING_CREDENTIALS_ID));

  const auto state = store_->get("_meta", BOOKING_SYNC_ID);
  EXPECT_EQ(state->createdAt, "2025-06-01T00:00:00.000Z");
  EXPECT_EQ(state->data.begin().key(), "lastPulledAt");  // kept, in its place
  EXPECT_EQ(state->data["lastPulledAt"], "2025-06-01T00:00:00.000Z");
  EXPECT_EQ(state->data["enabled"], true);
  EXPECT_EQ(state->data["url"], kPageUrl);
  // Sixteen characters reach to the minute, so the seconds that pass during the test do not
  // matter.
  EXPECT_EQ(state->data["publishedAt"].get<std::string>().substr(0, 16), "2025-06-10T23:59");
  EXPECT_EQ(state->updatedAt.substr(0, 16), "2025-06-10T23:59");
}

TEST_F(BookingSyncTest, TheStatusShowsOnlyThePageAddressTheCloudGaveThisDevice) {
  cloud_.script([](CloudScript& s) { s.pageStatus = 500; });
  EXPECT_TRUE(failureOf([] { publishBookingPage(); }));
  const Json before = statusJson(getBookingSyncStatus());
  // Registration worked and only the page failed, so the address is known while no publication is
  // recorded. enabled and turnedOff are both false because there is no record yet; turnedOff is
  // true in the loop below, where a record says enabled is false.
  EXPECT_EQ(before, Json::parse(R"({"enabled":false,"turnedOff":false,"publishedAt":null,)"
                                R"("lastPulledAt":null,"url":"https://book.example/s/glow"})"));

  // A restored state from elsewhere never changes the address shown, https or not.
  for (const char* restored : {"javascript:alert(1)", "https://evil.example/s/glow"}) {
    store_->put("_meta", row("booking-sync", Json{{"enabled", false}, {"url", restored}}));
    const auto status = getBookingSyncStatus();
    EXPECT_TRUE(status.turnedOff);
    EXPECT_EQ(status.url, kPageUrl) << restored;
  }

  // The page address a publication answers is kept on this device, with the registration.
  const std::string moved = "https://book.example/s/glow-studio";
  cloud_.script([&](CloudScript& s) {
    s.pageStatus = 200;
    s.pageBody = util::toJson(Json{{"url", moved}});
  });
  EXPECT_EQ(publishBookingPage(), moved);
  store_->put("_meta", row("booking-sync", Json{{"url", "https://evil.example/"}}));
  EXPECT_EQ(getBookingSyncStatus().url, moved);
  EXPECT_EQ(util::toJson(store_->get("_meta", BOOKING_CREDENTIALS_ID)->data).find(kToken),
            std::string::npos);
}

TEST_F(BookingSyncTest, FailedPublicationsLeaveTheStateAsItWas) {
  struct Case {
    const char* why;
    int registerStatus;
    std::string registerBody;
    int pageStatus;
    std::string pageBody;
    std::string sentence;
  };
  const std::string registered = CloudScript{}.registerBody;
  // A failed registration gives one fixed sentence and hides the cloud's own, such as "Down for
  // maintenance." A refused page passes the cloud's sentence on, or names the status when the body
  // is HTML. An answer with status 200 still fails without an https address.
  const Case cases[] = {
      {"registration refused", 503, R"({"error":"Down for maintenance."})", 200, "{}",
       std::string(NOT_REGISTERED)},
      {"registration without a token", 200, R"({"url":"https://book.example/s/glow"})", 200, "{}",
       std::string(NOT_REGISTERED)},
      {"registration with a plain http page", 200,
       R"({"token":"tok-device-1","url":"http://book.example/s/glow"})", 200, "{}",
       std::string(NOT_REGISTERED)},
      {"the cloud's own sentence", 200, registered, 422, R"({"error":"This salon is suspended."})",
       "This salon is suspended."},
      {"an HTML error page", 200, registered, 502, "<html>Bad gateway</html>",
       "Request failed (502)"},
      {"a session error is only a sentence", 200, registered, 401,
       R"({"error":"Session expired."})", "Session expired."},
      {"an answer without url", 200, registered, 200, "{}", std::string(UNEXPECTED_ANSWER)},
      {"a page address that is not https", 200, registered, 200,
       R"x({"url":"javascript:alert(1)"})x", std::string(UNEXPECTED_ANSWER)},
  };
  for (const auto& c : cases) {
    // Without this, a registration from an earlier case would be reused and the scripted
    // registration answer would go unasked.
    store_->remove("_meta", BOOKING_CREDENTIALS_ID);
    cloud_.script([&](CloudScript& s) {
      s.registerStatus = c.registerStatus;
      s.registerBody = c.registerBody;
      s.pageStatus = c.pageStatus;
      s.pageBody = c.pageBody;
    });
    EXPECT_EQ(failureOf([] { publishBookingPage(); }), c.sentence) << c.why;
    EXPECT_TRUE(syncState().is_null()) << c.why;
  }
}

TEST_F(BookingSyncTest, PullsImportAcknowledgeAndRecordAsTheListAllows) {
  const Json meena = {{"id", "r1"}, {"name", "Meena"}};
  const Json kavya = {{"id", "r2"}, {"name", "Kavya"}};
  const Json unusable = {{"id", "bad id"}, {"name", "Lost?"}};
  struct Case {
    const char* why;
    std::string listBody;
    int ackStatus;
    std::optional<int> added;   // none: the pull fails
    std::optional<Json> acked;  // the ids of the one acknowledgement, none: no acknowledgement
    bool pulledAtRecorded;
  };
  // The rows run in order on one store: the second needs r1 and r2 from the first, and the last
  // needs r3, which was stored before its acknowledgement failed. That failed pull records no
  // time, and the next one adds 0 but acknowledges r3 again, so the booking is neither lost nor
  // doubled.
  const Case cases[] = {
      {"two new ones and one unusable",
       util::toJson({{"requests", Json::array({meena, unusable, kavya})}}), 200, 2,
       Json::array({"r1", "r2"}), true},
      {"the same again: skipped, acknowledged again",
       util::toJson({{"requests", Json::array({meena, kavya})}}), 200, 0, Json::array({"r1", "r2"}),
       true},
      {"an empty list", R"({"requests":[]})", 200, 0, std::nullopt, true},
      {"only unusable ones", util::toJson({{"requests", Json::array({unusable})}}), 200, 0,
       std::nullopt, true},
      {"no requests list", R"({"items":[]})", 200, std::nullopt, std::nullopt, false},
      {"a list that is no list", R"({"requests":{"id":"r9"}})", 200, std::nullopt, std::nullopt,
       false},
      {"the acknowledgement fails", util::toJson({{"requests", Json::array({Json{{"id", "r3"}}})}}),
       500, std::nullopt, Json::array({"r3"}), false},
      {"the next pull acknowledges it",
       util::toJson({{"requests", Json::array({Json{{"id", "r3"}}})}}), 200, 0, Json::array({"r3"}),
       true},
  };
  for (const auto& c : cases) {
    // Each case starts without a sync record, so a recorded time can only come from its own pull.
    // The appointments stay.
    store_->remove("_meta", BOOKING_SYNC_ID);
    cloud_.script([&](CloudScript& s) {
      s.requestsBody = c.listBody;
      s.ackStatus = c.ackStatus;
    });
    const std::size_t acksBefore = cloud_.log().acks.size();
    std::optional<int> added;
    // When the pull throws, the assignment does not happen and added stays empty, which tells a
    // failure from a pull that added 0.
    const auto failure = failureOf([&] { added = pullBookingRequests(); });
    EXPECT_EQ(added, c.added) << c.why << " " << failure.value_or("");
    if (!c.added) {
      EXPECT_TRUE(failure) << c.why;
    }
    const auto acks = cloud_.log().acks;
    EXPECT_EQ(acks.size(), acksBefore + (c.acked ? 1 : 0)) << c.why;
    if (c.acked && acks.size() > acksBefore) {
      EXPECT_EQ(acks.back()["ids"], *c.acked) << c.why;
    }
    EXPECT_EQ(syncState().contains("lastPulledAt"), c.pulledAtRecorded) << c.why;
  }
  EXPECT_EQ(store_->all("appointments").size(), 3U);  // r1, r2 and r3, each once
  EXPECT_FALSE(store_->get("appointments", "online-bad id"));
}

TEST_F(BookingSyncTest, OverlappingPullsStoreEachBookingOnce) {
  // The fixture's pointer and the global store must be the same object, or the checks below would
  // look at a store the pulls did not write to.
  store_ = std::make_shared<SlowStore>();
  store::setStore(store_);
  Json requests = Json::array();
  for (int i = 0; i < 40; ++i) requests.push_back({{"id", "r" + std::to_string(i)}});
  listRequests({{"requests", requests}});
  cloud_.script([](CloudScript& s) { s.listTogether = 4; });  // all four lists answered at once
  // Registering up front lets the four threads meet in the import and not in a registration.
  obtainBookingCredentials();

  std::vector<std::future<int>> pulls;
  pulls.reserve(4);
  for (int i = 0; i < 4; ++i) pulls.push_back(std::async(std::launch::async, pullBookingRequests));
  int added = 0;
  for (auto& pull : pulls) added += pull.get();
  // The counts add up to 40 only if no booking is counted by two pulls. A pull that finds bookings
  // already present still acknowledges, hence 4 acknowledgements.
  EXPECT_EQ(added, 40);
  EXPECT_EQ(store_->all("appointments").size(), 40U);
  EXPECT_EQ(cloud_.log().acks.size(), 4U);
}

TEST_F(BookingSyncTest, AStalledCloudTimesOutWithoutHoldingTheWriteLock) {
  obtainBookingCredentials();
  // Registration is done, so the delay hits only the page. It has to be longer than the client's
  // own time limit, which ends the call in this test.
  cloud_.script([](CloudScript& s) { s.pageDelay = std::chrono::seconds(10); });
  auto publication =
      std::async(std::launch::async, [] { return failureOf([] { publishBookingPage(); }); });
  while (!cloud_.pageArrived()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // Other writers go on while the publication waits for its answer.
  store::withWriteLock([] { store::getStore()->put("expenses", row("exp-1", Json::object())); });
  // A wait of 0 only asks for the current state. The write above finished while the publication
  // was still open, so the publication was not holding the lock.
  EXPECT_FALSE(publication.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);

  // The result is taken before release(), so the time limit and not an answer ends the
  // publication.
  EXPECT_EQ(publication.get(), "No internet connection.");
  cloud_.release();
  EXPECT_TRUE(syncState().is_null());
}

TEST_F(BookingSyncTest, BackgroundRunsPublishAndPullOnlyForANamedSalonNotTurnedOff) {
  listRequests({{"requests", Json::array({Json{{"id", "r1"}}})}});
  struct Case {
    const char* why;
    Json salonName;  // null: no settings record
    std::optional<bool> lastEnabled;
    BookingRunOutcome outcome;
    int added;
  };
  // The row "on" adds 0 because r1 was stored by the row before it, yet it still sends a page and
  // asks for the list. The first four rows must do neither.
  const Case cases[] = {
      {"no settings record", nullptr, std::nullopt, BookingRunOutcome::noSalonName, 0},
      {"a name of blanks", " \t ", std::nullopt, BookingRunOutcome::noSalonName, 0},
      {"a name that is no text", 5, std::nullopt, BookingRunOutcome::noSalonName, 0},
      {"turned off", "Glow Studio", false, BookingRunOutcome::turnedOff, 0},
      {"never published", "Glow Studio", std::nullopt, BookingRunOutcome::done, 1},
      {"on", "Glow Studio", true, BookingRunOutcome::done, 0},
  };
  for (const auto& c : cases) {
    store_->remove("settings", "singleton");
    if (!c.salonName.is_null()) nameSalon(c.salonName);
    store_->remove("_meta", BOOKING_SYNC_ID);
    // Without a value no record is written. That is the state of a salon that has not published
    // yet, and it does not stop a run.
    if (c.lastEnabled) store_->put("_meta", row("booking-sync", Json{{"enabled", *c.lastEnabled}}));
    const auto before = cloud_.log();
    const auto result = runBookingSync();
    EXPECT_EQ(result.outcome, c.outcome) << c.why;
    EXPECT_EQ(result.added, c.added) << c.why;
    const auto after = cloud_.log();
    const bool ran = c.outcome == BookingRunOutcome::done;
    EXPECT_EQ(after.pages.size() - before.pages.size(), ran ? 1U : 0U) << c.why;
    EXPECT_EQ(after.lists - before.lists, ran ? 1 : 0) << c.why;
    if (ran) {
      EXPECT_EQ(after.pages.back()["enabled"], true) << c.why;
    }
  }

  // The salon is still named and switched on from the last row, so the run reaches the cloud. Its
  // error comes back as an outcome and is not thrown.
  cloud_.script([](CloudScript& s) { s.pageStatus = 500; });
  EXPECT_EQ(runBookingSync().outcome, BookingRunOutcome::failed);
}

TEST_F(BookingSyncTest, ARunWhileAnotherIsGoingReturnsAtOnce) {
  nameSalon("Glow Studio");
  obtainBookingCredentials();
  cloud_.script([](CloudScript& s) { s.pageDelay = std::chrono::seconds(10); });
  auto first = std::async(std::launch::async, runBookingSync);
  while (!cloud_.pageArrived()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The first run is known to be waiting for its page, so this one must find it busy. release()
  // has to come after this check and before get(), because it ends the delay before the time limit
  // can turn the first run into a failure.
  EXPECT_EQ(runBookingSync().outcome, BookingRunOutcome::alreadyRunning);
  cloud_.release();
  EXPECT_EQ(first.get().outcome, BookingRunOutcome::done);
  EXPECT_EQ(cloud_.log().pages.size(), 1U);
}

}  // namespace
}  // namespace velmora::bookings
