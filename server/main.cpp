// velmora-server --listen 127.0.0.1:PORT --data-dir DIR
//
// Serves the interface and its local API to a browser on this computer. The first line on
// standard output, "Listening on http://ADDRESS:PORT", appears once it accepts connections.
// SIGINT and SIGTERM end it cleanly: requests in progress are answered and the database closed.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "core/auth/password.hpp"
#include "core/auth/session.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/drive_sign_in.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/folder_lock.hpp"
#include "core/store/record_store.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/store_start.hpp"
#include "core/util/memory.hpp"
#include "embed/interface_files.hpp"
#include "server/listen_address.hpp"
#include "server/loopback_server.hpp"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

constexpr int kUsageError = 2;
constexpr int kStartFailure = 1;

struct Arguments {
  server::ListenAddress listen;
  fs::path dataDir;
};

constexpr std::string_view kUsage =
    "usage: velmora-server --listen 127.0.0.1:PORT --data-dir DIR\n"
    "  --listen    a loopback address (127.0.0.0/8 or [::1]) and port; port 0 picks a free one\n"
    "  --data-dir  the folder of the salon's database\n";

int usageError(std::string_view message) {
  std::cerr << "velmora-server: " << message << '\n' << kUsage;
  return kUsageError;
}

// The arguments, or the exit code to end with.
std::variant<Arguments, int> parseArguments(int argc, char** argv) {
  std::optional<server::ListenAddress> listen;
  std::optional<fs::path> dataDir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if ((arg != "--listen" && arg != "--data-dir") || i + 1 >= argc) {
      return usageError(arg == "--listen" || arg == "--data-dir"
                            ? std::string(arg) + " needs a value."
                            : "unknown argument " + std::string(arg) + ".");
    }
    const std::string_view value = argv[++i];
    if (arg == "--data-dir") {
      if (value.empty()) return usageError("--data-dir needs a folder.");
      dataDir = fs::path(value);
      continue;
    }
    auto parsed = server::parseListenAddress(value);
    if (auto* refusal = std::get_if<std::string>(&parsed)) return usageError(*refusal);
    listen = std::get<server::ListenAddress>(std::move(parsed));
  }
  if (!listen) return usageError("--listen is missing.");
  if (!dataDir) return usageError("--data-dir is missing.");
  return Arguments{*listen, *dataDir};
}

// Blocked in every thread, so only the watcher's sigwait ever receives them.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Ends run() on SIGINT or SIGTERM; finish() releases the watcher when run() ended otherwise.
class StopWatcher {
 public:
  explicit StopWatcher(server::LoopbackServer& server)
      : thread_([this, &server] {
          const sigset_t set = stopSignals();
          int signal = 0;
          sigwait(&set, &signal);
          if (!finished_) server.stop();
        }) {}
  StopWatcher(const StopWatcher&) = delete;
  StopWatcher& operator=(const StopWatcher&) = delete;
  ~StopWatcher() {
    finished_ = true;
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): only wakes its sigwait, never kills
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
  }

 private:
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// The folder holds the database and the device key: readable by its owner only when we make it.
void makeDataFolder(const fs::path& folder) {
  if (fs::exists(folder)) return;
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

int serve(const Arguments& args) {
  try {
    makeDataFolder(args.dataDir);
  } catch (const std::exception& e) {
    std::cerr << "velmora-server: cannot create the data folder " << args.dataDir << ": "
              << e.what() << '\n';
    return kStartFailure;
  }
  const fs::path folder = fs::absolute(args.dataDir);
  std::optional<store::FolderLock> folderLock;
  try {
    store::refuseUnusableFolder(folder);
    folderLock = store::FolderLock::acquire(folder, store::SERVER_HOLDER);
  } catch (const store::StartRefused& e) {
    std::cerr << "velmora-server: " << e.what() << '\n';
    return kStartFailure;
  } catch (const std::exception& e) {
    std::cerr << "velmora-server: cannot open the database in " << folder << ": " << e.what()
              << '\n';
    return kStartFailure;
  }
  if (!folderLock) {
    std::cerr << "velmora-server: " << store::ALREADY_RUNNING << '\n';
    return kStartFailure;
  }
  store::setDataFolder(folder);
  // Backup files a crash left on their way in or out, before any request can ask for one.
  backup::emptyStagingFolder();
  try {
    auto started = store::openStoreAtStart(folder);
    if (started.fault) {
      // The page shows the sentence and the way out; nothing reads or writes the file meanwhile.
      std::cerr << "velmora-server: " << started.fault->sentence << '\n';
      store::setStoreFault(std::move(started.fault));
    } else {
      store::setStore(std::move(started.store));
    }
  } catch (const store::StartRefused& e) {
    std::cerr << "velmora-server: " << e.what() << '\n';
    return kStartFailure;
  } catch (const std::exception& e) {
    std::cerr << "velmora-server: cannot open the database in " << folder << ": " << e.what()
              << '\n';
    return kStartFailure;
  }
  try {
    auth::openSessionTable(folder);
    // Made now, so that the first sign-in for an unknown ID takes no longer than later ones.
    (void)auth::noAccountHash();
  } catch (const store::StartRefused& e) {
    std::cerr << "velmora-server: " << e.what() << '\n';
    store::setStore(nullptr);
    return kStartFailure;
  } catch (const std::exception& e) {
    std::cerr << "velmora-server: cannot open the session table in " << folder << ": " << e.what()
              << '\n';
    store::setStore(nullptr);
    return kStartFailure;
  }
  // The Dashboard's figures, read from the whole record file while the page starts (nothing
  // while the file is faulted).
  figures::prepareFiguresInBackground();

  int status = 0;
  {
    server::LoopbackServer http(embed::interfaceFiles(), args.listen);
    // After a burst, the pages the idle database connections cached and the memory the answers
    // freed go back to the system.
    http.whenQuiet([] {
      store::releaseIdleStoreMemory();
      util::giveBackFreedMemory();
    });
    try {
      http.bind();
    } catch (const std::exception& e) {
      std::cerr << "velmora-server: " << e.what() << '\n';
      status = kStartFailure;
    }
    if (status == 0) {
      std::cout << "Listening on " << http.origin() << std::endl;
      StopWatcher watcher(http);
      http.run();
    }
  }
  // Every request has been answered by now; close the databases.
  backup::stopDriveSignIns();
  figures::stopPreparingFigures();
  auth::closeSessionTable();
  store::setStore(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the mask.
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server
  util::keepFreedMemory();
  util::useOneHeap();

  const auto parsed = parseArguments(argc, argv);
  if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
  return serve(std::get<Arguments>(parsed));
}
