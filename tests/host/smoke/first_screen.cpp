// Runs the host's real sequence under a display: real window, web view, interface files and
// core, with a temporary data folder. Checks what the user would see first and that the page
// reaches the core, keeps a screenshot, then closes the window like the user and expects 0.
//
//   host_first_screen ARTIFACT_FOLDER

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/backend/router.hpp"
#include "core/util/json.hpp"
#include "embed/interface_files.hpp"
#include "host/shell/run_sequence.hpp"
#include "host/webview/gtk_runtime.hpp"
#include "tests/host/smoke/page_window.hpp"
#include "tests/host/smoke/white_share.hpp"

namespace {

using namespace velmora;

// Walks the running program through a fixed script of user steps and collects what went wrong
// instead of stopping at the first failure. A 200 ms timer calls tick, which reads the stage in
// the shared probe and takes at most one step; callbacks from the web view store answers or move
// the stage on. The order is page check, two downloads, a prompt, two bill saves, the backup
// dialog, the screenshot and the close. Closing the window lets the host's run return to main,
// which turns the collected failures into the exit code.
struct Probe {
  std::filesystem::path artifacts;
  std::filesystem::path root;  // the temporary folder of this run
  std::filesystem::path home;
  std::filesystem::path granted;  // listed in granted_folders before the start
  std::mutex mutex;
  // Filled by the dispatch wrapper in main and read by coreSaw, both under the mutex. The other
  // fields are used without it.
  std::vector<std::string> corePaths;
  std::vector<std::string> failures;
  // Compared word for word in tick, so a changed text must change there too. giveUp prints it
  // after "gave up while", so it has to read on from those words.
  std::string stage = "waiting for the window";
  // Set once the form has rendered. It keeps tick from starting the page check again in stages
  // that have no branch of their own, such as "taking the screenshot".
  bool pageChecked = false;
  std::string savedBill;  // what the page's bill save answered; empty while it runs
  // True from the start of a page check until its callback, so that two checks never overlap.
  bool busy = false;

  // Only records, so one run can report several failures; main prints them at the end and returns
  // 1 if there are any.
  void fail(const std::string& what) { failures.push_back(what); }
  bool coreSaw(const std::string& path) {
    std::lock_guard lock(mutex);
    for (const auto& seen : corePaths) {
      if (seen == path) return true;
    }
    return false;
  }
};

Probe probe;

// Inside the page: the first-run form drawn with the stylesheet, the policy holds, and a marked
// request comes back.
constexpr const char* kPageCheck = R"JS(
  const form = document.querySelector('form[aria-label="Set up this device"]');
  if ((document.getElementById('root')?.childElementCount ?? 0) === 0 || !form) {
    return JSON.stringify({ rendered: 0 });
  }
  const body = getComputedStyle(document.body);
  const logos = [...document.images].filter((image) => image.src.endsWith('/logo.png'));
  const create = [...form.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Create salon');
  const inline = document.createElement('script');
  inline.textContent = 'window.__inlineRan = true;';
  document.head.appendChild(inline);
  const answer = await fetch('/api/health', { headers: { 'X-Velmora-Api': '1' } });
  const host = window.__VELMORA_HOST__;
  const refusal = (promise) => promise.then(() => 'done', (text) => String(text));
  const bytes = new TextEncoder().encode('VLBK1 backup');
  const policy = (await fetch('/index.html')).headers.get('content-security-policy') ?? '';
  return JSON.stringify({
    font: body.fontFamily.split(',')[0].trim(),
    background: body.backgroundColor,
    pageToken: getComputedStyle(document.documentElement).getPropertyValue('--color-page').trim(),
    styleRules: Math.max(0, ...[...document.styleSheets].map((sheet) => sheet.cssRules.length)),
    logoWidths: logos.map((image) => Math.round(image.getBoundingClientRect().width)),
    createBottom: Math.round(create?.getBoundingClientRect().bottom ?? -1),
    windowHeight: innerHeight,
    bridge: typeof host?.invoke,
    confirmReplaced: String(window.confirm).includes('plugin:dialog|message'),
    scriptHashes: (policy.match(/'sha256-/g) ?? []).length,
    grantedWrite: await refusal(host.invoke('plugin:fs|write_file', bytes, {
      headers: { path: encodeURIComponent(GRANTED + '/lotus-salon-2026-03-01.vlbackup'), options: 'undefined' },
    })),
    ungrantedWrite: await refusal(host.invoke('plugin:fs|write_file', bytes, {
      headers: { path: encodeURIComponent(GRANTED + '/../outside.txt'), options: 'undefined' },
    })),
    refusedUrl: await refusal(host.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' })),
    refusedCommand: await refusal(host.invoke('plugin:fs|read_file', { path: '/etc/passwd' })),
    title: document.title,
    language: navigator.language,
    rendered: document.getElementById('root')?.childElementCount ?? 0,
    inlineRan: window.__inlineRan === true,
    secure: window.isSecureContext,
    subtle: typeof crypto.subtle,
    status: answer.status,
    cache: answer.headers.get('cache-control'),
    body: await answer.text(),
  });
)JS";

// An object-URL download as the report page starts one.
constexpr const char* kDownload = R"JS(
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob(['day,total\n'], { type: 'text/csv' }));
  link.download = 'report.csv';
  document.body.appendChild(link);
  link.click();
  link.remove();
  return 'started';
)JS";

// A bill PDF saved as the Billing page saves it: the save dialog, then the write to its answer.
constexpr const char* kSaveBill = R"JS(
  const host = window.__VELMORA_HOST__;
  const path = await host.invoke('plugin:dialog|save', {
    options: { defaultPath: 'VL-2026-00001.pdf', title: 'Save bill PDF' },
  });
  if (typeof path !== 'string') return 'cancelled';
  await host.invoke('plugin:fs|write_file', new TextEncoder().encode('%PDF-1.3 bill'), {
    headers: { path: encodeURIComponent(path), options: 'undefined' },
  });
  return path;
)JS";

// The restore panel's file field, opened as a click on it would.
constexpr const char* kOpenBackupField = R"JS(
  const field = document.createElement('input');
  field.type = 'file';
  field.accept = '.vlbackup,application/octet-stream';
  document.body.appendChild(field);
  field.click();
  return 'asked';
)JS";

