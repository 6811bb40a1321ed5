#include "core/backup/backup_routes.hpp"

#include <array>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "core/api/body_fields.hpp"
#include "core/auth/gate.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_runner.hpp"
#include "core/backup/backup_scheduler.hpp"
#include "core/backup/backup_settings.hpp"
#include "core/backup/drive_target.hpp"
#include "core/backup/opened_backups.hpp"
#include "core/backup/restore.hpp"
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

constexpr const char* kShortPassword = "The backup password must be at least 6 characters.";
constexpr const char* kBadAutoMode = "Automatic backup must be off, drive or folder.";
constexpr const char* kBadFolder = "The backup folder must be a text.";
constexpr const char* kBadLastBackup = "Only null can be saved as the last backup time.";
constexpr const char* kNotChangeable = "These backup settings cannot be changed.";
constexpr const char* kUnknownTicket = "This backup file is no longer known. Save a backup again.";
constexpr const char* kNoFile = "Choose a backup file first.";
constexpr const char* kNoPassword = "Type the backup password.";
constexpr const char* kOpenAgain = "Open the backup again before restoring.";
constexpr std::size_t kMinPasswordUnits = 6;

std::optional<ApiResponse> ownerRefusal(const RouteCall& call) {
  auto gate = auth::requireOwner(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&gate)) return std::move(*refusal);
  return std::nullopt;
}

ApiResponse refusalOf(const BackupError& error) {
  if (const auto* drive = dynamic_cast<const DriveError*>(&error)) {
    return errorResponse(drive->answerStatus(), drive->what());
  }
  return errorResponse(400, error.what());
}

ApiResponse settingsAnswer(const BackupSettings& settings) {
  return okResponse(Json{{"settings", settingsForPage(settings)}});
}

