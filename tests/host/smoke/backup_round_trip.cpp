// A salon of more than 200 MiB (a gallery of large photos and 20,000 customers) makes its backup
// in the desktop window with "Save backup file" through the native save dialog, and the file
// comes back on a new device's first-run screen through the native open dialog: "Restored.
// Restarting…", then the data after the reload. Each program run is the host's real sequence
// (window, web view, interface, core) in a process of its own, so its peak resident memory
// (VmHWM, the core included) is its own; both are printed beside the file's size.
//
//   host_backup_round_trip [MiB of photos, default 201]

#include <gtk/gtk.h>
#include <sqlite3.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/backend/router.hpp"
#include "core/store/record_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/json.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"
#include "tests/host/smoke/page_window.hpp"
#include "tests/host/smoke/smoke_support.hpp"

namespace {

using namespace velmora;

constexpr const char* kUserId = "asha";
constexpr const char* kUserPassword = "Lunessa-2026";
constexpr const char* kBackupPassword = "plait-4729";
constexpr int kCustomers = 20'000;
constexpr std::size_t kPhotoBytes = 3'500'000;  // under the gallery's row limit
constexpr const char* kPeakFile = "peak-kib";
constexpr double kMiB = 1024.0 * 1024.0;

std::filesystem::path dataFolderOf(const std::filesystem::path& home) {
  return home / "data" / "com.velmorasalon.desktop";
}

void useHome(const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "home");
  setenv("HOME", (home / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
}

// A figure of /proc/self/status ("VmHWM:", "VmRSS:"), in KiB.
long statusKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// ---- filling the salon: straight into the store, far faster than the page ----

api::ApiResponse call(const std::string& method, const std::string& path, const Json& body,
                      const std::string& token = {}) {
  return backend::handleLocalRequest({method, path, util::toJson(body), token});
}

int fill(const std::filesystem::path& home, std::size_t photoMiB) {
  useHome(home);
  auto data = host::shell::coreDataServices();
  data.open(dataFolderOf(home));
  const auto setup = call("POST", "/api/auth/setup",
                          {{"salonName", "Lunessa"},
                           {"ownerName", "Asha Rao"},
                           {"phone", ""},
                           {"userId", kUserId},
                           {"password", kUserPassword}});
  const Json answer = Json::parse(api::answerBody(setup));
  const std::string token = answer.value("/session/token"_json_pointer, std::string());
  const auto password = call("PUT", "/api/backup/settings", {{"password", kBackupPassword}}, token);
  if (setup.status != 200 || password.status != 200) {
    std::cerr << "FAIL: the salon could not be set up" << std::endl;
    data.close();
    return 1;
  }
  const std::string photo = "data:image/jpeg;base64," + std::string(kPhotoBytes, 'Q');
  const std::size_t photos = photoMiB * 1024 * 1024 / photo.size() + 1;
  store::withWriteLock([&] {
    auto records = store::getStore();
    for (std::size_t i = 0; i < photos; ++i) {
      records->put("gallery_images",
                   {"img-" + std::to_string(i), Json{{"src", photo}}, "2026-01-05", "2026-01-05"});
    }
    for (int i = 0; i < kCustomers; ++i) {
      records->put("customers", {"cust-" + std::to_string(i),
                                 Json{{"name", "Customer " + std::to_string(i)},
                                      {"mobile", "98" + std::to_string(10'000'000 + i)}},
                                 "2026-01-05", "2026-01-05"});
    }
  });
  data.close();
  return 0;
}

// ---- the program side: the page driven as the user would, the native dialogs answered ----

// Shared by every script: find by the text a person reads, click, type as into a real field.
constexpr const char* kPrelude = R"JS(
  const within = (label) => (label ? document.querySelector(`[aria-label="${label}"]`) : document);
  const button = (name, label) =>
    [...(within(label)?.querySelectorAll('button') ?? [])].find(
      (b) => b.textContent.trim() === name || b.getAttribute('aria-label') === name);
  const press = (name, label) => {
    const found = button(name, label);
    if (!found || found.disabled) return false;
    found.click();
    return true;
  };
  const type = (selector, text) => {
    const field = document.querySelector(selector);
    if (!field) return false;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return true;
  };
  const shown = () => document.getElementById('root')?.innerText ?? '';
  // Texts that show only for a moment are caught as they appear, in the tab's session storage.
  const watchFor = (key, text) => {
    const look = () => {
      if (document.body.innerText.includes(text)) sessionStorage.setItem(key, text);
    };
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true, characterData: true });
  };
  const signIn = async () => {
    const answer = await fetch('/api/auth/login', {
      method: 'POST',
      headers: { 'X-Velmora-Api': '1', 'Content-Type': 'application/json' },
      body: JSON.stringify({ userId: USER_ID, password: USER_PASSWORD }),
    });
    const { session } = await answer.json();
    if (!session) return `fail:sign-in answered ${answer.status}`;
    sessionStorage.setItem('velmora-session', JSON.stringify(session));
    location.reload();
    return 'done';
  };
)JS";

