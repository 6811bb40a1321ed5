/*
 * Looks up a call's action and method in one table and runs the handler found there. A made backup
 * stays in the staging folder under a ticket: save-file copies it and records the success in one
 * call, while download hands out the bytes and leaves the recording to a later file-saved with the
 * same ticket. A restore takes two calls: open decrypts the chosen file and answers a handle, and
 * restore writes what that handle stands for. Tickets, handles and received files are kept in
 * process-wide tables, so the calls of one sequence may run on different threads.
 */
#include "core/backup/backup_routes.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "core/api/body_fields.hpp"
#include "core/auth/gate.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_open.hpp"
#include "core/backup/backup_runner.hpp"
#include "core/backup/backup_scheduler.hpp"
#include "core/backup/backup_settings.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/drive_target.hpp"
#include "core/backup/drive_token.hpp"
#include "core/backup/opened_backups.hpp"
#include "core/backup/restore.hpp"
#include "core/files/chosen_files.hpp"
#include "core/files/file_write_scope.hpp"
#include "core/store/table_names.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/base64.hpp"
#include "core/util/random.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

using api::ApiResponse;
using api::errorResponse;
using api::okResponse;
using api::RouteCall;

constexpr const char* kBadAutoMode = "Automatic backup must be off, drive or folder.";
constexpr const char* kBadFolder = "The backup folder must be a text.";
constexpr const char* kBadLastBackup = "Only null can be saved as the last backup time.";
constexpr const char* kNotChangeable = "These backup settings cannot be changed.";
constexpr const char* kUnknownTicket = "This backup file is no longer known. Save a backup again.";
constexpr const char* kNoFile = "Choose a backup file first.";
constexpr const char* kNoPasswordTyped = "Type the backup password.";
constexpr const char* kOpenAgain = "Open the backup again before restoring.";
constexpr const char* kChooseAgain = "Choose the backup file again.";
constexpr const char* kNotChosen = "Choose the backup file in the open dialog.";
constexpr const char* kNoSavePath = "Could not save the backup file.";

// Reduces the gate's answer to the refusal alone: a value must be returned to the caller as it is,
// and nullopt means that the owner is calling and the handler may go on.
std::optional<ApiResponse> ownerRefusal(const RouteCall& call) {
  auto gate = auth::requireOwner(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&gate)) return std::move(*refusal);
  return std::nullopt;
}

ApiResponse refusalOf(const BackupError& error) {
  // The cast finds a DriveError behind the base reference, which works because the handlers catch
  // by reference and so keep the thrown type. A DriveError answers with its own status, every
  // other BackupError with 400.
  if (const auto* drive = dynamic_cast<const DriveError*>(&error)) {
    return errorResponse(drive->answerStatus(), drive->what());
  }
  return errorResponse(400, error.what());
}

// BackupSettings carries the backup password, so the handlers send settings to the page only in
// the form settingsForPage gives them.
ApiResponse settingsAnswer(const BackupSettings& settings) {
  return okResponse(Json{{"settings", settingsForPage(settings)}});
}

// The members the Backup tab writes; anything else is refused rather than dropped.
std::variant<BackupSettingsChange, ApiResponse> changeOf(const Json& body) {
  if (!body.is_object()) return errorResponse(400, kNotChangeable);
  BackupSettingsChange change;
  // The change is handed back only after the last member has passed, so one bad member refuses the
  // whole body and nothing of it is saved. An empty object passes and sets nothing.
  for (const auto& [member, value] : body.items()) {
    if (member == "password") {
      // The type test must come first, because get_ref throws on a value that is no text. The
      // length counts UTF-16 units, so a character outside the basic plane, such as most emoji,
      // counts as two.
      if (!value.is_string() ||
          util::utf16Length(value.get_ref<const std::string&>()) < MIN_BACKUP_PASSWORD_UNITS) {
        return errorResponse(400, SHORT_BACKUP_PASSWORD);
      }
      change.password = value.get<std::string>();
    } else if (member == "auto") {
      const auto mode =
          value.is_string() ? autoModeFromId(value.get_ref<const std::string&>()) : std::nullopt;
      if (!mode) return errorResponse(400, kBadAutoMode);
      change.autoMode = mode;
    } else if (member == "folder") {
      if (!value.is_null() && !value.is_string()) return errorResponse(400, kBadFolder);
      // Only a folder the folder dialog returned; typed text could name any place.
      if (value.is_string() && !value.get_ref<const std::string&>().empty() &&
          !isGrantedBackupFolder(value.get_ref<const std::string&>())) {
        return errorResponse(400, NO_BACKUP_FOLDER);
      }
      // Null and the empty text both get this far without a grant, and runBackup treats either one
      // as having no folder.
      change.folder = value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
    } else if (member == "lastBackupAt") {
      if (!value.is_null()) return errorResponse(400, kBadLastBackup);
      // The empty optional is itself the new value and clears the stored time; a member that the
      // change never assigns keeps what is stored.
      change.lastBackupAt = std::optional<std::string>();
    } else {
      return errorResponse(400, kNotChangeable);
    }
  }
  return change;
}

