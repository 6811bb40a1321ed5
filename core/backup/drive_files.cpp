/*
 * Lists, uploads and downloads backup files in Drive's app data folder. Requests go through
 * driveFetch, which adds the access token and turns transport failures and refusals into
 * DriveError, while trouble with the local file is a BackupError. An upload streams its multipart
 * body piece by piece from disk, and only once Drive has accepted it lists the folder again and
 * deletes what lies past the first DRIVE_KEEP_COUNT entries. A download streams to disk and leaves
 * an empty file if anything fails.
 */
#include "core/backup/drive_files.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <utility>

#include "core/backup/backup_open.hpp"

#include "core/backup/backup_staging.hpp"
#include "core/backup/drive_ids.hpp"
#include "core/backup/drive_target.hpp"
#include "core/backup/drive_token.hpp"
#include "core/net/drive_http.hpp"
#include "core/util/json.hpp"

namespace velmora::backup {
namespace {

// Newest first matters beyond display: pruning after an upload goes by position in this list.
constexpr std::string_view kListPath =
    "/drive/v3/files?spaces=appDataFolder&orderBy=createdTime%20desc&pageSize=50"
    "&fields=files(id,name,createdTime,size)";
constexpr std::string_view kDriveUploadPath = "/upload/drive/v3/files?uploadType=multipart";
constexpr std::string_view kFilesPath = "/drive/v3/files/";
constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kCannotRead = "The backup file could not be read.";

std::string sentenceFor(const net::HttpError& error) {
  if (error.failure() == net::HttpFailure::tooLarge) {
    return "Google Drive sent more data than expected.";
  }
  return "No internet connection.";
}

// One Drive request with a valid access token; an answer outside 200-299 is a refusal.
net::HttpResponse driveFetch(net::DriveRequest request) {
  // Fetched outside the try, so a failure to get a token keeps its own exception and sentence.
  request.accessToken = driveAccessToken();
  net::HttpResponse response;
  try {
    response = net::sendDriveRequest(std::move(request));
  } catch (const net::HttpError& error) {
    throw DriveError(sentenceFor(error));
  }
  if (response.status < 200 || response.status > 299) {
    throw DriveError("Google Drive error (" + std::to_string(response.status) + ")");
  }
  return response;
}

net::DriveRequest request(std::string method, std::string pathAndQuery,
                          bool transfersFile = false) {
  net::DriveRequest made;
  made.method = std::move(method);
  made.pathAndQuery = std::move(pathAndQuery);
  made.transfersFile = transfersFile;
  return made;
}

std::string textOf(const Json& entry, std::string_view name) {
  const auto found = entry.find(name);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Drive sends the size as a decimal string. "1024" gives 1024; "12a", "-5", an overflowing value,
// a JSON number or a missing field gives 0, so 0 can also mean unknown.
std::int64_t sizeOf(const Json& entry) {
  const std::string text = textOf(entry, "size");
  std::int64_t size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  return error == std::errc() && end == text.data() + text.size() && size >= 0 ? size : 0;
}

}  // namespace

std::vector<DriveBackupFile> listDriveBackups() {
  const auto response = driveFetch(request("GET", std::string(kListPath)));
  const auto answer = util::parseJson(response.body);
  if (!answer || !answer->is_object()) {
    throw DriveError("Google Drive sent an answer that could not be read.");
  }
  std::vector<DriveBackupFile> files;
  const auto list = answer->find("files");
  if (list == answer->end() || !list->is_array()) return files;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    std::string id = textOf(entry, "id");
    // Pruning puts these ids into a request path unescaped, so an entry that fails the check must
    // not get into the list.
    if (!isValidDriveFileId(id)) continue;
    files.push_back(
        {std::move(id), textOf(entry, "name"), textOf(entry, "createdTime"), sizeOf(entry)});
  }
  return files;
}

// The body is head, file bytes, tail. The head holds the JSON metadata part and the headers of the
// file part; the tail is the closing delimiter.
DriveUploadFrame driveUploadFrame(std::string_view boundary, std::string_view fileName) {
  const std::string metadata =
      util::toJson(Json{{"name", fileName}, {"parents", Json::array({"appDataFolder"})}});
  DriveUploadFrame frame;
  frame.head.append("--").append(boundary).append(kCrLf);
  frame.head.append("content-type: application/json; charset=UTF-8").append(kCrLf);
  frame.head.append(kCrLf);
  frame.head.append(metadata);
  frame.head.append(kCrLf).append("--").append(boundary).append(kCrLf);
  frame.head.append("content-type: application/octet-stream").append(kCrLf);
  frame.head.append(kCrLf);
  // This line break belongs to the delimiter, not to the file, so the stored backup keeps its
  // exact bytes.
  frame.tail.append(kCrLf).append("--").append(boundary).append("--");
  return frame;
}

void uploadDriveBackup(std::string_view fileName, const std::filesystem::path& file) {
  const std::string boundary = "vl" + randomHex();
  const DriveUploadFrame frame = driveUploadFrame(boundary, fileName);
  std::error_code sizeError;
  const std::uint64_t fileSize = std::filesystem::file_size(file, sizeError);
  // Shared pointers let the reader be copied, which a bare ifstream would forbid; all copies then
  // advance one stream and one offset.
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (sizeError || !*in) throw BackupError(kCannotRead);

  // The head, the file and the tail, one after the other, as curl asks for them.
  const std::uint64_t size = frame.head.size() + fileSize + frame.tail.size();
  auto offset = std::make_shared<std::uint64_t>(0);
  net::BodySource body;
  body.size = size;
  // Each call serves one region only and may return less than `capacity`. With a head of 300, a
  // file of 1000, a tail of 40 and a capacity of 512, the calls return 300, 512, 488, 40 and then
  // 0.
  body.read = [frame, fileSize, in, offset](char* buffer, std::size_t capacity) -> std::size_t {
    const std::uint64_t at = *offset;
    std::size_t count = 0;
    if (at < frame.head.size()) {
      count = std::min<std::size_t>(capacity, frame.head.size() - at);
      std::copy_n(frame.head.data() + at, count, buffer);
    } else if (at < frame.head.size() + fileSize) {
      const auto left = frame.head.size() + fileSize - at;
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left));
      in->read(buffer, static_cast<std::streamsize>(wanted));
      count = static_cast<std::size_t>(in->gcount());
      // The file became shorter than measured. Returning 0 would look like the end of the body
      // before the announced size is reached.
      if (count == 0) throw BackupError(kCannotRead);
    } else {
      const auto tailAt = static_cast<std::size_t>(at - frame.head.size() - fileSize);
      count = std::min<std::size_t>(capacity, frame.tail.size() - tailAt);
      std::copy_n(frame.tail.data() + tailAt, count, buffer);
    }
    *offset += count;
    return count;
  };
  net::DriveRequest upload = request("POST", std::string(kDriveUploadPath), true);
  upload.headers.emplace_back("content-type", "multipart/related; boundary=" + boundary);
  upload.bodySource = std::move(body);
  // Throws on a refusal, so a failed upload never costs an older backup.
  driveFetch(std::move(upload));

  const auto files = listDriveBackups();
  for (std::size_t i = DRIVE_KEEP_COUNT; i < files.size(); ++i) {
    try {
      driveFetch(request("DELETE", std::string(kFilesPath) + files[i].id));
    } catch (const DriveError&) {
      // Left in Drive; the next upload's pruning tries it again.
    }
  }
}

void downloadDriveBackup(std::string_view fileId, const std::filesystem::path& file) {
  // Checked before the file is opened, so a bad id leaves existing contents untouched.
  if (!isValidDriveFileId(fileId)) throw DriveError("That Google Drive file id is not valid.", 400);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw BackupError(cannotSaveSentence());
  net::DriveRequest download =
      request("GET", std::string(kFilesPath) + percentEncodeComponent(fileId) + "?alt=media", true);
  download.maxBodyBytes = MAX_RECEIVED_BACKUP_BYTES;
  download.bodySink = [&out](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!out) throw BackupError(cannotSaveSentence());
  };
  try {
    driveFetch(std::move(download));
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    out.close();
    if (!out) throw BackupError(cannotSaveSentence());
  } catch (...) {
    // Nothing half-arrived (or an error page) is ever opened as a backup.
    out.close();
    // The error code overload does not throw, so the original exception is the one that reaches
    // the caller.
    std::error_code ignored;
    std::filesystem::resize_file(file, 0, ignored);
    throw;
  }
}

}  // namespace velmora::backup
