/*
 * Gives booking tests a cloud service on the loopback address and a local setup to call it from.
 * StubCloud answers from CloudScript and notes what it was sent in CloudLog; a test changes the
 * first before a call and reads the second after it. Requests run on the server's threads, so both
 * are shared under one mutex, and replies can be held back to catch a call half way. BookingTest
 * points the client at the stub and takes the endpoint and the store away again when the test
 * ends.
 */
#pragma once

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/auth/session.hpp"
#include "core/net/cloud_client.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/memory_store.hpp"
#include "core/store/table_names.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"

#include "../net/loopback_server.hpp"

namespace velmora::bookings::testing {

inline constexpr const char* kToken = "tok-device-1";
inline constexpr const char* kPageUrl = "https://book.example/s/glow";

// What the stand-in answers; a test changes it before the call it is about.
struct CloudScript {
  int registerStatus = 200;
  std::string registerBody =
      std::string(R"({"token":")") + kToken + R"(","url":")" + kPageUrl + R"("})";
  int pageStatus = 200;
  std::string pageBody = std::string(R"({"url":")") + kPageUrl + R"("})";
  std::chrono::milliseconds pageDelay{0};
  int requestsStatus = 200;
  std::string requestsBody = R"({"requests":[]})";
  int listTogether = 1;  // list answers wait until this many list requests came in
  int ackStatus = 200;
  std::string ackBody = "{}";
};

// What the stand-in was sent.
struct CloudLog {
  int registrations = 0;
  std::vector<Json> registrationBodies;
  std::vector<Json> pages;
  int lists = 0;
  std::vector<Json> acks;
};

// The cloud service's booking endpoints on 127.0.0.1. The three booking requests need the
// registered token, as the real service's do.
class StubCloud {
 public:
  StubCloud() {
    auto& routes = server_.routes();
    routes.Post("/booking/devices", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++log_.registrations;
      log_.registrationBodies.push_back(Json::parse(req.body));
      answer(res, script_.registerStatus, script_.registerBody);
    });
    routes.Put("/booking/page", [this](const httplib::Request& req, httplib::Response& res) {
      // A refused request returns before anything is logged, so pages holds only those sent with
      // the right token. The list and ack handlers keep to the same order.
      if (!authorised(req, res)) return;
      std::chrono::milliseconds delay;
      {
        std::lock_guard lock(mutex_);
        log_.pages.push_back(Json::parse(req.body));
        // Copied out so that the wait below runs without the mutex; otherwise log, script and the
        // other endpoints would stand still until the reply.
        delay = script_.pageDelay;
      }
      // Set after the page is logged, so a test that sees pageArrived can already find the page in
      // the log.
      pageArrived_ = true;
      const auto until = std::chrono::steady_clock::now() + delay;
      while (!released_ && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Status and body are read only now, so a test can change the answer while the reply is
      // held.
      std::lock_guard lock(mutex_);
      answer(res, script_.pageStatus, script_.pageBody);
    });
    routes.Get("/booking/requests", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req, res)) return;
      std::unique_lock lock(mutex_);
      ++log_.lists;
      listed_.notify_all();
      // Waiting gives up the mutex, which lets other list requests in. With listTogether at 2, the
      // first waits until the second raises lists to 2; after 5 seconds it answers anyway. The
      // count does not go down, so later lists pass straight through.
      listed_.wait_for(lock, std::chrono::seconds(5),
                       [this] { return log_.lists >= script_.listTogether; });
      answer(res, script_.requestsStatus, script_.requestsBody);
    });
    routes.Post("/booking/requests/ack",
                [this](const httplib::Request& req, httplib::Response& res) {
                  if (!authorised(req, res)) return;
                  std::lock_guard lock(mutex_);
                  log_.acks.push_back(Json::parse(req.body));
                  answer(res, script_.ackStatus, script_.ackBody);
                });
    server_.start();
  }
  // Ends a held page reply early. The members are destroyed after this, so stopping the server
  // need not sit out the rest of pageDelay.
  ~StubCloud() { released_ = true; }
  StubCloud(const StubCloud&) = delete;
  StubCloud& operator=(const StubCloud&) = delete;

  [[nodiscard]] std::string url() const { return server_.url(); }
  // The change runs with the mutex held, so it must not call script or log on the same stub.
  template <class F>
  void script(F&& change) {
    std::lock_guard lock(mutex_);
    change(script_);
  }
  CloudLog log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  [[nodiscard]] bool pageArrived() const { return pageArrived_; }
  // Lasts for the life of the stub: pages sent later are answered without delay as well.
  void release() { released_ = true; }

 private:
  static void answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
  }
  static bool authorised(const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") == std::string("Bearer ") + kToken) return true;
    answer(res, 401, R"({"error":"Session expired.","code":"unauthorized"})");
    return false;
  }

  std::mutex mutex_;
  std::condition_variable listed_;
  CloudScript script_;
  CloudLog log_;
  std::atomic<bool> pageArrived_{false};
  std::atomic<bool> released_{false};
  net::testing::LoopbackServer server_;  // last: stops before the state it reads goes
};

inline store::StoredRecord row(std::string id, Json data,
                               const std::string& createdAt = "2025-01-01T00:00:00.000Z") {
  return {std::move(id), std::move(data), createdAt, createdAt};
}

// A memory store, a data folder for the device key, a fixed clock and the stand-in cloud.
class BookingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / "velmora-booking-XXXXXX").string();
    // mkdtemp replaces the Xs in the string itself, so pattern holds the real path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    store::setDataFolder(folder_);
    store_ = std::make_shared<store::MemoryStore>();
    store::setStore(store_);
    endpoint_ = std::make_unique<net::ScopedCloudEndpoint>(cloud_.url(), "",
                                                           std::chrono::milliseconds(1'500));
  }
  void TearDown() override {
    endpoint_.reset();
    store::setStore(nullptr);
    std::error_code ignored;
    // Passing an error code keeps a failed clean-up from throwing and so from failing the test.
    std::filesystem::remove_all(folder_, ignored);
  }

  void nameSalon(const Json& salonName) {
    store_->put("settings", row("singleton", Json{{"salonName", salonName}}));
  }
  // Takes the whole body, an object with a "requests" list, and not just the list.
  void listRequests(const Json& requests) {
    cloud_.script([&](CloudScript& s) { s.requestsBody = util::toJson(requests); });
  }
  // Answers a null value when no sync record is stored.
  Json syncState() {
    const auto record = store_->get(store::META_TABLE, "booking-sync");
    return record ? record->data : Json();
  }
  // The session is tied to the row id and not to userId: for the role owner these are user-owner
  // and owner1.
  std::string signIn(const std::string& role) {
    const std::string rowId = "user-" + role;
    store_->put(
        "users",
        row(rowId,
            Json{{"userId", role + "1"}, {"name", "A " + role}, {"role", role}, {"active", true}}));
    return auth::startSession(rowId, false).token;
  }

  // 2025-06-10T23:59:00Z, a minute before the UTC day ends; each reading 1 ms on.
  util::ScopedFakeClock clock_{1'749'599'940'000, 1};
  StubCloud cloud_;
  std::filesystem::path folder_;
  std::shared_ptr<store::MemoryStore> store_;
  std::unique_ptr<net::ScopedCloudEndpoint> endpoint_;
};

}  // namespace velmora::bookings::testing