// Files handed to the page's save dialog whose success is not recorded yet. One use each.
class SavedFileTickets {
 public:
  // 30 * 60 * 1000 is 1,800,000 ms, half an hour. A ticket of exactly that age is already expired.
  static constexpr std::int64_t KEPT_MS = 30LL * 60 * 1000;

  void admit(std::string ticket) {
    std::lock_guard lock(mutex_);
    // Expired tickets go whenever one is added or redeemed, so downloads that were never confirmed
    // do not pile up and no timer is needed.
    dropExpired();
    tickets_.emplace_back(std::move(ticket), util::nowMs());
  }

  bool redeem(std::string_view ticket) {
    std::lock_guard lock(mutex_);
    dropExpired();
    // Finding and removing happen under one lock, so of two calls with the same ticket only one
    // sees a count above 0 and records the backup.
    return std::erase_if(tickets_, [&](const auto& entry) { return entry.first == ticket; }) > 0;
  }

 private:
  // The caller must already hold mutex_. Taking it here as well would lock a std::mutex twice on
  // one thread, which is not allowed.
  void dropExpired() {
    const std::int64_t now = util::nowMs();
    std::erase_if(tickets_, [&](const auto& entry) { return now - entry.second >= KEPT_MS; });
  }

  std::mutex mutex_;
  // Each ticket with the util::nowMs() reading at which it was admitted.
  std::vector<std::pair<std::string, std::int64_t>> tickets_;
};

SavedFileTickets& savedFileTickets() {
  // Built on first use, which the language makes thread-safe, and kept until the process ends. A
  // restart forgets the tickets, and file-saved then answers kUnknownTicket.
  static SavedFileTickets tickets;
  return tickets;
}

ApiResponse readSettings(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  return settingsAnswer(loadBackupSettings());
}

ApiResponse saveSettings(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  auto change = changeOf(call.body);
  if (auto* refusal = std::get_if<ApiResponse>(&change)) return *refusal;
  return settingsAnswer(saveBackupSettings(std::get<BackupSettingsChange>(change)));
}

ApiResponse runNow(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const Json* target = api::bodyField(call.body, "target");
  // A missing target or one that is no text becomes "", which backupTargetOf reads as the file
  // target, so {"target": 5} makes a file instead of being refused.
  const BackupTarget chosen = backupTargetOf(
      target != nullptr && target->is_string() ? target->get_ref<const std::string&>() : "");
  try {
    BackupRun run = runBackup(chosen);
    // Without a file the backup already went to Drive or the folder and runBackup recorded it, so
    // the settings loaded here include the new backup time.
    if (!run.file) {
      return okResponse(
          Json{{"label", run.label}, {"settings", settingsForPage(loadBackupSettings())}});
    }
    // The made file stays in the staging folder: the desktop saves it through the core
    // (save-file), a browser fetches it (download); neither ever holds it in a JSON answer.
    const std::string ticket =
        madeBackups().keep(KeptFile{std::move(run.file->file), Json{{"name", run.file->name}}});
    // No settings go with this answer, because nothing is recorded until the page calls save-file
    // or file-saved.
    return okResponse(Json{{"label", run.label},
                           {"ticket", ticket},
                           {"file", {{"name", run.file->name}, {"type", BACKUP_FILE_TYPE}}}});
  } catch (const BackupError& error) {
    return refusalOf(error);
  }
}

