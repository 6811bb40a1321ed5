/*
 * Checks that a server stopped by SIGTERM under load keeps the writes it has confirmed. Several
 * threads post feedback and note the id of each row answered with 200, while the main thread waits
 * for enough answers, sends the signal, joins the writers and expects exit code 0. It then opens
 * the data folder's store directly and looks up the noted ids.
 */
#include <signal.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/sqlite_store.hpp"
#include "core/util/json.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/server_process.hpp"

namespace velmora::server::testing {
namespace {

// Customers' feedback needs no sign-in, so it makes a plain stream of writes (bookings without a
// session are held to a few a minute).
TEST(ServerShutdown, SigtermDuringWritesLosesNoAnsweredWrite) {
  TempFolder folder;
  std::mutex mutex;
  std::set<std::string> answered;
  std::atomic<int> answeredCount{0};
  {
    // The inner scope ends the server before the test opens the same folder itself.
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", folder.path().string()});
    ASSERT_GT(server.port(), 0) << server.errorOutput();
    const std::string head =
        "POST /api/data/feedback HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\nX-Velmora-Api: 1\r\n";

    constexpr int kWriters = 6;
    std::vector<std::thread> writers;
    writers.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        // Up to 6 * 2000 = 12000 requests, far more than the 60 answers awaited below, so that the
        // signal lands among writes.
        for (int i = 0; i < 2000; ++i) {
          const std::string body = R"({"customerName":"Guest )" + std::to_string(w) + "-" +
                                   std::to_string(i) + R"(","rating":5,"comment":"Lovely."})";
          std::string request = head;
          request.append("Content-Length: ")
              .append(std::to_string(body.size()))
              .append("\r\n\r\n")
              .append(body);
          RawResponse r;
          try {
            r = exchange(server.port(), request);
          } catch (const std::exception&) {
            return;  // no longer accepting
          }
          if (r.status == 0) return;  // closed unanswered while stopping
          // A failed ASSERT returns from this lambda only, which ends one writer and leaves the
          // others running.
          ASSERT_EQ(r.status, 200) << r.body;
          const auto answer = util::parseJson(r.body);
          ASSERT_TRUE(answer) << r.body;
          std::lock_guard lock(mutex);
          answered.insert((*answer)["row"]["id"].get<std::string>());
          ++answeredCount;
        }
      });
    }
    // Waits at most 2000 * 5 ms, about 10 seconds. The counter is atomic because this loop reads
    // it without the mutex.
    for (int i = 0; i < 2000 && answeredCount < 60; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The signal has to come before the joins, as the writers stop early only once the server
    // refuses or drops them.
    server.signal(SIGTERM);
    for (auto& t : writers) t.join();
    EXPECT_EQ(server.wait(), 0) << server.errorOutput();
  }
  ASSERT_GE(answeredCount, 60);

  auto store = store::openSqliteStore(folder.path());
  ASSERT_FALSE(store->openError().has_value());
  std::set<std::string> stored;
  for (const auto& record : store->all("feedback")) stored.insert(record.id);
  // Checked in one direction only: a row may be stored although its answer never reached the
  // writer.
  for (const auto& id : answered) EXPECT_TRUE(stored.contains(id)) << id << " was lost";
}

}  // namespace
}  // namespace velmora::server::testing
