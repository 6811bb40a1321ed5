/*
 * Receives an uploaded backup into the staging folder, and opens a backup file into a summary and
 * a staged file of rows. These are separate steps: receiveBackupFile keeps the bytes under a
 * handle without looking into them, while openBackupFile decrypts, outlines and checks them. One
 * TurnState behind a mutex records who holds the turn, and an OpeningTurn is valid only while its
 * id equals the holder there. openBackupFile takes no turn itself, so its caller has to.
 */
#include "core/backup/backup_open.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include "core/auth/gate.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_outline.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/backup_text_reader.hpp"
#include "core/backup/restore_rows.hpp"
#include "core/backup/restore_rules.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

constexpr std::string_view kUploadPath = "/api/backup/upload";
constexpr const char* kNotReceived = "The backup file did not arrive whole. Please try again.";
constexpr const char* kTooLarge = "This file is too large to be a backup.";

constexpr double kLargestCount = 9007199254740992.0;  // 2^53

double countOf(const BackupOutline& outline, const std::string& table) {
  const auto found = outline.counts.find(table);
  return found != outline.counts.end() && found->second.isNumber ? found->second.value : 0;
}

Json summaryOf(const BackupOutline& outline) {
  // Each count was checked to lie in 0..2^53; their sum is kept there too.
  double total = 0;
  for (const auto& [table, count] : outline.counts) {
    // Tables with a leading underscore, such as "_meta", are left out of the total shown to the
    // user.
    if (!table.starts_with('_') && count.isNumber) total += count.value;
  }
  std::map<std::string, std::size_t> skipped;
  for (const TableOutline& table : outline.tableList) {
    // Added up by name, so lists that share a name give one entry.
    if (table.skipped > 0) skipped[table.name] += table.skipped;
  }
  Json skippedList = Json::array();
  for (const auto& [table, count] : skipped) {
    skippedList.push_back(Json{{"table", table}, {"count", count}});
  }
  return Json{{"salonName", outline.salonName},
              {"createdAt", outline.createdAt},
              {"recordTotal", std::min(total, kLargestCount)},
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
      // Reached only if finish() did not throw, which means the tag verified; the error that
      // stopped the reading then goes on unchanged.
      throw;
    }
    // The rows are already on disk by now. If this throws, `rows` goes out of scope and no
    // KeptFile is made of them.
    checkOutline(outline);
    writer.finish(planOf(outline));
  }
  return KeptFile{std::move(rows), summaryOf(outline)};
}

namespace {

struct TurnState {
  std::mutex mutex;
  std::uint64_t holder = 0;  // 0 while nobody holds the turn
  // Starts at 1 because 0 means nobody. Each turn gets a new number, so a stalled holder is not
  // mistaken for its successor.
  std::uint64_t next = 1;
  bool receiving = false;  // the holder is an upload
  std::int64_t movedAtMs = 0;
  std::uint64_t movedPieces = 0;  // STALLED_UPLOAD_BYTES received by then
};

TurnState& turnState() {
  static TurnState state;
  return state;
}

std::mutex assumedMutex;
std::optional<std::uint64_t> assumedFree;

// Half of what the disk of the staging folder has free now.
std::uint64_t uploadRoom() {
  {
    std::lock_guard lock(assumedMutex);
    if (assumedFree) return *assumedFree / 2;
  }
  std::error_code error;
  const auto space = std::filesystem::space(stagingFolder(), error);
  if (error) return MAX_RECEIVED_BACKUP_BYTES;  // the write itself then says when the disk fills
  return space.available / 2;
}

}  // namespace

OpeningTurn::~OpeningTurn() {
  if (id_ == 0) return;
  auto& state = turnState();
  std::lock_guard lock(state.mutex);
  // A stalled upload may have lost the turn already; clearing the holder without this test would
  // end the successor's turn.
  if (state.holder == id_) state.holder = 0;
}