// A file that cannot be opened gives an empty string, so comparing the result with expected bytes
// also catches a missing file.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr std::string_view kDownloaded = "day,total\n";

// Compares the size alone: "day,total\n" is 10 bytes, so a file still being written is shorter and
// the next tick looks again. A missing file sets the error code instead of throwing, and counts as
// not downloaded yet.
bool downloaded(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::file_size(file, error) == kDownloaded.size() && !error;
}

// No callback is passed, since the script ends before the file is on disk. tick watches the
// Downloads folder for the result instead.
void startDownload(WebKitWebView* view) {
  webkit_web_view_call_async_javascript_function(view, kDownload, -1, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

// gtk_window_close asks for the close as the title bar button does, so the host's own handling of
// a close request runs, which destroying the widget would skip.
void closeLikeTheUser(GtkWindow* window) {
  probe.stage = "closing the window";
  gtk_window_close(window);
}

// The last step of the script. It closes the window whether or not an image came, so a failed
// screenshot ends the run with a failure instead of leaving it to the 90 second limit.
void onSnapshot(GObject* view, GAsyncResult* result, gpointer window) {
  cairo_surface_t* image =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (image == nullptr) {
    probe.fail("no screenshot of the first screen");
  } else {
    std::filesystem::create_directories(probe.artifacts);
    const auto file = probe.artifacts / "first-screen.png";
    // An unstyled page is white around its plain form; the styled one is on the page colour.
    if (const double white = smoke::whiteShare(image); white > 0.5) {
      // The share is a fraction of 1, so 0.734 is reported as 73 %; the cast drops the rest.
      probe.fail("the first screen is mostly white (" +
                 std::to_string(static_cast<int>(white * 100)) + " % of it)");
    }
    if (cairo_surface_write_to_png(image, file.c_str()) != CAIRO_STATUS_SUCCESS) {
      probe.fail("cannot write " + file.string());
    } else {
      std::cout << "screenshot: " << file.string() << std::endl;
    }
    // The finish call hands the surface over to this callback, so it is released here after both
    // the white check and the PNG have used it.
    cairo_surface_destroy(image);
  }
  closeLikeTheUser(GTK_WINDOW(window));
}

// Searches the text as JSON.stringify writes it, without spaces, so the value must be given in
// JSON form: "200" for the number in "status":200, but with its own quotes for a string, as in
// "title":"Velmora".
void expectField(const std::string& json, const std::string& field, const std::string& value) {
  const std::string wanted = "\"" + field + "\":" + value;
  if (json.find(wanted) == std::string::npos) probe.fail("page check: expected " + wanted);
}

// The stylesheet reached the page: the body has the design's font and page colour rather than
// the web view's defaults, the stylesheet has rules, the logo has its small size, and the form
// has its button in view instead of at the foot of a long unstyled page.
void expectStyled(const std::string& json) {
  expectField(json, "font", "\"system-ui\"");
  // The same colour as the token on the next line, in the form computed styles use: ef is 239, eb
  // is 235 and e1 is 225. Change the two together.
  expectField(json, "background", "\"rgb(239, 235, 225)\"");
  expectField(json, "pageToken", "\"#efebe1\"");
  // The checks below compare ranges and walk a list, which a text search cannot do.
  const Json page = Json::parse(json, nullptr, false);
  // The page sends the largest rule count of its style sheets, with 0 as the floor, so a page
  // without sheets also ends up here.
  if (page.value("styleRules", 0) <= 0) probe.fail("the stylesheet has no rules");
  const Json logos = page.value("logoWidths", Json::array());
  if (logos.empty()) probe.fail("no logo on the first screen");
  for (const auto& width : logos) {
    if (width.get<int>() <= 0 || width.get<int>() > 64)
      probe.fail("the logo is " + width.dump() + " px wide");
  }
  // The defaults make a missing value fail. The page itself sends -1 when it finds no such button.
  // With a window height of 760, a bottom edge at 612 passes and one at 850 fails.
  const int windowHeight = page.value("windowHeight", 0);
  const int createBottom = page.value("createBottom", -1);
  if (createBottom < 0 || createBottom > windowHeight)
    probe.fail("\"Create salon\" is not in view");
}

// Has three ways out: a script that failed closes the window, a page without its form leaves the
// work to a later tick, and a full answer is compared and starts the first download.
void onPageChecked(GObject* view, GAsyncResult* result, gpointer window) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // Cleared before any return; otherwise tick would do nothing more and the run would last until
  // giveUp.
  probe.busy = false;
  if (value == nullptr) {
    probe.fail(std::string("page check failed: ") + (error != nullptr ? error->message : "?"));
    g_clear_error(&error);
    return closeLikeTheUser(GTK_WINDOW(window));
  }
  // The string is a new allocation and the value is owned here, so both are released once the text
  // has been copied.
  gchar* text = jsc_value_to_string(value);
  const std::string json = text;
  g_free(text);
  g_object_unref(value);
  std::cout << "page: " << json << std::endl;
  // The script answers just this when the root is empty or the form is missing. The stage is
  // already "checking the page", so the retry does not repeat the window checks in tick.
  if (json.find("\"rendered\":0") != std::string::npos) {
    return;  // React has not rendered yet; the next tick asks again
  }
  probe.pageChecked = true;
  expectStyled(json);
  expectField(json, "title", "\"Velmora\"");
  expectField(json, "language", "\"en-IN\"");
  expectField(json, "inlineRan", "false");
  expectField(json, "secure", "true");
  expectField(json, "subtle", "\"object\"");
  expectField(json, "status", "200");
  expectField(json, "cache", "\"no-store\"");
  // The response text is itself JSON and travels as a string inside the page's JSON, so its quotes
  // arrive with backslashes. The raw literal spares a second layer of escapes.
  expectField(json, "body", R"("{\"ok\":true,\"mode\":\"device\"}")");
  expectField(json, "bridge", "\"function\"");
  expectField(json, "confirmReplaced", "true");
  expectField(json, "scriptHashes", "3");
  expectField(json, "grantedWrite", "\"done\"");
  expectField(json, "refusedUrl", "\"This address cannot be opened: file:///etc/passwd\"");
  expectField(json, "refusedCommand", "\"Command plugin:fs|read_file is not allowed.\"");
  // Any answer but "done" passes here, as the wording of this refusal is not tested; the disk is
  // looked at below.
  if (json.find("\"ungrantedWrite\":\"done\"") != std::string::npos) {
    probe.fail("a write outside the granted folder was done");
  }
  // The answer "done" is only the host's word for it, so the bytes on disk are compared as well.
  if (read(probe.granted / "lotus-salon-2026-03-01.vlbackup") != "VLBK1 backup")
    probe.fail("the granted write");
  // The granted folder lies directly in the root, so GRANTED/../outside.txt would land exactly
  // here.
  if (std::filesystem::exists(probe.root / "outside.txt")) probe.fail("wrote outside the scope");
  if (!probe.coreSaw("/api/health")) probe.fail("the core never saw the page's request");
  probe.stage = "waiting for the first download";
  startDownload(WEBKIT_WEB_VIEW(view));
}

// Moves the stage on even after a wrong answer, so the bill and backup steps still run. The page's
// prompt returns text, hence the comparison with "4" and not a number.
void onPromptAnswered(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  gchar* text = value != nullptr ? jsc_value_to_string(value) : nullptr;
  if (text == nullptr || std::string(text) != "4") {
    probe.fail(std::string("the prompt answered ") + (text != nullptr ? text : "nothing"));
  }
  // g_free accepts null, but g_object_unref does not, so only the value needs a test.
  g_free(text);
  if (value != nullptr) g_object_unref(value);
  probe.stage = "prompt answered";
}

void askPrompt(WebKitWebView* view) {
  probe.stage = "answering a prompt";
  webkit_web_view_call_async_javascript_function(view, "return prompt('Units received', '10');", -1,
                                                 nullptr, nullptr, nullptr, nullptr,
                                                 onPromptAnswered, nullptr);
}

// The program's own prompt dialog, answered as a user would: "4" typed over the proposal.
bool answerPrompt() {
  GList* windows = gtk_window_list_toplevels();
  bool answered = false;
  for (GList* item = windows; item != nullptr && !answered; item = item->next) {
    // The list also holds windows that are not shown, so the type alone does not prove that a
    // prompt is open.
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      continue;
    }
    auto* dialog = GTK_MESSAGE_DIALOG(item->data);
    if (std::string(gtk_window_get_title(GTK_WINDOW(dialog))) != "Velmora") {
      probe.fail("prompt title");
    }
    GList* children =
        gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
    for (GList* child = children; child != nullptr; child = child->next) {
      if (!GTK_IS_ENTRY(child->data)) continue;
      if (std::string(gtk_entry_get_text(GTK_ENTRY(child->data))) != "10") {
        probe.fail("the prompt's proposal");
      }
      gtk_entry_set_text(GTK_ENTRY(child->data), "4");
      answered = true;
    }
    g_list_free(children);
    // Sent only after the walk over the entries, because the response can destroy the dialog and
    // its children. The outer loop then stops without touching the window again.
    if (answered) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  // Frees the list alone; the windows in it belong to GTK.
  g_list_free(windows);
  return answered;
}

// The mapped file dialog, if one is open.
GtkFileChooserDialog* openFileDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooserDialog* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      found = GTK_FILE_CHOOSER_DIALOG(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Answers the open file dialog as the user would, over a few ticks: it checks where the dialog
// opened once its folder has loaded, moves to `chooseIn` when given and waits for that too, then
// accepts or cancels. False until it has answered.
bool answerFileDialog(const std::string& title, const std::filesystem::path& startsIn,
                      const std::filesystem::path& chooseIn, bool accept) {
  // Kept between ticks so that the title and starting folder are checked once per dialog. For the
  // first bill, one tick checks Downloads and moves to bills, and a later one sees bills, resets
  // this and accepts. The second bill has no folder to choose, so it is checked and cancelled in a
  // single tick.
  static bool checked = false;
  GtkFileChooserDialog* dialog = openFileDialog();
  if (dialog == nullptr) return false;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  const std::string folder = smoke::currentFolder(chooser);
  if (folder.empty()) return false;  // still loading
  if (!checked) {
    checked = true;
    const std::string shown = gtk_window_get_title(GTK_WINDOW(dialog));
    if (shown != title) probe.fail("file dialog titled \"" + shown + "\", not \"" + title + "\"");
    if (folder != startsIn.string())
      probe.fail(title + " opened in " + folder + ", not " + startsIn.string());
    std::cout << "dialog: " << shown << " in " << folder << std::endl;
    if (!chooseIn.empty() && chooseIn != startsIn) {
      // The chooser loads the new folder in its own time, so the answer has to wait for a later
      // tick.
      gtk_file_chooser_set_current_folder(chooser, chooseIn.c_str());
      return false;
    }
  }
  // Accepting before the move is complete could save into the old folder.
  if (!chooseIn.empty() && folder != chooseIn.string()) return false;
  // Reset for the next dialog, which would otherwise go unchecked.
  checked = false;
  gtk_dialog_response(GTK_DIALOG(dialog), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
  return true;
}

// The backup field's dialog shows backups first, with every file one choice away.
bool checkBackupDialog(const std::filesystem::path& startsIn) {
  GtkFileChooserDialog* dialog = openFileDialog();
  if (dialog == nullptr) return false;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  const char* name = filter != nullptr ? gtk_file_filter_get_name(filter) : nullptr;
  if (name == nullptr || std::string(name) != "Velmora backup (*.vlbackup)") {
    probe.fail(std::string("backup dialog filter ") + (name != nullptr ? name : "none"));
  }
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  // The returned list must be freed here, while the filters in it stay with the chooser.
  if (g_slist_length(filters) != 2) probe.fail("backup dialog without an \"All files\" choice");
  g_slist_free(filters);
  // An empty folder to choose and false for accept mean that the dialog is checked where it opened
  // and then cancelled.
  return answerFileDialog("Open backup file", startsIn, {}, false);
}

// Stores the chosen path, "cancelled" from the script, or "failed" when the script gave no value,
// so that tick stops waiting and reports a script error too.
void onBillSaved(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  gchar* text = value != nullptr ? jsc_value_to_string(value) : nullptr;
  probe.savedBill = text != nullptr ? text : "failed";
  g_free(text);
  if (value != nullptr) g_object_unref(value);
}

void saveBill(WebKitWebView* view) {
  // tick takes a non-empty text as the answer, so without this the second save would be judged by
  // the first one's path.
  probe.savedBill.clear();
  webkit_web_view_call_async_javascript_function(view, kSaveBill, -1, nullptr, nullptr, nullptr,
                                                 nullptr, onBillSaved, nullptr);
}

void takeScreenshot(GtkWindow* window) {
  probe.stage = "taking the screenshot";
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))),
                               WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, onSnapshot, window);
}