struct Step {
  std::string what;  // said when the run stops here
  std::function<bool()> done;
};

struct Program {
  std::vector<std::string> failures;
  std::vector<Step> steps;
  std::size_t at = 0;
  bool pending = false;
  std::optional<std::string> answer;
  std::string detail;  // what the last finished script said after "done"
  bool dialogMoved = false;
  std::string savePath;
  std::string file;
  long residentBeforeKiB = -1;  // when the measured work began
  long measuredPeakKiB = -1;    // the peak from then until the measured work ended
  // The most anonymous memory (the heaps, not mapped files) seen at a tick meanwhile: the
  // database file the store maps counts in the peak too.
  long anonymousPeakKiB = -1;
  bool measuring = false;
  smoke::Clock::time_point started = smoke::Clock::now();

  void fail(const std::string& what) { failures.push_back(what); }
};

Program program;
std::atomic<int> requestsRunning{0};

// From here the process's peak resident memory counts again from what it holds now.
bool startMeasuring() {
  if (requestsRunning.load() > 0) return false;  // the page's own loading is not the backup's
  program.residentBeforeKiB = statusKiB("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";
  program.measuring = true;
  return true;
}

bool endMeasuring() {
  program.measuredPeakKiB = statusKiB("VmHWM:");
  program.measuring = false;
  return true;
}

WebKitWebView* pageView() {
  GtkWindow* window = smoke::pageWindow();
  return window != nullptr ? WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))) : nullptr;
}

void onScriptAnswered(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  gchar* text = value != nullptr ? jsc_value_to_string(value) : nullptr;
  // No answer (the page was reloading) counts as "not yet".
  program.answer = text != nullptr ? text : "";
  g_free(text);
  if (value != nullptr) g_object_unref(value);
  program.pending = false;
}

GVariant* scriptArguments() {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  const std::pair<const char*, std::string> values[] = {
      {"USER_ID", kUserId},
      {"USER_PASSWORD", kUserPassword},
      {"BACKUP_PASSWORD", kBackupPassword},
      {"FILE_NAME", std::filesystem::path(program.file).filename().string()},
      {"CUSTOMERS", std::to_string(kCustomers)},
  };
  for (const auto& [name, value] : values) {
    g_variant_builder_add(&arguments, "{sv}", name, g_variant_new_string(value.c_str()));
  }
  return g_variant_builder_end(&arguments);
}

bool closeWindow() {
  if (GtkWindow* window = smoke::pageWindow()) gtk_window_close(window);
  return true;
}

// Runs the script (after the prelude) again each tick until it answers "done", or "done TEXT"
// with TEXT kept in program.detail; "fail:TEXT" is a failure.
bool pageDone(const std::string& script) {
  if (program.pending) return false;
  if (program.answer) {
    const std::string said = *std::exchange(program.answer, std::nullopt);
    if (said == "done" || said.starts_with("done ")) {
      program.detail = said.size() > 5 ? said.substr(5) : "";
      return true;
    }
    if (said.starts_with("fail:")) {
      // The page will not get further: the run ends here, with what it saw.
      program.fail(said.substr(5));
      closeWindow();
      return false;
    }
  }
  WebKitWebView* view = pageView();
  if (view == nullptr || webkit_web_view_is_loading(view)) return false;
  program.pending = true;
  webkit_web_view_call_async_javascript_function(view, (std::string(kPrelude) + script).c_str(), -1,
                                                 scriptArguments(), nullptr, nullptr, nullptr,
                                                 onScriptAnswered, nullptr);
  return false;
}

