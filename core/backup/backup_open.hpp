#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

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
// anyone may ask for it: one open (receiving included) runs at a time. Owns the turn when
// owns_lock() answers true.
std::unique_lock<std::mutex> tryOpeningTurn();
inline constexpr const char* ANOTHER_OPEN_RUNS =
    "Another backup is being opened. Please wait a moment and try again.";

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