// Each branch returns after its step, and each return keeps the timer alive, because most stages
// need several calls before what they wait for is there.
gboolean tick(gpointer) {
  if (probe.busy) return G_SOURCE_CONTINUE;
  GtkWindow* window = smoke::pageWindow();
  // True before the window appears and again after it has closed.
  if (window == nullptr) return G_SOURCE_CONTINUE;
  // Same name twice: the second gets a number and neither replaces the other.
  const auto downloads = probe.home / "Downloads";
  if (probe.stage == "waiting for the first download") {
    if (downloaded(downloads / "report.csv")) {
      probe.stage = "waiting for the second download";
      startDownload(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))));
    }
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "waiting for the second download") {
    if (downloaded(downloads / "report (1).csv")) {
      // Looked at again once the numbered file is there, as the second download could have changed
      // the first.
      if (!downloaded(downloads / "report.csv")) probe.fail("the first download was replaced");
      askPrompt(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))));
    }
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "answering a prompt") {
    // The stage is left in onPromptAnswered, not here. Until then a call that finds no open prompt
    // does nothing.
    answerPrompt();
    return G_SOURCE_CONTINUE;
  }
  auto* page = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  const auto bills = probe.home / "bills";
  // The first bill dialog opens in Downloads; the user picks another folder, and the next bill
  // dialog opens there.
  if (probe.stage == "prompt answered") {
    probe.stage = "saving the first bill";
    // The folder must exist before the dialog can be moved into it.
    std::filesystem::create_directories(bills);
    saveBill(page);
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "saving the first bill") {
    if (answerFileDialog("Save bill PDF", downloads, bills, true))
      probe.stage = "first bill answered";
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "first bill answered") {
    // Answering the dialog is not the end of the save: the page still has to write the file. Its
    // script returns the path only after that write, so the bytes can be read once this text is
    // set.
    if (probe.savedBill.empty()) return G_SOURCE_CONTINUE;
    if (probe.savedBill != (bills / "VL-2026-00001.pdf").string())
      probe.fail("bill saved as " + probe.savedBill);
    if (read(bills / "VL-2026-00001.pdf") != "%PDF-1.3 bill") probe.fail("the saved bill's bytes");
    probe.stage = "saving the second bill";
    saveBill(page);
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "saving the second bill") {
    // The cancelled dialog gives the page no path, so its script returns "cancelled" without
    // writing.
    if (answerFileDialog("Save bill PDF", bills, {}, false)) probe.stage = "second bill answered";
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "second bill answered") {
    if (probe.savedBill.empty()) return G_SOURCE_CONTINUE;
    if (probe.savedBill != "cancelled") probe.fail("a cancelled save answered " + probe.savedBill);
    probe.stage = "opening the backup field";
    webkit_web_view_call_async_javascript_function(page, kOpenBackupField, -1, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
    return G_SOURCE_CONTINUE;
  }
  if (probe.stage == "opening the backup field") {
    // Expects Documents although the bill dialogs last stood in bills, so the folder picked for
    // bills must not carry over to this field.
    if (checkBackupDialog(probe.home / "Documents")) takeScreenshot(window);
    return G_SOURCE_CONTINUE;
  }
  if (probe.pageChecked) return G_SOURCE_CONTINUE;
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  // A script started now could run in a document that is about to be replaced.
  if (webkit_web_view_is_loading(view)) return G_SOURCE_CONTINUE;

  // The stage changes at once, so title, size and address are checked a single time even if the
  // page check has to be repeated.
  if (probe.stage == "waiting for the window") {
    probe.stage = "checking the page";
    if (std::string(gtk_window_get_title(window)) != "Velmora") probe.fail("window title");
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    if (width != 1280 || height != 800) {
      probe.fail("window size " + std::to_string(width) + "x" + std::to_string(height));
    }
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr || std::string(uri) != "velmora://localhost/index.html") {
      probe.fail(std::string("start page ") + (uri != nullptr ? uri : "none"));
    }
  }
  probe.busy = true;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  // The web view hands the script a variable of this name, so the path needs no quoting inside the
  // script text.
  g_variant_builder_add(&arguments, "{sv}", "GRANTED", g_variant_new_string(probe.granted.c_str()));
  webkit_web_view_call_async_javascript_function(view, kPageCheck, -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, onPageChecked, window);
  return G_SOURCE_CONTINUE;
}