// The file dialog titled `title`, once it shows `folder` (moved there as the user would) and has
// loaded it.
GtkFileChooser* fileDialogIn(const std::string& title, const std::filesystem::path& folder) {
  auto* dialog = smoke::shownWindowOf<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG);
  if (dialog == nullptr) return nullptr;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // Before the move it may show recent files, which are in no folder.
  if (!program.dialogMoved) {
    program.dialogMoved = true;
    const std::string shown = gtk_window_get_title(GTK_WINDOW(dialog));
    std::cout << "dialog: " << shown << std::endl;
    if (shown != title) program.fail("file dialog titled \"" + shown + "\", not \"" + title + "\"");
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    return nullptr;
  }
  return smoke::currentFolder(chooser) == folder.string() ? chooser : nullptr;
}

bool answerSaveDialog() {
  const std::filesystem::path target(program.savePath);
  GtkFileChooser* chooser = fileDialogIn("Save backup file", target.parent_path());
  if (chooser == nullptr) return false;
  gtk_file_chooser_set_current_name(chooser, target.filename().c_str());
  program.dialogMoved = false;
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  return true;
}

bool answerOpenDialog() {
  const std::filesystem::path file(program.file);
  GtkFileChooser* chooser = fileDialogIn("Choose a backup file", file.parent_path());
  if (chooser == nullptr) return false;
  gchar* selected = gtk_file_chooser_get_filename(chooser);
  const bool chosen = selected != nullptr && file == selected;
  g_free(selected);
  // Selecting waits for the folder's listing; the next tick looks again.
  if (!chosen) {
    gtk_file_chooser_select_filename(chooser, file.c_str());
    return false;
  }
  program.dialogMoved = false;
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  return true;
}

// The program's message box: its text checked, then the button labelled `choice`.
bool answerMessage(const std::string& expected, const std::string& choice) {
  auto* dialog = smoke::shownWindowOf<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG);
  if (dialog == nullptr) return false;
  const std::string said = smoke::messageText(dialog);
  if (said != expected) program.fail("the message box said: " + said);
  for (int response = 0; response < 4; ++response) {
    GtkWidget* widget = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    const char* label = widget != nullptr ? gtk_button_get_label(GTK_BUTTON(widget)) : nullptr;
    if (label != nullptr && label == choice) {
      gtk_dialog_response(GTK_DIALOG(dialog), response);
      return true;
    }
  }
  program.fail("the message box has no " + choice + " button");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  return true;
}

Step page(std::string what, std::string script) {
  return {std::move(what), [script = std::move(script)] { return pageDone(script); }};
}

// Signs in; the interface then starts afresh with the session in the tab's storage.
Step signIn(std::string what) {
  return page(std::move(what), R"JS(
    if ((document.getElementById('root')?.childElementCount ?? 0) === 0) return 'wait';
    return signIn();
  )JS");
}

