#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "core/api/api_response.hpp"
#include "core/backup/opened_backups.hpp"

namespace velmora::backup {

// The one way a backup file is opened, whatever brought it (the page's upload, the desktop's
// open dialog, a Drive download): reads `file` once, decrypting and reading its text as a stream
// in bounded pieces, for the checks, the summary and the rows its restore writes, which go to a
// file of the staging folder (restore_rows.hpp). Nothing of it stays in memory but the summary,
// and nothing is kept unless the tag verified and the checks passed. Refusals are BackupErrors;
// text that is not JSON throws a plain std::runtime_error.
KeptFile openBackupFile(const std::filesystem::path& file, std::string_view password);

// Opening a backup costs a file's worth of disk and time, and before the first account exists
// anyone may ask for it: one open (receiving included) runs at a time. An upload whose bytes
// have stopped coming (less than STALLED_UPLOAD_BYTES in STALLED_UPLOAD_MS) loses the turn to
// the next one that asks, so that nobody can hold it by sending slowly.
class OpeningTurn {
 public:
  OpeningTurn() = default;  // holds nothing
  OpeningTurn(OpeningTurn&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  OpeningTurn& operator=(OpeningTurn&&) = delete;
  OpeningTurn(const OpeningTurn&) = delete;
  OpeningTurn& operator=(const OpeningTurn&) = delete;
  ~OpeningTurn();

  [[nodiscard]] bool owned() const { return id_ != 0; }
  // For an upload: the bytes received so far. False once the turn went to another because this
  // upload had stalled; it is then to stop.
  bool received(std::uint64_t total);

 private:
  friend OpeningTurn tryOpeningTurn();
  explicit OpeningTurn(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};
OpeningTurn tryOpeningTurn();
inline constexpr std::int64_t STALLED_UPLOAD_MS = 5'000;
inline constexpr std::uint64_t STALLED_UPLOAD_BYTES = std::uint64_t{1} << 20;
inline constexpr const char* ANOTHER_OPEN_RUNS =
    "Another backup is being opened. Please wait a moment and try again.";

// An upload may take at most half the disk space free when it starts, so that its opening (a
// plain copy about as large) still fits, and uploads kept together stay below the free space.
inline constexpr const char* NO_ROOM_FOR_UPLOAD =
    "There is not enough free space on this computer for this backup file. Free some space, "
    "then try again.";
// For tests: the free space to assume in place of the disk's; nothing restores the disk's.
void assumeFreeDiskSpace(std::optional<std::uint64_t> bytes);

// Largest backup file the page may send.
inline constexpr std::uint64_t MAX_RECEIVED_BACKUP_BYTES = std::uint64_t{16} << 30;

// For the transports: whether a request sends a backup file as its body, which then goes to
// receiveBackupFile instead of memory. `target` is the path with its query.
bool isBackupUpload(std::string_view method, std::string_view target);

// Receives the piece of a body; answers false to stop the transfer.
using BodySink = std::function<bool(const char* data, std::size_t size)>;
// Pulls the whole body through the sink; answers false when the body did not arrive whole.
using BodyReader = std::function<bool(const BodySink& sink)>;

// Answers an upload: checks the caller, then streams the body into the staging folder and keeps
// it for the "Open" that follows ({ upload: handle }). A refused caller's body is read and
// dropped.
api::ApiResponse receiveBackupFile(std::string_view bearerToken, const BodyReader& read);

}  // namespace velmora::backup