// The made file's bytes for a browser's download, once per ticket. The ticket then waits for
// the page's file-saved, which records the backup.
ApiResponse downloadMadeFile(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const std::string ticket = call.query.get("ticket").value_or("");
  const auto made = ticket.empty() ? nullptr : madeBackups().find(ticket);
  if (!made) return errorResponse(400, kUnknownTicket);
  // The ticket leaves the table before the bytes are sent, yet the file remains usable: `made`
  // still holds it and is passed on as the last member of the FileAnswer.
  madeBackups().forget(ticket);
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(made->file->path(), sizeError);
  if (sizeError) return errorResponse(400, kUnknownTicket);
  // Admitted only once the size is known, so a file that could not be read gets no ticket that
  // file-saved would record as a backup.
  savedFileTickets().admit(ticket);
  const Json& name = made->summary["name"];
  ApiResponse answer = okResponse(Json::object());
  answer.file = std::make_shared<const api::FileAnswer>(api::FileAnswer{
      made->file->path(), size, std::string(BACKUP_FILE_TYPE),
      name.is_string() ? name.get<std::string>() : std::string("backup") + BACKUP_EXTENSION.data(),
      made});
  return answer;
}

ApiResponse fileSaved(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const Json* ticket = api::bodyField(call.body, "ticket");
  // Redeeming is part of the test and uses the ticket up, so a repeated call ends here and cannot
  // move the backup time again. The type test before it keeps get_ref from throwing.
  if (ticket == nullptr || !ticket->is_string() ||
      !savedFileTickets().redeem(ticket->get_ref<const std::string&>())) {
    return errorResponse(400, kUnknownTicket);
  }
  recordBackupSuccess(FILE_TARGET_LABEL);
  return settingsAnswer(loadBackupSettings());
}

ApiResponse runAutomatic(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const AutoBackupResult result = runAutoBackup();
  // A failed backup is still an ok answer, with "failed" as its result. The settings are loaded
  // after the run, so they include the error or the success it recorded.
  return okResponse(Json{{"result", autoBackupResultId(result)},
                         {"settings", settingsForPage(loadBackupSettings())}});
}

ApiResponse progress(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const auto running = currentBackupProgress();
  // Both members are present even when nothing runs, so the page reads the same shape each time
  // and tests for null.
  if (!running) return okResponse(Json{{"stage", nullptr}, {"target", nullptr}});
  return okResponse(
      Json{{"stage", backupStageId(running->stage)}, {"target", backupTargetId(running->target)}});
}

ApiResponse startScheduler(const RouteCall& call) {
  // A session is enough here, while settings and backup runs ask for the owner.
  auto gate = auth::requireSession(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&gate)) return *refusal;
  return okResponse(Json{{"started", startBackupScheduler()}});
}

// Whether the backup to open is a file in Google Drive: any other source named wins.
bool namesDriveFile(const Json& body) {
  const auto names = [&body](const char* field) {
    const Json* value = api::bodyField(body, field);
    return value != nullptr && value->is_string();
  };
  // This must agree with the order in which openSource picks its source, because openBackup stores
  // the result as fromDrive and a first-run restore removes the Drive token when that is false.
  // Only texts count: {"upload": null, "driveFileId": "x"} names a Drive file, and adding a text
  // "path" to it makes it false.
  return !names("upload") && !names("path") && !names("file") && names("driveFileId");
}