// The Backup tab of a salon signed in: "Save backup file", the stages shown while it runs, the
// save dialog, and the tab's word that it is saved.
std::vector<Step> makeBackupSteps() {
  return {
      signIn("signing in"),
      page("opening Settings", R"JS(
        return press('Settings', 'Admin pages') ? 'done' : 'wait';
      )JS"),
      page("opening the Backup tab", R"JS(
        return press('Backup & restore', 'Settings sections') ? 'done' : 'wait';
      )JS"),
      {"waiting for the page's own requests", startMeasuring},
      page("pressing Save backup file", R"JS(
        if (!button('Save backup file')) return 'wait';
        watchFor('stage-encrypting', 'Encrypting the backup…');
        watchFor('stage-writing', 'Writing the backup file…');
        return press('Save backup file') ? 'done' : 'wait';
      )JS"),
      {"answering the save dialog", answerSaveDialog},
      page("waiting for the saved backup", R"JS(
        const said = shown();
        const error = document.querySelector('[role="alert"]')?.textContent;
        if (error) return `fail:the Backup tab said: ${error}`;
        if (!said.includes('Backup saved to a file.')) return 'wait';
        const stages = ['stage-encrypting', 'stage-writing'].filter((key) => sessionStorage.getItem(key));
        // A run quicker than the page's progress poll shows no stage, which is no fault.
        const seen = stages.length > 0 ? stages.join(' ') : 'no stage (the run was quick)';
        return said.includes('Last backup today to a file.') ? `done ${seen}` : 'wait';
      )JS"),
      {"measuring", endMeasuring},
      {"closing the window", closeWindow},
  };
}

constexpr const char* kRestoreQuestion =
    "This replaces ALL data on this device with the backup. Continue?";

// A new device's first-run screen: "Restore a backup", the open dialog, the password, the
// summary, the confirmation, "Restored. Restarting…", and the salon after the reload.
std::vector<Step> restoreSteps() {
  return {
      page("opening the restore panel", R"JS(
        return press('Moving from another device? Restore a backup') ? 'done' : 'wait';
      )JS"),
      {"waiting for the page's own requests", startMeasuring},
      page("pressing Choose backup file", R"JS(
        return press('Choose backup file', 'Restore a backup') ? 'done' : 'wait';
      )JS"),
      {"answering the open dialog", answerOpenDialog},
      page("typing the password", R"JS(
        if (!shown().includes(`Selected: ${FILE_NAME}`)) return 'wait';
        return type('input[aria-label="Backup password"]', BACKUP_PASSWORD) ? 'done' : 'wait';
      )JS"),
      page("pressing Open", R"JS(
        return press('Open', 'Restore a backup') ? 'done' : 'wait';
      )JS"),
      page("waiting for the opened backup", R"JS(
        const panel = within('Restore a backup');
        const error = panel?.querySelector('[role="alert"]')?.textContent;
        if (error) return `fail:the restore panel said: ${error}`;
        const summary = /\d+ records · (\d+) customers · \d+ bills · \d+ appointments/.exec(panel?.innerText ?? '');
        if (!summary || !button('Restore this backup')) return 'wait';
        if (summary[1] !== CUSTOMERS) return `fail:the summary said ${summary[0]}`;
        watchFor('restored', 'Restored. Restarting…');
        window.beforeTheReload = true;
        return press('Restore this backup') ? `done ${summary[0]}` : 'wait';
      )JS"),
      {"answering the confirmation", [] { return answerMessage(kRestoreQuestion, "OK"); }},
      page("waiting for the reload", R"JS(
        if (window.beforeTheReload) {
          const error = within('Restore a backup')?.querySelector('[role="alert"]')?.textContent;
          return error ? `fail:the restore panel said: ${error}` : 'wait';
        }
        // An account exists now: the sign-in, and no first-run screen.
        if (!shown().includes('Staff / Admin Login')) return 'wait';
        if (button('Moving from another device? Restore a backup')) return 'fail:the first-run screen is back';
        return sessionStorage.getItem('restored') ? 'done' : 'fail:"Restored. Restarting…" never showed';
      )JS"),
      // Opened and restored; the signed-in pages that follow load the whole gallery.
      {"measuring", endMeasuring},
      signIn("signing in to the restored salon"),
      page("reading the restored customers", R"JS(
        if (!document.querySelector('[aria-label="Admin pages"]')) return 'wait';
        const { token } = JSON.parse(sessionStorage.getItem('velmora-session'));
        const answer = await fetch('/api/data/customers', {
          headers: { 'X-Velmora-Api': '1', Authorization: `Bearer ${token}` },
        });
        const { rows } = await answer.json();
        if (String(rows?.length) !== CUSTOMERS) return `fail:the page read ${rows?.length} customers`;
        return `done ${rows.length} customers`;
      )JS"),
      {"closing the window", closeWindow},
  };
}