bool OpeningTurn::received(std::uint64_t total) {
  auto& state = turnState();
  std::lock_guard lock(state.mutex);
  if (id_ == 0 || state.holder != id_) return false;
  // The clock restarts only when another whole piece of 1 MiB is in: at 2.5 MiB `pieces` is 2, and
  // the next restart comes at 3 MiB. A trickle of bytes therefore does not keep the turn.
  const std::uint64_t pieces = total / STALLED_UPLOAD_BYTES;
  if (!state.receiving || pieces > state.movedPieces) {
    state.receiving = true;
    state.movedPieces = pieces;
    state.movedAtMs = util::nowMs();
  }
  return true;
}

OpeningTurn tryOpeningTurn() {
  auto& state = turnState();
  std::lock_guard lock(state.mutex);
  const std::int64_t now = util::nowMs();
  // Only an upload can stall. A holder that is not receiving keeps the turn however long it works.
  const bool stalled = state.receiving && now - state.movedAtMs >= STALLED_UPLOAD_MS;
  if (state.holder != 0 && !stalled) return {};
  state.holder = state.next++;
  state.receiving = false;
  state.movedAtMs = now;
  state.movedPieces = 0;
  return OpeningTurn(state.holder);
}

void assumeFreeDiskSpace(std::optional<std::uint64_t> bytes) {
  std::lock_guard lock(assumedMutex);
  assumedFree = bytes;
}

bool isBackupUpload(std::string_view method, std::string_view target) {
  const auto query = target.find('?');
  // Without a query `find` gives npos and the whole target is compared. "/api/backup/upload?x=1"
  // matches, "/api/backup/uploads" does not.
  return method == "POST" && target.substr(0, query) == kUploadPath;
}

api::ApiResponse receiveBackupFile(std::string_view bearerToken, const BodyReader& read) {
  const auto drain = [&read] { read([](const char*, std::size_t) { return true; }); };
  auto caller = auth::requireOwnerOrFirstRun(bearerToken);
  if (auto* refusal = std::get_if<api::ApiResponse>(&caller)) {
    drain();
    return std::move(*refusal);
  }
  auto turn = tryOpeningTurn();
  if (!turn.owned()) {
    drain();
    return api::errorResponse(409, ANOTHER_OPEN_RUNS);
  }
  // Marks the turn as an upload before the first byte. Otherwise a sender that delivers nothing
  // would not count as stalled and would block the turn.
  turn.received(0);

  const std::uint64_t room = std::min(uploadRoom(), MAX_RECEIVED_BACKUP_BYTES);
  auto staged = StagedFile::create("received");
  std::ofstream out(staged->path(), std::ios::binary | std::ios::trunc);
  std::uint64_t total = 0;
  bool tooLarge = false;
  bool noRoom = false;
  bool lostTurn = false;
  bool writeFailed = false;
  const bool whole = read([&](const char* data, std::size_t size) {
    total += size;
    // Asked before the room, because `room` can equal this limit; both tests then hold at once,
    // and the size is the cause to report.
    if (total > MAX_RECEIVED_BACKUP_BYTES) {
      tooLarge = true;
      return false;
    }
    if (total > room) {
      noRoom = true;
      return false;
    }
    if (!turn.received(total)) {
      lostTurn = true;
      return false;
    }
    out.write(data, static_cast<std::streamsize>(size));
    writeFailed = !out;
    return !writeFailed;
  });
  out.close();
  // A transfer stopped by the sink may also be answered as not whole, so the causes noted there
  // are told first, and `whole` is left for a body that broke off by itself.
  if (tooLarge) return api::errorResponse(413, kTooLarge);
  if (noRoom) return api::errorResponse(507, NO_ROOM_FOR_UPLOAD);
  if (lostTurn) return api::errorResponse(408, kNotReceived);
  if (writeFailed || out.fail()) return api::errorResponse(507, cannotSaveSentence());
  if (!whole) return api::errorResponse(400, kNotReceived);
  // Only here does the staged file gain an owner that outlives this call; with the returns above
  // it goes when `staged` does.
  return api::okResponse(Json{{"upload", receivedBackups().keep(KeptFile{std::move(staged), {}})}});
}

}  // namespace velmora::backup