// Where the backup to open is: a file received from the page, the file the desktop's open dialog
// chose, a file in Google Drive, or (for callers of old) the file as base64 text.
std::variant<std::filesystem::path, std::shared_ptr<StagedFile>, ApiResponse> openSource(
    const Json& body) {
  const Json* upload = api::bodyField(body, "upload");
  const Json* path = api::bodyField(body, "path");
  const Json* file = api::bodyField(body, "file");
  const Json* driveFileId = api::bodyField(body, "driveFileId");
  if (upload != nullptr && upload->is_string()) {
    const auto received = receivedBackups().find(upload->get_ref<const std::string&>());
    if (!received) return errorResponse(400, kChooseAgain);
    // The caller gets a share in the staged file, so it stays owned during the opening even if its
    // entry leaves receivedBackups meanwhile.
    return received->file;
  }
  if (path != nullptr && path->is_string()) {
    const std::filesystem::path chosen(path->get_ref<const std::string&>());
    // The path comes from the request body and could name any file, so it counts only when it is
    // one the open dialog chose.
    if (!files::isChosenFile(chosen)) return errorResponse(403, kNotChosen);
    return chosen;
  }
  if (namesDriveFile(body)) {
    auto staged = StagedFile::create("received");
    // driveFileId needs no null check here, since namesDriveFile has just found it to be a text.
    downloadDriveBackup(driveFileId->get_ref<const std::string&>(), staged->path());
    return staged;
  }
  if (file == nullptr || !file->is_string()) return errorResponse(400, kNoFile);
  auto decoded = util::base64ToBytes(file->get_ref<const std::string&>());
  if (!decoded) return errorResponse(400, kNoFile);
  auto staged = StagedFile::create("received");
  std::ofstream out(staged->path(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(decoded->data()),
            static_cast<std::streamsize>(decoded->size()));
  // Closing comes before the test because it flushes the buffer: a full disk may show up only
  // then, and testing earlier would pass on a file that is cut short.
  out.close();
  if (!out) return errorResponse(507, cannotSaveSentence());
  return staged;
}

ApiResponse openBackup(const RouteCall& call) {
  auto caller = auth::requireOwnerOrFirstRun(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&caller)) return *refusal;
  const Json* password = api::bodyField(call.body, "password");
  // Checked before the turn is taken and the source fetched, so a call without a password neither
  // blocks another opening nor starts a Drive download.
  if (password == nullptr || !password->is_string() ||
      password->get_ref<const std::string&>().empty()) {
    return errorResponse(400, kNoPasswordTyped);
  }
  // The turn covers fetching the source as well as decrypting it. A call that finds it taken is
  // answered 409 at once instead of holding a worker thread while it waits.
  const auto turn = tryOpeningTurn();
  if (!turn.owned()) return errorResponse(409, ANOTHER_OPEN_RUNS);
  try {
    auto source = openSource(call.body);
    if (auto* refusal = std::get_if<ApiResponse>(&source)) return *refusal;
    const auto* staged = std::get_if<std::shared_ptr<StagedFile>>(&source);
    // `source` keeps its share in a staged file until the try block ends, so this path stays good
    // while openBackupFile reads it.
    const std::filesystem::path file =
        staged != nullptr ? (*staged)->path() : std::get<std::filesystem::path>(source);
    KeptFile opened = openBackupFile(file, password->get_ref<const std::string&>());
    opened.fromDrive = namesDriveFile(call.body);
    // Copied now because `opened` is moved into openedBackups while the answer is built.
    Json summary = opened.summary;
    // A received file stays until it opens, so that a mistyped password costs no new upload.
    if (const Json* upload = api::bodyField(call.body, "upload")) {
      receivedBackups().forget(upload->get_ref<const std::string&>());
    }
    return okResponse(
        Json{{"handle", openedBackups().keep(std::move(opened))}, {"summary", std::move(summary)}});
  } catch (const BackupError& error) {
    return refusalOf(error);
  } catch (const std::runtime_error& error) {
    // Content that decrypted but is no JSON: the file is not one this program wrote.
    return errorResponse(400, error.what());
  }
}

// An array keeps the tables in the order the restore reported them, for example [{"table":
// "users", "count": 2}].
Json tableCountList(const std::vector<TableCount>& counts) {
  Json list = Json::array();
  for (const auto& [table, count] : counts)
    list.push_back(Json{{"table", table}, {"count", count}});
  return list;
}

