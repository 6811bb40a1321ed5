// Backup and restore of a store with 50,000 records (about 25 MB of JSON) on the SQLite store.
// Each full operation runs PBKDF2 once; BM_Pbkdf2 measures that fixed cost on its own.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/restore.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/random.hpp"

namespace {

using velmora::Json;
namespace backup = velmora::backup;
namespace store = velmora::store;

constexpr int kRecords = 50'000;
const std::string kPassword = "bench password";

struct Fixture {
  std::filesystem::path folder;
  backup::BackupFile file;

  Fixture() {
    folder = std::filesystem::temp_directory_path() /
             ("velmora-bench-backup-" + velmora::util::randomId("run"));
    store::setStore(store::openSqliteStore(folder));
    const std::string note(280, 'n');
    store::withWriteLock([&] {
      auto s = store::getStore();
      s->put("users", {"user-1",
                       {{"userId", "owner"}, {"role", "owner"}},
                       "2025-01-01T00:00:00.000Z",
                       "2025-01-01T00:00:00.000Z"});
      const char* tables[] = {"bills", "appointments", "customers", "whatsapp_log"};
      for (int i = 0; i < kRecords; ++i) {
        const std::string id = "rec-" + std::to_string(i);
        Json data = {{"customerName", "Customer " + std::to_string(i)},
                     {"phone", "98765" + std::to_string(10000 + i % 90000)},
                     {"total", 1234.5 + i},
                     {"status", "paid"},
                     {"items", Json::array({{{"name", "Cut"}, {"price", 300}}})},
                     {"note", note}};
        s->put(tables[i % 4],
               {id, std::move(data), "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"});
      }
    });
    file = backup::buildBackupFile(kPassword);
  }
  ~Fixture() {
    store::setStore(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Pbkdf2(benchmark::State& state) {
  const auto salt = velmora::util::randomBytes(backup::BACKUP_SALT_BYTES);
  for (auto _ : state) benchmark::DoNotOptimize(backup::deriveBackupKey(kPassword, salt));
}
BENCHMARK(BM_Pbkdf2)->Unit(benchmark::kMillisecond);

void BM_BuildBackupFile(benchmark::State& state) {
  fixture();
  for (auto _ : state) benchmark::DoNotOptimize(backup::buildBackupFile(kPassword));
  state.counters["MB"] = static_cast<double>(fixture().file.bytes.size()) / 1e6;
}
BENCHMARK(BM_BuildBackupFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecryptBackup(benchmark::State& state) {
  const auto& bytes = fixture().file.bytes;
  for (auto _ : state) benchmark::DoNotOptimize(backup::decryptBackup(bytes, kPassword));
}
BENCHMARK(BM_DecryptBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreBackup(benchmark::State& state) {
  const auto& doc = fixture().file.doc;
  for (auto _ : state) benchmark::DoNotOptimize(backup::restoreBackup(doc));
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