// The members the Backup tab writes; anything else is refused rather than dropped.
std::variant<BackupSettingsChange, ApiResponse> changeOf(const Json& body) {
  if (!body.is_object()) return errorResponse(400, kNotChangeable);
  BackupSettingsChange change;
  for (const auto& [member, value] : body.items()) {
    if (member == "password") {
      if (!value.is_string() ||
          util::utf16Length(value.get_ref<const std::string&>()) < kMinPasswordUnits) {
        return errorResponse(400, kShortPassword);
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
      change.folder = value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
    } else if (member == "lastBackupAt") {
      if (!value.is_null()) return errorResponse(400, kBadLastBackup);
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
  static constexpr std::int64_t KEPT_MS = 30LL * 60 * 1000;

  std::string issue() {
    std::string ticket = util::randomId("saved");
    std::lock_guard lock(mutex_);
    dropExpired();
    tickets_.emplace_back(ticket, util::nowMs());
    return ticket;
  }

  bool redeem(std::string_view ticket) {
    std::lock_guard lock(mutex_);
    dropExpired();
    return std::erase_if(tickets_, [&](const auto& entry) { return entry.first == ticket; }) > 0;
  }

 private:
  void dropExpired() {
    const std::int64_t now = util::nowMs();
    std::erase_if(tickets_, [&](const auto& entry) { return now - entry.second >= KEPT_MS; });
  }

  std::mutex mutex_;
  std::vector<std::pair<std::string, std::int64_t>> tickets_;
};

SavedFileTickets& savedFileTickets() {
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
  const BackupTarget chosen = backupTargetOf(
      target != nullptr && target->is_string() ? target->get_ref<const std::string&>() : "");
  try {
    BackupRun run = runBackup(chosen);
    if (!run.file) {
      return okResponse(
          Json{{"label", run.label}, {"settings", settingsForPage(loadBackupSettings())}});
    }
    return okResponse(Json{{"label", run.label},
                           {"ticket", savedFileTickets().issue()},
                           {"file",
                            {{"name", run.file->name},
                             {"type", BACKUP_FILE_TYPE},
                             {"content", bytesToBase64(run.file->bytes)}}}});
  } catch (const BackupError& error) {
    return refusalOf(error);
  }
}

ApiResponse fileSaved(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const Json* ticket = api::bodyField(call.body, "ticket");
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
  return okResponse(Json{{"result", autoBackupResultId(result)},
                         {"settings", settingsForPage(loadBackupSettings())}});
}

ApiResponse progress(const RouteCall& call) {
  if (auto refusal = ownerRefusal(call)) return *refusal;
  const auto running = currentBackupProgress();
  if (!running) return okResponse(Json{{"stage", nullptr}, {"target", nullptr}});
  return okResponse(
      Json{{"stage", backupStageId(running->stage)}, {"target", backupTargetId(running->target)}});
}

ApiResponse startScheduler(const RouteCall& call) {
  auto gate = auth::requireSession(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&gate)) return *refusal;
  return okResponse(Json{{"started", startBackupScheduler()}});
}

std::int64_t countOf(const Json& counts, std::string_view table) {
  if (!counts.is_object()) return 0;
  const auto found = counts.find(table);
  return found != counts.end() && found->is_number() ? found->get<std::int64_t>() : 0;
}

Json summaryOf(const BackupDocument& doc) {
  const Json& counts = doc.contains("counts") ? doc["counts"] : Json();
  std::int64_t total = 0;
  if (counts.is_object()) {
    for (const auto& [table, count] : counts.items()) {
      if (!table.starts_with('_') && count.is_number()) total += count.get<std::int64_t>();
    }
  }
  const auto text = [&](const char* member) {
    const auto found = doc.find(member);
    return found != doc.end() && found->is_string() ? *found : Json(nullptr);
  };
  return Json{{"salonName", text("salonName")},
              {"createdAt", text("createdAt")},
              {"recordTotal", total},
              {"customers", countOf(counts, "customers")},
              {"bills", countOf(counts, "bills")},
              {"appointments", countOf(counts, "appointments")}};
}

ApiResponse openBackup(const RouteCall& call) {
  auto caller = auth::requireOwnerOrFirstRun(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&caller)) return *refusal;
  const Json* password = api::bodyField(call.body, "password");
  if (password == nullptr || !password->is_string() ||
      password->get_ref<const std::string&>().empty()) {
    return errorResponse(400, kNoPassword);
  }
  const Json* file = api::bodyField(call.body, "file");
  const Json* driveFileId = api::bodyField(call.body, "driveFileId");
  Bytes bytes;
  try {
    if (file != nullptr && file->is_string()) {
      auto decoded = util::base64ToBytes(file->get_ref<const std::string&>());
      if (!decoded) return errorResponse(400, kNoFile);
      bytes = std::move(*decoded);
    } else if (driveFileId != nullptr && driveFileId->is_string()) {
      bytes = downloadDriveBackup(driveFileId->get_ref<const std::string&>());
    } else {
      return errorResponse(400, kNoFile);
    }
  } catch (const BackupError& error) {
    return refusalOf(error);
  }

  BackupDocument doc;
  try {
    doc = decryptBackup(bytes, password->get_ref<const std::string&>());
  } catch (const BackupError& error) {
    return refusalOf(error);
  } catch (const std::runtime_error& error) {
    // Content that decrypted but is no JSON: the file is not one this program wrote.
    return errorResponse(400, error.what());
  }
  Json summary = summaryOf(doc);
  return okResponse(
      Json{{"handle", openedBackups().keep(std::move(doc))}, {"summary", std::move(summary)}});
}

ApiResponse restoreOpened(const RouteCall& call) {
  auto caller = auth::requireOwnerOrFirstRun(call.bearerToken);
  if (auto* refusal = std::get_if<ApiResponse>(&caller)) return *refusal;
  const Json* handle = api::bodyField(call.body, "handle");
  const auto doc = handle != nullptr && handle->is_string()
                       ? openedBackups().find(handle->get_ref<const std::string&>())
                       : nullptr;
  if (!doc) return errorResponse(400, kOpenAgain);

  const bool firstRun = std::get<bool>(caller);
  std::optional<std::vector<TableCount>> counts;
  try {
    counts = restoreBackupIf(*doc, [firstRun](store::RecordStore& records) {
      return !firstRun || auth::noAccountYet(records);
    });
  } catch (const BackupError& error) {
    return refusalOf(error);
  }
  // An account was made since the caller was let in without one.
  if (!counts) return auth::notSignedIn();

  openedBackups().forget(handle->get_ref<const std::string&>());
  // The restored data starts its own checks when the reloaded page asks.
  resetBackupScheduler();
  Json list = Json::array();
  for (const auto& [table, count] : *counts)
    list.push_back(Json{{"table", table}, {"count", count}});
  return okResponse(Json{{"restored", true}, {"counts", std::move(list)}});
}

struct Action {
  std::string_view name;
  std::string_view method;
  ApiResponse (*handler)(const RouteCall&);
};

constexpr std::array<Action, 9> kActions{{
    {"settings", "GET", &readSettings},
    {"settings", "PUT", &saveSettings},
    {"run", "POST", &runNow},
    {"file-saved", "POST", &fileSaved},
    {"auto", "POST", &runAutomatic},
    {"progress", "GET", &progress},
    {"scheduler", "POST", &startScheduler},
    {"open", "POST", &openBackup},
    {"restore", "POST", &restoreOpened},
}};

}  // namespace

ApiResponse handleBackup(const RouteCall& call) {
  bool known = false;
  for (const auto& action : kActions) {
    if (call.action != action.name) continue;
    known = true;
    if (call.method == action.method) return action.handler(call);
  }
  return known ? errorResponse(405, "Method not allowed.") : errorResponse(404, "Not found.");
}

}  // namespace velmora::backup
