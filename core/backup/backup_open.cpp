#include "core/backup/backup_open.hpp"

#include <fstream>
#include <map>
#include <variant>

#include "core/auth/gate.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_outline.hpp"
#include "core/backup/backup_text_reader.hpp"
#include "core/backup/restore_rows.hpp"

namespace velmora::backup {
namespace {

constexpr std::string_view kUploadPath = "/api/backup/upload";
constexpr const char* kNotReceived = "The backup file did not arrive whole. Please try again.";
constexpr const char* kTooLarge = "This file is too large to be a backup.";
constexpr const char* kCannotStage = "Could not save the backup file on this device.";

constexpr double kMaxCount = 9007199254740992.0;  // 2^53

double countOf(const BackupOutline& outline, const std::string& table) {
  const auto found = outline.counts.find(table);
  return found != outline.counts.end() && found->second.isNumber ? found->second.value : 0;
}

Json summaryOf(const BackupOutline& outline) {
  // Each count was checked to lie in 0..2^53; their sum is kept there too.
  double total = 0;
  for (const auto& [table, count] : outline.counts) {
    if (!table.starts_with('_') && count.isNumber) total += count.value;
  }
  std::map<std::string, std::size_t> skipped;
  for (const TableOutline& table : outline.tableList) {
    if (table.skipped > 0) skipped[table.name] += table.skipped;
  }
  Json skippedList = Json::array();
  for (const auto& [table, count] : skipped) {
    skippedList.push_back(Json{{"table", table}, {"count", count}});
  }
  return Json{{"salonName", outline.salonName},
              {"createdAt", outline.createdAt},
              {"recordTotal", std::min(total, kMaxCount)},
              {"customers", countOf(outline, "customers")},
              {"bills", countOf(outline, "bills")},
              {"appointments", countOf(outline, "appointments")},
              {"skipped", std::move(skippedList)}};
}

}  // namespace

KeptFile openBackupFile(const std::filesystem::path& file, std::string_view password) {
  BackupPlainReader plain(file, password);
  auto rows = StagedFile::create("rows");
  BackupOutline outline;
  {
    RestoreRowsWriter writer(rows->path());
    try {
      outline = readBackupText(
          [&plain](char* out, std::size_t capacity) { return plain.read(out, capacity); },
          [&writer](const RestoredRow& row) { writer.add(row); });
    } catch (...) {
      // A wrong password or a damaged file is told before anything its text held.
      plain.finish();
      throw;
    }
    checkOutline(outline);
    writer.finish(planOf(outline));
  }
  return KeptFile{std::move(rows), summaryOf(outline)};
}

std::unique_lock<std::mutex> tryOpeningTurn() {
  static std::mutex turn;
  return std::unique_lock(turn, std::try_to_lock);
}

bool isBackupUpload(std::string_view method, std::string_view target) {
  const auto query = target.find('?');
  return method == "POST" && target.substr(0, query) == kUploadPath;
}

api::ApiResponse receiveBackupFile(std::string_view bearerToken, const BodyReader& read) {
  const auto drain = [&read] { read([](const char*, std::size_t) { return true; }); };
  auto caller = auth::requireOwnerOrFirstRun(bearerToken);
  if (auto* refusal = std::get_if<api::ApiResponse>(&caller)) {
    drain();
    return std::move(*refusal);
  }
  const auto turn = tryOpeningTurn();
  if (!turn.owns_lock()) {
    drain();
    return api::errorResponse(409, ANOTHER_OPEN_RUNS);
  }

  auto staged = StagedFile::create("received");
  std::ofstream out(staged->path(), std::ios::binary | std::ios::trunc);
  std::uint64_t total = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  const bool whole = read([&](const char* data, std::size_t size) {
    total += size;
    if (total > MAX_RECEIVED_BACKUP_BYTES) {
      tooLarge = true;
      return false;
    }
    out.write(data, static_cast<std::streamsize>(size));
    writeFailed = !out;
    return !writeFailed;
  });
  out.close();
  if (tooLarge) return api::errorResponse(413, kTooLarge);
  if (writeFailed || out.fail()) return api::errorResponse(507, kCannotStage);
  if (!whole) return api::errorResponse(400, kNotReceived);
  return api::okResponse(Json{{"upload", receivedBackups().keep(KeptFile{std::move(staged), {}})}});
}

}  // namespace velmora::backup
