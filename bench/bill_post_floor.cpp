// A bill POST over loopback HTTP against its floor, at 59,000 stored bills (five years of a busy
// salon). The bill goes to the real loopback server (its HTTP layer, the router, the bill hooks,
// the store). The floor is what no bill POST can beat: a raw durable commit of the same text
// (BEGIN IMMEDIATE; INSERT; COMMIT on a WAL database with synchronous=FULL) plus one loopback
// HTTP round trip of the same body to a bare server. The bill also goes once more to the core's
// entry point directly, followed by the bare round trip, which leaves out the costs of the
// server's own HTTP layer. Prints the medians and their ratios; measured, never asserted.
//
//   bill_post_floor [BILLS] [ROUNDS]     (59000, 200)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <sqlite3.h>

#include "bench/sample_records.hpp"
#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "embed/interface_files.hpp"
#include "server/loopback_server.hpp"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

Json billData(int n) { return bench::sampleBill(n); }

// Keeps the answer text from being optimised away.
void benchmark(const std::string& text) {
  static volatile std::size_t sink = 0;
  sink = sink + text.size();
}

double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <class F>
double millisOf(F&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The floor's database: one table, the same durability as the record store.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    check(sqlite3_open(file.c_str(), &db_), db_, "open");
    check(sqlite3_exec(db_,
                       "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                       "CREATE TABLE rows (id TEXT PRIMARY KEY, data TEXT NOT NULL)",
                       nullptr, nullptr, nullptr),
          db_, "schema");
    check(sqlite3_prepare_v2(db_, "INSERT INTO rows (id, data) VALUES (?1, ?2)", -1, &insert_,
                             nullptr),
          db_, "prepare");
  }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;
  ~RawDatabase() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  void commit(const std::string& id, const std::string& data) {
    check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db_, "begin");
    sqlite3_bind_text(insert_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
    check(sqlite3_step(insert_), db_, "insert");
    sqlite3_reset(insert_);
    check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_, "commit");
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const int bills = argc > 1 ? std::atoi(argv[1]) : 59'000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  std::string pattern = std::filesystem::temp_directory_path() / "velmora-floor-XXXXXX";
  const std::filesystem::path root = ::mkdtemp(pattern.data());

  auto store = store::openSqliteStore(root / "data");
  if (store->openError()) {
    std::fprintf(stderr, "%s\n", store->openError()->c_str());
    return 1;
  }
  store::setStore(store);
  auth::openSessionTable(root / "data");
  store::withWriteLock([&] {
    bench::putOwner(*store);
    const auto stamp = util::isoFromMs(1'740'000'000'000);
    // A salon's settings carry its logo, a picture of a few hundred kB.
    store->put("settings", {"singleton",
                            {{"shopName", "Lunessa"},
                             {"invoicePrefix", "VL"},
                             {"logoUrl", "data:image/png;base64," + std::string(400'000, 'Q')}},
                            stamp,
                            stamp});
    for (int n = 0; n < bills; ++n) {
      const auto at = util::isoFromMs(1'740'000'000'000 + n);
      store->put("bills", {"bill-" + std::to_string(n), billData(n), at, at});
    }
  });
  const std::string token = auth::startSession("user-owner", false).token;

  server::LoopbackServer loopback(embed::interfaceFiles(), {"127.0.0.1", 0, false});
  const int port = loopback.bind();
  std::thread serving([&] { loopback.run(); });

  // The floor's round trip: a bare server answering a small JSON object.
  httplib::Server bare;
  bare.set_tcp_nodelay(true);
  bare.Post("/echo", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok":true})", "application/json");
  });
  const int barePort = bare.bind_to_any_port("127.0.0.1");
  std::thread bareServing([&] { bare.listen_after_bind(); });
  RawDatabase raw(root / "floor.db");

  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);  // as browsers do
  const httplib::Headers headers = {{"X-Velmora-Api", "1"}, {"Authorization", "Bearer " + token}};
  httplib::Client bareClient("127.0.0.1", barePort);
  bareClient.set_keep_alive(true);
  bareClient.set_tcp_nodelay(true);

  std::vector<double> posts;
  std::vector<double> corePosts;
  std::vector<double> floors;
  for (int i = 0; i < rounds; ++i) {
    Json bill = billData(i);
    bill["id"] = "bill-new-" + std::to_string(i);
    const std::string body = util::toJson(bill);
    posts.push_back(millisOf([&] {
      const auto answer = client.Post("/api/data/bills", headers, body, "application/json");
      if (!answer || answer->status != 200) {
        std::fprintf(stderr, "the bill POST failed\n");
        std::exit(1);
      }
    }));
    // The same bill through the core's entry point, plus the bare round trip in place of the
    // loopback server's own HTTP layer.
    Json second = billData(i);
    second["id"] = "bill-core-" + std::to_string(i);
    const std::string secondBody = util::toJson(second);
    corePosts.push_back(millisOf([&] {
      const auto answer =
          backend::handleLocalRequest({"POST", "/api/data/bills", secondBody, token});
      if (answer.status != 200) {
        std::fprintf(stderr, "the bill POST failed\n");
        std::exit(1);
      }
      benchmark(api::answerBody(answer));
      const auto echoed = bareClient.Post("/echo", secondBody, "application/json");
      if (!echoed || echoed->status != 200) std::exit(1);
    }));
    floors.push_back(millisOf([&] {
      raw.commit("bill-new-" + std::to_string(i), body);
      const auto answer = bareClient.Post("/echo", body, "application/json");
      if (!answer || answer->status != 200) {
        std::fprintf(stderr, "the floor's round trip failed\n");
        std::exit(1);
      }
    }));
  }

  const double post = median(posts);
  const double corePost = median(corePosts);
  const double floor = median(floors);
  std::printf("%d stored bills, %d rounds\n", bills, rounds);
  std::printf("bill POST to velmora-server's HTTP layer:   median %.3f ms (%.2fx the floor)\n",
              post, post / floor);
  std::printf("bill POST to the core + bare round trip:    median %.3f ms (%.2fx the floor)\n",
              corePost, corePost / floor);
  std::printf("floor (durable commit + bare round trip):   median %.3f ms\n", floor);

  bare.stop();
  bareServing.join();
  loopback.stop();
  serving.join();
  auth::closeSessionTable();
  store::setStore(nullptr);
  store.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
