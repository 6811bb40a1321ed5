// The record file's check at start on five years of a busy salon: about 136,000 records in a
// database of about 66 MB. Measures the open with its quick check, the check alone and the open
// without it, with the file in the page cache (warm) and evicted from it first (cold, as after a
// reboot). The counter db_mb is the size of the database file.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "core/store/sqlite_store.hpp"
#include "core/store/store_start.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"

namespace velmora::store {
namespace {

constexpr int kRecords = 136'000;

// Bills and appointments make most of a salon's rows; customers and the activity log the rest.
StoredRecord sampleRecord(int n, std::string& table) {
  const auto stamp = util::isoFromMs(1'546'300'800'000 + static_cast<std::int64_t>(n) * 1'160'000);
  const std::string id = std::to_string(1'546'300'800'000 + n);
  Json data;
  switch (n % 20) {
    case 0:
      table = "customers";
      data = {{"name", "Customer " + std::to_string(n)},
              {"mobile", "98" + std::to_string(10'000'000 + n)},
              {"notes", "Prefers an afternoon slot."}};
      break;
    case 1:
    case 2:
    case 3:
      table = "_audit";
      data = {{"action", "update"},
              {"table", "bills"},
              {"recordId", "bill-" + id},
              {"userId", "user-owner"},
              {"summary", "Changed the payment status to paid."}};
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      table = "appointments";
      data = {{"customerName", "Customer " + std::to_string(n % 5000)},
              {"mobile", "98" + std::to_string(10'000'000 + n % 5000)},
              {"serviceId", "svc-" + std::to_string(n % 40)},
              {"staffId", "st-" + std::to_string(n % 7)},
              {"date", stamp.substr(0, 10)},
              {"time", "10:30 AM"},
              {"status", "completed"}};
      break;
    default:
      table = "bills";
      data = {
          {"customerName", "Customer " + std::to_string(n % 5000)},
          {"date", stamp.substr(0, 10)},
          {"items",
           {{{"serviceId", "svc-1"}, {"name", "Haircut and styling"}, {"price", 450}, {"qty", 1}}}},
          {"subtotal", 450},
          {"tax", 81},
          {"total", 531},
          {"paymentMethod", "upi"},
          {"paymentStatus", "paid"},
          {"billNumber", "VL-" + stamp.substr(0, 4) + "-" + std::to_string(10000 + n)}};
  }
  return {(table == "_audit" ? "audit-" : table.substr(0, 4) + "-") + id, std::move(data), stamp,
          stamp};
}

class FiveYears {
 public:
  FiveYears() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX");
    folder_ = ::mkdtemp(pattern.data());
    auto store = openSqliteStore(folder_);
    if (store->openError()) throw StoreError(*store->openError());
    setStore(store);
    withWriteLock([&] {
      std::string table;
      for (int n = 0; n < kRecords; ++n) {
        auto record = sampleRecord(n, table);
        store->put(table, record);
      }
    });
    setStore(nullptr);
  }
  FiveYears(const FiveYears&) = delete;
  FiveYears& operator=(const FiveYears&) = delete;
  ~FiveYears() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  [[nodiscard]] double megabytes() const {
    return static_cast<double>(std::filesystem::file_size(folder_ / RECORD_DB_FILE)) / 1e6;
  }
  // Drops the file's pages from the page cache, as a reboot would.
  void evict() const {
    const int fd = ::open((folder_ / RECORD_DB_FILE).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }

 private:
  std::filesystem::path folder_;
};

FiveYears& fiveYears() {
  static FiveYears instance;
  return instance;
}

void run(benchmark::State& state, bool cold, const std::function<void()>& work) {
  auto& data = fiveYears();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      data.evict();
      state.ResumeTiming();
    }
    work();
  }
  state.counters["db_mb"] = data.megabytes();
  state.counters["records"] = kRecords;
}

// What start-up runs: open, then the quick check.
void BM_OpenAtStart(benchmark::State& state) {
  run(state, state.range(0) == 1, [&] {
    auto started = openStoreAtStart(fiveYears().folder());
    if (started.fault) state.SkipWithError("the generated store reads as damaged");
    benchmark::DoNotOptimize(started.store);
  });
}

// The open alone, as before the check.
void BM_OpenWithoutCheck(benchmark::State& state) {
  run(state, state.range(0) == 1, [] {
    auto store = openSqliteStore(fiveYears().folder());
    benchmark::DoNotOptimize(store->openError());
  });
}

BENCHMARK(BM_OpenAtStart)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithoutCheck)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::store
