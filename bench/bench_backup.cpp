// Backup and restore of a store with 50,000 records (about 25 MB of JSON) on the SQLite store.
// Each full operation runs PBKDF2 once; BM_Pbkdf2 measures that fixed cost on its own. The
// runner and route benchmarks take the whole path the Backup tab and the restore panel take.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/backup_runner.hpp"
#include "core/backup/backup_settings.hpp"
#include "core/backup/restore.hpp"
#include "core/files/file_write_scope.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/json.hpp"
#include "core/util/random.hpp"

namespace {

using velmora::Json;
namespace backup = velmora::backup;
namespace store = velmora::store;

// Times the backup code at two levels: key derivation, building, decrypting and restoring are
// called directly, while the folder run and the API routes go through the layers above. All but
// the key derivation share one Fixture, which fills a store, builds a backup file from it and
// prepares the write scope, settings and session the upper layers need. Restores write into that
// same store, so later cases work on what earlier ones left.
constexpr int kRecords = 50'000;
const std::string kPassword = "bench password";

struct Fixture {
  std::filesystem::path folder;
  backup::BackupFile file;
  std::shared_ptr<velmora::files::FileWriteScope> scope;
  std::string token;

  // The order matters: the store is installed before rows are written, user-1 exists before a
  // session is started for it, and the target folder is created and granted before the settings
  // name it. The token is what post() later sends.
  Fixture() {
    folder = std::filesystem::temp_directory_path() /
             ("velmora-bench-backup-" + velmora::util::randomId("run"));
    store::setStore(store::openSqliteStore(folder));
    store::setDataFolder(folder);
    const std::string note(280, 'n');
    store::withWriteLock([&] {
      auto s = store::getStore();
      s->put("users", {"user-1",
                       {{"userId", "owner"}, {"role", "owner"}},
                       "2025-01-01T00:00:00.000Z",
                       "2025-01-01T00:00:00.000Z"});
      const char* tables[] = {"bills", "appointments", "customers", "whatsapp_log"};
      // Each table takes every fourth record, 12,500 apiece: record 5 goes to appointments, as 5 %
      // 4 is 1. A phone stays ten digits long, since the number added to the prefix lies between
      // 10,000 and 99,999.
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

    std::filesystem::create_directories(folder / "Backups");
    scope = std::make_shared<velmora::files::FileWriteScope>(folder / "granted_folders.json");
    scope->grantFolder(folder / "Backups");
    velmora::files::installFileWriteScope(scope);
    backup::BackupSettingsChange change;
    change.password = kPassword;
    change.folder = (folder / "Backups").string();
    backup::saveBackupSettings(change);
    token = velmora::auth::startSession("user-1", false).token;
  }
  // Uninstalls the scope and the store before deleting the folder they use. Errors go into
  // ignored, because an exception leaving a destructor would end the program.
  ~Fixture() {
    velmora::files::installFileWriteScope(nullptr);
    store::setStore(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// The first call builds everything and later ones return the same object, so cases call it ahead
// of their loop to keep the set-up out of the timing.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Pbkdf2(benchmark::State& state) {
  // The salt is drawn once, before the loop, so only the derivation is timed.
  const auto salt = velmora::util::randomBytes(backup::BACKUP_SALT_BYTES);
  for (auto _ : state) benchmark::DoNotOptimize(backup::deriveBackupKey(kPassword, salt));
}
BENCHMARK(BM_Pbkdf2)->Unit(benchmark::kMillisecond);

void BM_BuildBackupFile(benchmark::State& state) {
  fixture();
  for (auto _ : state) benchmark::DoNotOptimize(backup::makeBackupFile(kPassword));
  state.counters["MB"] = static_cast<double>(fixture().file.bytes.size()) / 1e6;
}
BENCHMARK(BM_BuildBackupFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecryptBackup(benchmark::State& state) {
  const auto& bytes = fixture().file.bytes;
  for (auto _ : state) benchmark::DoNotOptimize(backup::decryptBackup(bytes, kPassword));
}
BENCHMARK(BM_DecryptBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreBackup(benchmark::State& state) {
  // Starts from the document already in memory, so neither decryption nor parsing is counted. The
  // fixture has filled the store, so this is not a restore into an empty one.
  const auto& doc = fixture().file.doc;
  for (auto _ : state) benchmark::DoNotOptimize(backup::restoreBackup(doc));
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The automatic target "folder": collect, encrypt, write through the scope, record.
void BM_FolderBackupRun(benchmark::State& state) {
  fixture();
  for (auto _ : state) benchmark::DoNotOptimize(backup::runBackup(backup::BackupTarget::Folder));
}
BENCHMARK(BM_FolderBackupRun)->Unit(benchmark::kMillisecond)->Iterations(3);

velmora::api::ApiResponse post(const std::string& action, const Json& body) {
  return velmora::backend::handleLocalRequest(
      {"POST", "/api/backup/" + action, velmora::util::toJson(body), fixture().token});
}

// "Save backup file": the file answered as base64 JSON, as the page receives it.
void BM_RouteFileBackup(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    const auto answer = post("run", Json{{"target", "file"}});
    benchmark::DoNotOptimize(velmora::api::answerBody(answer));
  }
}
BENCHMARK(BM_RouteFileBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The restore panel: open the file's bytes with the password, then restore by handle.
void BM_RouteOpenAndRestore(benchmark::State& state) {
  // The request body is encoded once, outside the loop, and stays out of the timing. Each
  // iteration opens the file anew, and its restore is given the handle from that open's answer.
  const Json open{{"password", kPassword}, {"file", backup::bytesToBase64(fixture().file.bytes)}};
  const std::string body = velmora::util::toJson(open);
  for (auto _ : state) {
    const auto opened =
        velmora::backend::handleLocalRequest({"POST", "/api/backup/open", body, fixture().token});
    const auto restored = post("restore", Json{{"handle", opened.data["handle"]}});
    // Without this check a refusal could pass for a fast restore.
    if (restored.status != 200) state.SkipWithError("restore refused");
  }
}
BENCHMARK(BM_RouteOpenAndRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
