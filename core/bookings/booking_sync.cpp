/*
 * Exchanges the booking page and its requests with the cloud service. Publishing and pulling each
 * obtain credentials, call the network, check the shape of the answer and only then record the
 * result. runBookingSync chains the two and reports cloud failures as an outcome instead of an
 * exception. Its in-flight flag covers background runs only, so a direct publish or pull may
 * overlap one.
 */
#include "core/bookings/booking_sync.hpp"

#include <atomic>
#include <vector>

#include "core/bookings/booking_cloud.hpp"
#include "core/bookings/booking_credentials.hpp"
#include "core/bookings/booking_page.hpp"
#include "core/bookings/booking_requests.hpp"
#include "core/bookings/booking_sync_state.hpp"
#include "core/net/cloud_client.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::bookings {
namespace {

std::atomic_flag runInFlight = ATOMIC_FLAG_INIT;

// Holds the flag for as long as the object lives, so every return and exception in a run releases
// it. test_and_set gives the earlier value: false means this object took the flag, and only then
// may the destructor clear it, or a second run would release the first one's claim.
class RunClaim {
 public:
  RunClaim() : claimed_(!runInFlight.test_and_set()) {}
  ~RunClaim() {
    if (claimed_) runInFlight.clear();
  }
  RunClaim(const RunClaim&) = delete;
  RunClaim& operator=(const RunClaim&) = delete;
  [[nodiscard]] bool claimed() const { return claimed_; }

 private:
  bool claimed_;
};

// A name made of blanks counts as none, so a background run doesn't publish a nameless salon.
bool hasSalonName() {
  const auto settings = store::getStore()->get(SETTINGS_TABLE, SINGLETON_ID);
  if (!settings || !settings->data.is_object()) return false;
  const auto name = settings->data.find("salonName");
  return name != settings->data.end() && name->is_string() &&
         !util::webTrim(name->get_ref<const std::string&>()).empty();
}

}  // namespace

std::string publishBookingPage(bool enabled) {
  const BookingCredentials credentials = obtainBookingCredentials();
  Json body = {{"enabled", enabled}, {"page", buildBookingPage()}};
  const auto answer = net::cloudRequest(
      PAGE_PATH, {.method = "PUT", .body = std::move(body), .token = credentials.token});
  const Json* url = nullptr;
  if (answer && answer->is_object()) {
    const auto found = answer->find("url");
    if (found != answer->end() && found->is_string()) url = &*found;
  }
  // Checked before the write sequence, so an unusable answer leaves the stored state untouched.
  if (url == nullptr || !isHttpsAddress(url->get_ref<const std::string&>())) {
    throw BookingSyncError(UNEXPECTED_ANSWER);
  }
  std::string address = url->get<std::string>();
  store::withWriteLock([&] {
    auto& records = *store::getStore();
    mergeBookingSyncState(
        records, Json{{"enabled", enabled}, {"publishedAt", util::nowIso()}, {"url", address}});
    rememberBookingPageAddress(records, address);
  });
  return address;
}

int pullBookingRequests() {
  const BookingCredentials credentials = obtainBookingCredentials();
  const auto answer = net::cloudRequest(
      REQUESTS_PATH, {.method = "GET", .body = std::nullopt, .token = credentials.token});
  const Json* listed = nullptr;
  if (answer && answer->is_object()) {
    const auto found = answer->find("requests");
    if (found != answer->end() && found->is_array()) listed = &*found;
  }
  if (listed == nullptr) throw BookingSyncError(UNEXPECTED_ANSWER);

  int added = 0;
  if (!listed->empty()) {
    std::vector<BookingRequest> requests;
    Json ids = Json::array();
    for (const Json& entry : *listed) {
      if (auto request = readBookingRequest(entry)) {
        // The id is copied before the next line moves the request away. Requests stored by an
        // earlier pull are listed too, which repeats an acknowledgement that failed.
        ids.push_back(request->cloudId);
        requests.push_back(std::move(*request));
      }
    }
    // Stored before they are acknowledged: a failure in between leaves the requests listed at the
    // cloud, to be met again by the next pull.
    added = importBookingRequests(requests);
    if (!ids.empty()) {
      net::cloudRequest(
          ACK_PATH,
          {.method = "POST", .body = Json{{"ids", std::move(ids)}}, .token = credentials.token});
    }
  }
  store::withWriteLock([&] {
    mergeBookingSyncState(*store::getStore(), Json{{"lastPulledAt", util::nowIso()}});
  });
  return added;
}

BookingRunResult runBookingSync() {
  const RunClaim claim;
  if (!claim.claimed()) return {BookingRunOutcome::alreadyRunning, 0};
  // True only for a stored false, so a salon that has never published gets its page from the first
  // run.
  if (getBookingSyncStatus().turnedOff) return {BookingRunOutcome::turnedOff, 0};
  if (!hasSalonName()) return {BookingRunOutcome::noSalonName, 0};
  try {
    // If this throws a cloud error, the pull is skipped as well.
    publishBookingPage(true);
    return {BookingRunOutcome::done, pullBookingRequests()};
  } catch (const net::CloudApiError&) {
  } catch (const BookingSyncError&) {
  }
  return {BookingRunOutcome::failed, 0};
}

}  // namespace velmora::bookings