gboolean tick(gpointer) {
  if (program.measuring) {
    program.anonymousPeakKiB = std::max(program.anonymousPeakKiB, statusKiB("RssAnon:"));
  }
  if (program.at >= program.steps.size()) return G_SOURCE_REMOVE;
  const Step& step = program.steps[program.at];
  if (!step.done()) return G_SOURCE_CONTINUE;
  const double seconds =
      std::chrono::duration<double>(smoke::Clock::now() - program.started).count();
  std::printf("%6.1f s %6.1f MiB  %s%s\n", seconds,
              static_cast<double>(statusKiB("VmRSS:")) / 1024.0, step.what.c_str(),
              program.detail.empty() ? "" : (": " + program.detail).c_str());
  std::fflush(stdout);
  program.detail.clear();
  ++program.at;
  return G_SOURCE_CONTINUE;
}

gboolean giveUp(gpointer) {
  const auto& step = program.steps[std::min(program.at, program.steps.size() - 1)];
  std::cerr << "FAIL: gave up while " << step.what << std::endl;
  for (const auto& failure : program.failures) std::cerr << "FAIL: " << failure << std::endl;
  std::_Exit(3);
}

int runProgram(const std::filesystem::path& home, const std::string& role,
               const std::string& path) {
  useHome(home);
  if (role == "make") {
    program.savePath = path;
    program.steps = makeBackupSteps();
  } else {
    program.file = path;
    program.steps = restoreSteps();
  }
  host::shell::ShellEnvironment env;
  env.files = [] { return embed::interfaceFiles(); };
  env.services.makeRuntime = host::webview::makeGtkRuntime;
  env.services.dispatch = [](const backend::LocalRequest& request) {
    const auto start = smoke::Clock::now();
    ++requestsRunning;
    auto response = backend::handleLocalRequest(request);
    --requestsRunning;
    // What a slow run spent its time on.
    const double seconds = std::chrono::duration<double>(smoke::Clock::now() - start).count();
    if (seconds >= 1.0) {
      std::fprintf(stderr, "core: %s %s answered %d in %.1f s\n", request.method.c_str(),
                   request.path.c_str(), response.status, seconds);
    }
    return response;
  };
  env.services.data = host::shell::coreDataServices();
  env.services.dataFolder = host::shell::userDataFolder();
  env.services.cacheFolder = host::shell::userCacheFolder();
  env.services.err = &std::cerr;
  g_timeout_add(150, tick, nullptr);
  // A bound so that a broken page never hangs the suite.
  g_timeout_add_seconds(240, giveUp, nullptr);
  const int code = host::shell::run_shell(env);
  if (program.measuring) endMeasuring();
  std::ofstream(home / kPeakFile) << program.measuredPeakKiB << ' ' << program.residentBeforeKiB
                                  << ' ' << program.anonymousPeakKiB << ' ' << statusKiB("VmHWM:");

  if (code != 0) program.fail("exit code " + std::to_string(code));
  if (program.at < program.steps.size())
    program.fail("ended while " + program.steps[program.at].what);
  for (const auto& failure : program.failures) std::cerr << "FAIL: " << failure << std::endl;
  return program.failures.empty() ? 0 : 1;
}

// ---- the driver side ----

