// The page saves records one after another while the program is ended: by SIGTERM, and by
// closing the window while another process holds the database's write lock. Each run must exit
// 0, keep every save the core answered, and the first must leave no write-ahead files. The
// program side runs the host's real sequence (window, web view, interface, core) in a child
// process; the core's answers to the saves are logged there as they are given.
//
//   host_save_stream

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sqlite3.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/router.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"
#include "tests/host/smoke/page_window.hpp"
#include "tests/host/smoke/smoke_support.hpp"

namespace {

using namespace velmora;

constexpr const char* kAnsweredFile = "answered.txt";
constexpr std::string_view kSavePath = "/api/data/customers";

std::filesystem::path dataFolderOf(const std::filesystem::path& home) {
  return home / "data" / "com.velmorasalon.desktop";
}

// ---- the program side ----

int answeredLog = -1;

// Sets the salon up, then saves customers one after another until the page goes away.
constexpr const char* kSaveStream = R"JS(
  const send = async (method, path, body, token) => {
    const headers = { 'X-Velmora-Api': '1', 'Content-Type': 'application/json' };
    if (token) headers.Authorization = `Bearer ${token}`;
    const answer = await fetch(path, { method, headers, body: JSON.stringify(body) });
    return answer.json();
  };
  const { session } = await send('POST', '/api/auth/setup', {
    salonName: 'Lunessa', ownerName: 'Asha Rao', phone: '', userId: 'asha',
    password: 'Lunessa-2026',
  });
  (async () => {
    for (let n = 0; ; n += 1) {
      await send('POST', '/api/data/customers',
                 { id: `cust-${n}`, name: `Customer ${n}`, mobile: '9800000000' }, session.token)
        .catch(() => {});
    }
  })();
  return session ? 'saving' : 'no session';
)JS";

gboolean startStream(gpointer) {
  GtkWindow* window = smoke::pageWindow();
  if (window == nullptr) return G_SOURCE_CONTINUE;
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  if (webkit_web_view_is_loading(view)) return G_SOURCE_CONTINUE;
  webkit_web_view_call_async_javascript_function(view, kSaveStream, -1, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

// The driver's way of closing the window as the user does.
gboolean closeWindow(gpointer) {
  if (GtkWindow* window = smoke::pageWindow()) gtk_window_close(window);
  return G_SOURCE_CONTINUE;
}

// The id of a saved row, from the answer's body {"row":{"id":"cust-N",...}}.
std::string savedId(const std::string& body) {
  const std::string key = R"("id":")";
  const auto at = body.find(key);
  if (at == std::string::npos) return {};
  const auto end = body.find('"', at + key.size());
  return end == std::string::npos ? std::string()
                                  : body.substr(at + key.size(), end - at - key.size());
}

int runProgram(const std::filesystem::path& home) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  answeredLog =
      ::open((home / kAnsweredFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  host::shell::ShellEnvironment env;
  env.files = [] { return embed::interfaceFiles(); };
  env.services.makeRuntime = host::webview::makeGtkRuntime;
  env.services.dispatch = [](const backend::LocalRequest& request) {
    auto response = backend::handleLocalRequest(request);
    if (request.method == "POST" && request.path == kSavePath && response.status == 200) {
      // One write per line, so the driver never reads half an id.
      const std::string line = savedId(api::answerBody(response)) + "\n";
      if (::write(answeredLog, line.data(), line.size()) < 0) std::perror("answered log");
    }
    return response;
  };
  env.services.data = host::shell::coreDataServices();
  env.services.dataFolder = host::shell::userDataFolder();
  env.services.cacheFolder = host::shell::userCacheFolder();
  env.services.err = &std::cerr;
  g_timeout_add(100, startStream, nullptr);
  // Not SIGUSR1: the script engine takes that one.
  g_unix_signal_add(SIGHUP, closeWindow, nullptr);
  return host::shell::run_shell(env);
}

// ---- the driver side ----

std::vector<std::string> answeredIds(const std::filesystem::path& home) {
  std::ifstream in(home / kAnsweredFile);
  std::vector<std::string> ids;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) ids.push_back(line);
  }
  return ids;
}

struct Database {
  sqlite3* db = nullptr;
  explicit Database(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
    }
    if (db != nullptr) sqlite3_busy_timeout(db, 5000);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { sqlite3_close(db); }
  bool exec(const char* sql) const {
    return db != nullptr && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  [[nodiscard]] bool hasCustomer(const std::string& id) const {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM records WHERE table_name = 'customers' AND id = ?1", -1,
                       &statement, nullptr);
    sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
  }
};

enum class Ending { Terminate, CloseWhileLocked };

// Answers the failures of one run.
std::vector<std::string> drive(const char* self, Ending ending) {
  std::vector<std::string> failures;
  const smoke::TempFolder home;
  const auto folder = dataFolderOf(home.path());
  smoke::Child program;
  program.pid = fork();
  if (program.pid == 0) {
    execl(self, self, "--program", home.path().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = smoke::Clock::now() + smoke::kPatience;
  // Enough saves answered that the stream is well under way.
  while (answeredIds(home.path()).size() < 20 && !program.poll() &&
         smoke::Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (program.ended || answeredIds(home.path()).size() < 20) {
    failures.emplace_back(program.ended ? "the program ended before saving"
                                        : "the saves did not start");
    program.stop();
    return failures;
  }

  std::optional<Database> other;
  if (ending == Ending::Terminate) {
    kill(program.pid, SIGTERM);
    if (!program.waitEnd(deadline)) failures.emplace_back("did not end after SIGTERM");
  } else {
    // Another process takes the write lock; the program's next save waits for it.
    other.emplace(folder / "velmora.db");
    if (!other->exec("BEGIN IMMEDIATE")) failures.emplace_back("cannot take the write lock");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(program.pid, SIGHUP);
    // Far below the wait a save allows another writer in normal running.
    if (!program.waitEnd(smoke::Clock::now() + std::chrono::seconds(8))) {
      failures.emplace_back("still running 8 s after its window closed");
    }
    other->exec("ROLLBACK");
  }
  if (!program.ended) program.stop();
  if (!program.exitedZero()) failures.push_back("ended with " + program.statusText());
  other.reset();

  const auto answered = answeredIds(home.path());
  if (ending == Ending::Terminate && smoke::leftWriteAheadFiles(folder)) {
    failures.emplace_back("write-ahead files left behind");
  }
  const Database stored(folder / "velmora.db");
  std::size_t missing = 0;
  for (const auto& id : answered) {
    if (!stored.hasCustomer(id)) ++missing;
  }
  if (missing > 0) {
    failures.push_back(std::to_string(missing) + " of " + std::to_string(answered.size()) +
                       " answered saves are not stored");
  }
  std::cout << answered.size() << " saves answered" << std::endl;
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--program") return runProgram(argv[2]);
  if (argc != 1) {
    std::cerr << "usage: host_save_stream" << std::endl;
    return 2;
  }
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  int failed = 0;
  const struct {
    const char* name;
    Ending ending;
  } endings[] = {
      {"SIGTERM during saves", Ending::Terminate},
      {"window closed while another process holds the lock", Ending::CloseWhileLocked},
  };
  for (const auto& [name, ending] : endings) {
    for (const auto& failure : drive(self.c_str(), ending)) {
      std::cerr << "FAIL: " << name << ": " << failure << std::endl;
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
