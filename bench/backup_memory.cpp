// Peak resident memory of the core while it makes, opens and restores a large backup file,
// beside the file's size. Each phase runs in a fresh process of its own (this program again), so
// that no phase inherits another's memory.
//
//   backup_memory [MiB of photos, default 300]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/backup/backup_file.hpp"
#include "core/backup/backup_open.hpp"
#include "core/backup/restore.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"

// Plays two roles. With a flag it carries out a phase itself: filling a store, making a backup,
// opening it or restoring it. Without one it is the driver, which starts this program again for
// each phase in that order, picks the figures out of the line a phase prints and reports them
// together. The phases share nothing but files under one temporary folder, so the filled store and
// then the backup file must exist before the later ones start. The line a phase prints and the
// pattern the driver scans it with have to match.
extern char** environ;

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "bench-password";
constexpr std::size_t kPhotoBytes = 3'500'000;  // under the gallery's row limit

// VmHWM of this process, in MiB.
double peakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

// The largest anonymous resident memory seen while it lives, sampled every few milliseconds:
// VmHWM also counts the database file's pages SQLite maps (up to its mmap_size), which the
// kernel can drop at any time.
class AnonymousPeak {
 public:
  // peak_ must stay declared above thread_: it is then ready before the first sample, and on
  // destruction the jthread stops and joins before peak_ goes. Only this thread writes peak_, so a
  // plain load and store are enough. A rise and fall between two samples can be missed.
  AnonymousPeak()
      : thread_([this](const std::stop_token& stop) {
          while (!stop.stop_requested()) {
            peak_ = std::max(peak_.load(), kib("RssAnon:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  // Takes one more reading, so growth since the last sample still counts.
  [[nodiscard]] double mib() const { return std::max(peak_.load(), kib("RssAnon:")) / 1024.0; }

 private:
  static double kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(field)) return std::stod(line.substr(field.size()));
    }
    return -1;
  }
  std::atomic<double> peak_{0};
  std::jthread thread_;
};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::shared_ptr<store::SqliteStore> useStore(const std::filesystem::path& folder) {
  store::setDataFolder(folder);
  auto sqlite = store::openSqliteStore(folder);
  store::setStore(sqlite);
  return sqlite;
}

// A salon with a large gallery and a few thousand ordinary rows.
int fill(const std::filesystem::path& folder, std::size_t photoMiB) {
  auto sqlite = useStore(folder);
  const std::string photo = "data:image/jpeg;base64," + std::string(kPhotoBytes, 'Q');
  // Adding one rounds up: a photo is 23 + 3,500,000 characters, so 300 MiB, or 314,572,800 bytes,
  // holds 89 whole ones and 90 are stored. Even 0 MiB stores one.
  const std::size_t photos = photoMiB * 1024 * 1024 / photo.size() + 1;
  store::withWriteLock([&] {
    sqlite->put("users", {"user-1", Json{{"role", "owner"}, {"name", "Asha"}}, "t", "t"});
    for (std::size_t i = 0; i < photos; ++i) {
      sqlite->put("gallery_images", {"img-" + std::to_string(i), Json{{"src", photo}}, "t", "t"});
    }
    for (int i = 0; i < 20'000; ++i) {
      sqlite->put("customers", {"cust-" + std::to_string(i),
                                Json{{"name", "Customer " + std::to_string(i)}}, "t", "t"});
    }
  });
  return 0;
}

// The store's backup file, copied to `file`.
int make(const std::filesystem::path& folder, const std::string& file) {
  // The sampler comes first, so opening the store is part of the anonymous peak. The time covers
  // making the backup but not the copy, which throws if the target already exists.
  const AnonymousPeak anonymous;
  useStore(folder);
  const auto start = Clock::now();
  const auto made = backup::makeBackupFile(kPassword);
  const double seconds = secondsSince(start);
  std::filesystem::copy_file(made.file->path(), file);
  std::printf("make %.1f %.2f %.1f\n", peakMiB(), seconds, anonymous.mib());
  return 0;
}

// A restore runs in the same process after the open, so its peaks include the open's while its
// time does not. opened must live until the restore has read its file. A restore that is not
// admitted prints 0 tables.
int open(const std::filesystem::path& folder, const std::string& file, bool restore) {
  const AnonymousPeak anonymous;
  useStore(folder);
  const auto start = Clock::now();
  const auto opened = backup::openBackupFile(file, kPassword);
  const double openSeconds = secondsSince(start);
  if (!restore) {
    std::printf("open %.1f %.2f %.1f\n", peakMiB(), openSeconds, anonymous.mib());
    return 0;
  }
  const auto restoring = Clock::now();
  const auto result =
      backup::restoreBackupFileIf(opened.file->path(), [](store::RecordStore&) { return true; });
  std::printf("restore %.1f %.2f %zu %.1f\n", peakMiB(), secondsSince(restoring),
              result ? result->counts.size() : 0, anonymous.mib());
  return 0;
}

// Runs this program again with the arguments and answers what it printed.
std::string phase(const char* self, std::vector<std::string> args) {
  const std::string out = std::filesystem::temp_directory_path() / "backup_memory.out";
  // The program's name goes in before any pointer is taken, because an insertion can move the
  // strings. argv only borrows from args and ends with a null pointer, as posix_spawn requires.
  args.insert(args.begin(), self);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // self is taken as a path, with no search through PATH. A failed start gives an empty text, from
  // which the driver's scan reads nothing, leaving its figures at 0.
  if (posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) != 0) return {};
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The output is complete only once the child has ended, so the wait comes before the read. The
  // output file's name is fixed, which works because phases run one at a time.
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(out);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--fill") return fill(args[1], std::stoul(args[2]));
  if (args.size() == 3 && args[0] == "--backup") return make(args[1], args[2]);
  // The store and its file at once, for the browser tests.
  if (args.size() == 4 && args[0] == "--make") {
    fill(args[1], std::stoul(args[2]));
    return make(args[1], args[3]);
  }
  if (args.size() == 3 && args[0] == "--open") return open(args[1], args[2], false);
  if (args.size() == 3 && args[0] == "--restore") return open(args[1], args[2], true);

  const std::string photoMiB = args.empty() ? "300" : args[0];
  const auto root = std::filesystem::temp_directory_path() / "velmora-backup-memory";
  // Leftovers of an interrupted run have to go first, or the copy in make() would fail on the
  // existing file.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "made");
  const std::string file = root / "salon.vlbackup";
  phase(argv[0], {"--fill", root / "made", photoMiB});
  const std::string made = phase(argv[0], {"--backup", root / "made", file});
  const double fileMiB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  std::filesystem::create_directories(root / "opened");
  std::filesystem::create_directories(root / "restored");
  const std::string opened = phase(argv[0], {"--open", root / "opened", file});
  const std::string restored = phase(argv[0], {"--restore", root / "restored", file});
  double makePeak = 0, makeSeconds = 0, makeAnon = 0, openPeak = 0, openSeconds = 0, openAnon = 0,
         restorePeak = 0, restoreSeconds = 0, restoreAnon = 0;
  std::size_t tables = 0;
  std::sscanf(made.c_str(), "make %lf %lf %lf", &makePeak, &makeSeconds, &makeAnon);
  std::sscanf(opened.c_str(), "open %lf %lf %lf", &openPeak, &openSeconds, &openAnon);
  std::sscanf(restored.c_str(), "restore %lf %lf %zu %lf", &restorePeak, &restoreSeconds, &tables,
              &restoreAnon);
  std::printf("backup file: %.1f MiB\n", fileMiB);
  std::printf(
      "(peak RSS counts the database pages SQLite maps, up to 256 MiB; anonymous does not)\n");
  std::printf("make:    peak RSS %.1f MiB, anonymous %.1f MiB, %.2f s\n", makePeak, makeAnon,
              makeSeconds);
  std::printf("open:    peak RSS %.1f MiB, anonymous %.1f MiB, %.2f s\n", openPeak, openAnon,
              openSeconds);
  std::printf(
      "restore: peak RSS %.1f MiB, anonymous %.1f MiB (open included), restore alone %.2f s, "
      "%zu tables\n",
      restorePeak, restoreAnon, restoreSeconds, tables);
  std::filesystem::remove_all(root);
  return 0;
}