// The run has not returned at this point, so the cleanup in main is out of reach and the temporary
// folder is removed here. The process then ends without unwinding. Code 3 tells this apart from 1
// for failed checks and 2 for wrong usage.
gboolean giveUp(gpointer) {
  std::cerr << "FAIL: gave up while " << probe.stage << std::endl;
  std::error_code ignored;
  std::filesystem::remove_all(probe.root, ignored);
  std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: host_first_screen ARTIFACT_FOLDER" << std::endl;
    return 2;
  }
  probe.artifacts = argv[1];
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/velmora-smoke-XXXXXX";
  const std::filesystem::path home = mkdtemp(pattern);
  probe.root = home;
  probe.home = home / "home";
  std::filesystem::create_directories(probe.home / "Documents");
  // Before GLib reads and caches them; no user-dirs file, so downloads go to ~/Downloads.
  setenv("HOME", probe.home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);

  // A folder the folder dialog returned in an earlier run.
  probe.granted = home / "granted";
  std::filesystem::create_directories(probe.granted);
  const auto dataFolder = home / "data" / "com.velmorasalon.desktop";
  std::filesystem::create_directories(dataFolder);
  // The temporary stream closes at the end of this statement, so the list is complete on disk
  // before the host starts. It holds a JSON array with one path.
  std::ofstream(dataFolder / host::shell::GRANTED_FOLDERS_FILE)
      << "[\"" << probe.granted.string() << "\"]";

  host::shell::ShellEnvironment env;
  env.files = [] { return embed::interfaceFiles(); };
  env.services.makeRuntime = host::webview::makeGtkRuntime;
  // Notes the path and then calls the real handler, so the page gets genuine answers. The inner
  // block releases the lock before the request is handled, which keeps a slow request from holding
  // up others.
  env.services.dispatch = [](const backend::LocalRequest& request) {
    {
      std::lock_guard lock(probe.mutex);
      probe.corePaths.push_back(request.path);
    }
    return backend::handleLocalRequest(request);
  };
  env.services.data = host::shell::coreDataServices();
  env.services.dataFolder = host::shell::userDataFolder();
  env.services.cacheFolder = host::shell::userCacheFolder();
  env.services.err = &std::cerr;

  // Both timers are set before the run because it blocks until the program ends, and its main loop
  // is what fires them.
  g_timeout_add(200, tick, nullptr);
  // A bound so a broken display or page never hangs the suite.
  g_timeout_add_seconds(90, giveUp, nullptr);
  const int code = host::shell::run_shell(env);

  if (code != 0) probe.fail("exit code " + std::to_string(code));
  // Checked after the run and before the folder is removed, as it needs what the program left
  // behind.
  if (!std::filesystem::exists(env.services.dataFolder / "velmora.db")) {
    probe.fail("no database in the data folder");
  }
  // A folder that cannot be removed does not turn a passed run into a failed one.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  for (const auto& failure : probe.failures) std::cerr << "FAIL: " << failure << std::endl;
  return probe.failures.empty() ? 0 : 1;
}
