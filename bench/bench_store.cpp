// The record store on disk: put, get and all over tables of 10,000 and 100,000 records of about
// 500 bytes of data each. A durable put is an answered write outside any sequence (its own
// transaction, synced to disk); its median is reported as the counter median_ms.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"

namespace velmora::store {
namespace {

// A bill-like row: about 500 bytes of JSON text.
Json sampleData(int n) {
  return {{"customerName", "Customer " + std::to_string(n)},
          {"mobile", "98" + std::to_string(10'000'000 + n)},
          {"date", "2024-03-01"},
          {"time", "10:30 AM"},
          {"staffId", "st-1709280000" + std::to_string(n % 7)},
          {"items",
           {{{"serviceId", "svc-1"}, {"name", "Haircut and styling"}, {"price", 450}, {"qty", 1}},
            {{"serviceId", "svc-2"}, {"name", "Head massage"}, {"price", 300}, {"qty", 1}}}},
          {"subtotal", 750},
          {"discount", 37.5},
          {"tax", 128.25},
          {"total", 840.75},
          {"paymentMethod", "upi"},
          {"paymentStatus", "paid"},
          {"billNumber", "INV-2024-" + std::to_string(n)},
          {"whatsappSent", false},
          {"notes", "Regular customer; prefers the window seat and a quiet appointment."}};
}

StoredRecord sampleRecord(const std::string& id, int n) {
  const auto stamp = util::isoFromMs(1'709'280'000'000 + n);
  return {id, sampleData(n), stamp, stamp};
}

std::string idOf(int n) { return "bill-" + std::to_string(1'709'280'000'000 + n); }

// One database per table size, filled once in a single sequence and removed at exit.
class Databases {
 public:
  ~Databases() {
    stores_.clear();
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  SqliteStore& filled(int count) {
    auto& store = stores_[count];
    if (store) return *store;
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX");
      root_ = ::mkdtemp(pattern.data());
    }
    store = openSqliteStore(root_ / std::to_string(count));
    if (store->openError()) throw StoreError(*store->openError());
    setStore(store);
    withWriteLock([&] {
      for (int n = 0; n < count; ++n) store->put("bills", sampleRecord(idOf(n), n));
    });
    return *store;
  }

 private:
  std::filesystem::path root_;
  std::map<int, std::shared_ptr<SqliteStore>> stores_;
};

Databases& databases() {
  static Databases instance;
  return instance;
}

void BM_DurablePut(benchmark::State& state) {
  auto& store = databases().filled(static_cast<int>(state.range(0)));
  std::vector<double> millis;
  int n = 0;
  for (auto _ : state) {
    const auto record = sampleRecord(idOf(n % 1000), n);  // overwrites, so the table keeps its size
    const auto start = std::chrono::steady_clock::now();
    store.put("bills", record);
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    ++n;
  }
  const auto middle = millis.begin() + static_cast<std::ptrdiff_t>(millis.size() / 2);
  std::nth_element(millis.begin(), middle, millis.end());
  state.counters["median_ms"] = *middle;
}

void BM_Get(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto& store = databases().filled(count);
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.get("bills", idOf((n * 7919) % count)));
    ++n;
  }
}

// Times the call alone: freeing the answered records afterwards is the caller's cost.
void BM_All(benchmark::State& state) {
  auto& store = databases().filled(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto records = store.all("bills");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["records"] = static_cast<double>(records.size());
  }
}

BENCHMARK(BM_DurablePut)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Get)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_All)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::store