// Runs this program again with the arguments; answers whether it exited 0.
bool phase(const std::filesystem::path& self, const std::string& name,
           std::vector<std::string> args) {
  const auto start = smoke::Clock::now();
  smoke::Child child;
  child.pid = fork();
  if (child.pid == 0) {
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  if (!child.waitEnd(smoke::Clock::now() + std::chrono::seconds(300))) {
    child.stop();
    std::cerr << "FAIL: " << name << " did not end" << std::endl;
    return false;
  }
  std::printf("%s: %.1f s\n", name.c_str(),
              std::chrono::duration<double>(smoke::Clock::now() - start).count());
  std::fflush(stdout);
  if (!child.exitedZero())
    std::cerr << "FAIL: " << name << " ended with " << child.statusText() << std::endl;
  return child.exitedZero();
}

// What a program run measured, in MiB.
struct Memory {
  double peak = -1;       // while the measured work ran
  double before = -1;     // when it began
  double anonymous = -1;  // the most anonymous memory seen meanwhile
  double run = -1;        // the peak of the whole run
};

Memory memoryOf(const std::filesystem::path& home) {
  long peak = -1;
  long before = -1;
  long anonymous = -1;
  long run = -1;
  std::ifstream(home / kPeakFile) >> peak >> before >> anonymous >> run;
  const auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
  return {mib(peak), mib(before), mib(anonymous), mib(run)};
}

// Rows and bytes of one table, read straight from a database file.
struct TableFigures {
  long rows = -1;
  long bytes = -1;
  bool operator==(const TableFigures&) const = default;
};

TableFigures figuresOf(const std::filesystem::path& database, const char* table) {
  TableFigures figures;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*), coalesce(sum(length(data)), 0) FROM records "
                       "WHERE table_name = ?1",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      figures.rows = sqlite3_column_int64(statement, 0);
      figures.bytes = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return figures;
}

bool startsWithMagic(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && head == "VLBK1";
}

int drive(const std::filesystem::path& self, std::size_t photoMiB) {
  const smoke::TempFolder root;
  const auto made = root.path() / "made";
  const auto restored = root.path() / "restored";
  const auto saved = root.path() / "saved" / "lunessa.vlbackup";
  std::filesystem::create_directories(saved.parent_path());
  std::vector<std::string> failures;

  if (!phase(self, "filling the salon", {"--fill", made, std::to_string(photoMiB)})) return 1;
  if (!phase(self, "making the backup", {"--program", made, "make", saved})) return 1;
  std::error_code error;
  const auto size = std::filesystem::file_size(saved, error);
  if (error || size < photoMiB * 1024 * 1024) failures.emplace_back("the saved file is too small");
  if (!startsWithMagic(saved)) failures.emplace_back("the saved file is no backup file");
  // A run that stopped late still says what it restored and measured.
  if (!phase(self, "restoring it on a new device", {"--program", restored, "restore", saved}))
    failures.emplace_back("the restore run failed");

  for (const char* table : {"customers", "gallery_images"}) {
    const auto before = figuresOf(dataFolderOf(made) / "velmora.db", table);
    const auto after = figuresOf(dataFolderOf(restored) / "velmora.db", table);
    std::cout << table << ": " << after.rows << " rows, " << after.bytes << " bytes restored"
              << std::endl;
    if (after != before) {
      failures.push_back(std::string(table) + ": " + std::to_string(before.rows) + " rows made, " +
                         std::to_string(after.rows) + " restored");
    }
  }
  std::printf("backup file: %.1f MiB\n", static_cast<double>(size) / kMiB);
  const Memory making = memoryOf(made);
  const Memory restoring = memoryOf(restored);
  for (const auto& [what, memory] :
       {std::pair{"making the backup", making}, {"opening and restoring", restoring}}) {
    std::printf(
        "desktop program peak RSS, %s: %.1f MiB (%.1f MiB before it; anonymous memory "
        "at most %.1f MiB)\n",
        what, memory.peak, memory.before, memory.anonymous);
  }
  std::printf(
      "desktop program peak RSS, whole runs: %.1f MiB and %.1f MiB (the signed-in pages "
      "load the whole gallery)\n",
      making.run, restoring.run);
  for (const auto& failure : failures) std::cerr << "FAIL: " << failure << std::endl;
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--fill") return fill(args[1], std::stoul(args[2]));
  if (args.size() == 4 && args[0] == "--program") return runProgram(args[1], args[2], args[3]);
  if (args.size() > 1 || (args.size() == 1 && args[0].starts_with("-"))) {
    std::cerr << "usage: host_backup_round_trip [MiB of photos]" << std::endl;
    return 2;
  }
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return drive(self, args.empty() ? 201 : std::stoul(args[0]));
}