ApiResponse restoreOpened(const RouteCall& call) {
  auto caller = auth::requireOwnerOrFirstRun(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&caller)) return *refusal;
  const Json* handle = api::bodyField(call.body, "handle");
  // A missing handle, one that is no text and one no longer kept all end as null and get the same
  // answer. Past the check below, `handle` is known to be a text.
  const auto opened = handle != nullptr && handle->is_string()
                          ? openedBackups().find(handle->get_ref<const std::string&>())
                          : nullptr;
  if (!opened) return errorResponse(400, kOpenAgain);

  // With the refusal ruled out, the variant holds the bool: true when the caller was let in
  // because no account exists yet.
  const bool firstRun = std::get<bool>(caller);
  const bool fromDrive = opened->fromDrive;
  std::optional<RestoreResult> result;
  try {
    // The callback has the last word on whether the restore goes ahead: true lets it run, and
    // false leaves `result` empty. An owner passes at once, while a first-run caller is checked
    // again, since the gate's answer may be out of date by now.
    result = restoreBackupFileIf(opened->file->path(), [=](store::RecordStore& records) {
      if (!firstRun) return true;
      if (!auth::noAccountYet(records)) return false;
      // Anyone may have connected Drive before the salon had an owner: the connection stays only
      // with the backup the owner restored from it.
      if (!fromDrive) records.remove(store::META_TABLE, DRIVE_TOKEN_ID);
      return true;
    });
  } catch (const BackupError& error) {
    return refusalOf(error);
  }
  // An account was made since the caller was let in without one.
  if (!result) return auth::notSignedIn();

  // Forgotten only after success, so after a refused restore the same handle still works and the
  // password need not be typed again.
  openedBackups().forget(handle->get_ref<const std::string&>());
  // The restored data starts its own checks when the reloaded page asks.
  resetBackupScheduler();
  return okResponse(Json{{"restored", true},
                         {"counts", tableCountList(result->counts)},
                         {"skipped", tableCountList(result->skipped)}});
}

ApiResponse receiveUpload(const RouteCall& call) {
  // A transport that streams the body answers before the router; here it came in memory.
  return receiveBackupFile(call.bearerToken, [&call](const BodySink& sink) {
    // The whole body goes to the sink as one piece, and the sink's answer is passed back. An empty
    // body counts as delivered without calling it.
    return call.bodyText.empty() || sink(call.bodyText.data(), call.bodyText.size());
  });
}

// The made file written by the core where the desktop's save dialog chose, so that a backup of
// any size never passes through the page.
ApiResponse saveMadeFile(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const Json* ticket = api::bodyField(call.body, "ticket");
  const Json* path = api::bodyField(call.body, "path");
  const auto made = ticket != nullptr && ticket->is_string()
                        ? madeBackups().find(ticket->get_ref<const std::string&>())
                        : nullptr;
  if (!made) return errorResponse(400, kUnknownTicket);
  const auto scope = files::installedFileWriteScope();
  // Without an installed scope the core may not write files anywhere, so this is refused like a
  // missing path.
  if (!scope || path == nullptr || !path->is_string()) return errorResponse(400, kNoSavePath);
  try {
    // The ticket is still kept at this point, so after either failure below the page can call
    // again with another path.
    scope->copyFile(path->get_ref<const std::string&>(), made->file->path());
  } catch (const files::ScopeError& error) {
    return errorResponse(403, error.what());
  } catch (const std::system_error& error) {
    return errorResponse(500, "The file could not be written: " + error.code().message());
  }
  madeBackups().forget(ticket->get_ref<const std::string&>());
  // Copy and record happen in one call, so this ticket never enters savedFileTickets and no
  // file-saved has to follow.
  recordBackupSuccess(FILE_TARGET_LABEL);
  return settingsAnswer(loadBackupSettings());
}

struct Action {
  std::string_view name;
  std::string_view method;
  ApiResponse (*handler)(const RouteCall&);
};

// The size must match the rows: too small does not compile, and too large adds entries with an
// empty name and a null handler. An action that takes two methods has one row for each.
constexpr std::array<Action, 12> kActions{{
    {"settings", "GET", &readSettings},
    {"settings", "PUT", &saveSettings},
    {"run", "POST", &runNow},
    {"file-saved", "POST", &fileSaved},
    {"auto", "POST", &runAutomatic},
    {"progress", "GET", &progress},
    {"scheduler", "POST", &startScheduler},
    {"open", "POST", &openBackup},
    {"restore", "POST", &restoreOpened},
    {"upload", "POST", &receiveUpload},
    {"save-file", "POST", &saveMadeFile},
    {"download", "GET", &downloadMadeFile},
}};

}  // namespace

ApiResponse handleBackup(const RouteCall& call) {
  // Tells a wrong method from an unknown action. DELETE on "settings" matches the name of both
  // settings rows but neither method, so the loop runs out and answers 405; a name with no row
  // answers 404.
  bool known = false;
  for (const auto& action : kActions) {
    if (call.action != action.name) continue;
    known = true;
    if (call.method == action.method) return action.handler(call);
  }
  return known ? errorResponse(405, "Method not allowed.") : errorResponse(404, "Not found.");
}

}  // namespace velmora::backup
