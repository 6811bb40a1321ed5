// The calls a page makes, through the local API entry point on the SQLite store, at 1,000,
// 10,000, 59,000 and 100,000 stored rows: a bill POST, a GET of the bills, an unchanged re-read
// (with the ETag of the previous answer), the re-read of the changes after one new bill and a
// customer POST. BM_SqliteBillsJson is the yardstick: SQLite
// building the same list text with its own JSON functions. BM_HealthManyKeys sends a body of
// 160,000 members to the health route. Each call is timed with the writing of the answer text,
// as a transport would send it (taken out of the answer, not copied).
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/salon_stores.hpp"
#include "bench/sample_records.hpp"
#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/memory.hpp"

namespace velmora::backend {
namespace {

Json billData(int n) { return bench::sampleBill(n); }

Json customerData(int n) {
  return {{"name", "Customer " + std::to_string(n)},
          {"mobile", "98" + std::to_string(10'000'000 + n)},
          {"email", "customer" + std::to_string(n) + "@example.com"},
          {"notes", "Prefers the window seat."}};
}

// As the server and the desktop host do at start.
const bool kFreedMemoryKept = (util::keepFreedMemory(), true);

// One database per size with that many bills and customers, made once and removed at exit.
// The session table is left to the process's exit: it may already be gone.
class Salons {
 public:
  // Installs the salon of `rows` rows and answers an owner's token for it.
  std::string use(int rows) {
    stores_.use(rows, [rows](store::SqliteStore& records) {
      store::withWriteLock([&] {
        bench::putOwner(records);
        for (int n = 0; n < rows; ++n) {
          const auto at = util::isoFromMs(1'740'000'000'000 + n);
          records.put("bills", {"bill-" + std::to_string(n), billData(n), at, at});
          records.put("customers", {"cust-" + std::to_string(n), customerData(n), at, at});
        }
      });
    });
    auth::openSessionTable(stores_.folder(rows));
    return auth::startSession("user-owner", false).token;
  }

  std::filesystem::path file(int rows) { return stores_.folder(rows) / store::RECORD_DB_FILE; }

 private:
  bench::SalonStores stores_;
};

Salons& salons() {
  static Salons instance;
  return instance;
}

LocalRequest requestOf(const std::string& method, const std::string& path, const std::string& token,
                       std::optional<std::string> body = std::nullopt) {
  LocalRequest request;
  request.method = method;
  request.path = path;
  request.body = std::move(body);
  request.bearerToken = token;
  return request;
}

api::ApiResponse call(const std::string& method, const std::string& path, const std::string& token,
                      std::optional<std::string> body = std::nullopt) {
  return handleLocalRequest(requestOf(method, path, token, std::move(body)));
}

void BM_BillPost(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  static int next = 0;
  for (auto _ : state) {
    Json bill = billData(0);
    bill["id"] = "bill-new-" + std::to_string(next++);
    auto answer = call("POST", "/api/data/bills", token, util::toJson(bill));
    if (answer.status != 200) state.SkipWithError("bill POST refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

void BM_CustomerPost(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  static int next = 0;
  for (auto _ : state) {
    Json customer = customerData(0);
    customer["id"] = "cust-new-" + std::to_string(next++);
    auto answer = call("POST", "/api/data/customers", token, util::toJson(customer));
    if (answer.status != 200) state.SkipWithError("customer POST refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

void BM_BillsGet(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto answer = call("GET", "/api/data/bills", token);
    if (answer.status != 200) state.SkipWithError("bills GET refused");
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

void BM_UnchangedReread(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  const std::string etag = call("GET", "/api/data/bills", token).etag;
  for (auto _ : state) {
    auto request = requestOf("GET", "/api/data/bills", token);
    request.ifNoneMatch = etag;
    auto answer = handleLocalRequest(request);
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
  if (handleLocalRequest(requestOf("GET", "/api/data/bills", token)).etag != etag) {
    state.SkipWithError("the table changed");
  }
}

// What a page reads after one new bill: the changes since the version it holds (its ETag), as
// against BM_BillsGet, the whole table it read before.
void BM_ChangedSinceAfterOneBill(benchmark::State& state) {
  const std::string token = salons().use(static_cast<int>(state.range(0)));
  static int next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The version the page holds, as its last read (of the changes, at most one bill ago) left it.
    const std::string etag = "\"" + store::getStore()->tableVersion("bills") + "\"";
    Json bill = billData(0);
    bill["id"] = "bill-since-" + std::to_string(next++);
    if (call("POST", "/api/data/bills", token, util::toJson(bill)).status != 200) {
      state.SkipWithError("bill POST refused");
    }
    state.ResumeTiming();
    auto request =
        requestOf("GET", "/api/data/bills?changedSince=" + etag.substr(1, etag.size() - 2), token);
    request.ifNoneMatch = etag;
    auto answer = handleLocalRequest(request);
    const std::string body = api::answerBody(std::move(answer));
    if (!body.starts_with(R"({"changed":)")) state.SkipWithError("the whole table was answered");
    benchmark::DoNotOptimize(body);
  }
}

void BM_SqliteBillsJson(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  salons().use(rows);
  sqlite3* db = nullptr;
  sqlite3_open_v2(salons().file(rows).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT json_object('rows', json_group_array(json_patch(json_object('id', "
                     "id), data))) FROM (SELECT id, data FROM records WHERE table_name = 'bills' "
                     "ORDER BY createdAt, id)",
                     -1, &query, nullptr);
  for (auto _ : state) {
    if (sqlite3_step(query) != SQLITE_ROW) state.SkipWithError("query failed");
    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
    benchmark::DoNotOptimize(text);
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
}

void BM_HealthManyKeys(benchmark::State& state) {
  std::string body = "{";
  for (int n = 0; n < 160'000; ++n) {
    if (n > 0) body += ',';
    body += "\"key" + std::to_string(n) + "\":1";
  }
  body += '}';
  for (auto _ : state) {
    auto answer = call("POST", "/api/health", "", body);
    benchmark::DoNotOptimize(api::answerBody(std::move(answer)));
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(59'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BillPost)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_BillsGet)->Apply(sizes);
BENCHMARK(BM_UnchangedReread)->Apply(sizes);
BENCHMARK(BM_ChangedSinceAfterOneBill)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_CustomerPost)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_SqliteBillsJson)->Apply(sizes);
BENCHMARK(BM_HealthManyKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velmora::backend
