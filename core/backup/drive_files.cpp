#include "core/backup/drive_files.hpp"

#include <charconv>
#include <utility>

#include "core/backup/drive_ids.hpp"
#include "core/backup/drive_target.hpp"
#include "core/backup/drive_token.hpp"
#include "core/net/drive_http.hpp"
#include "core/util/json.hpp"

namespace velmora::backup {
namespace {

constexpr std::string_view kListPath =
    "/drive/v3/files?spaces=appDataFolder&orderBy=createdTime%20desc&pageSize=50"
    "&fields=files(id,name,createdTime,size)";
constexpr std::string_view kUploadPath = "/upload/drive/v3/files?uploadType=multipart";
constexpr std::string_view kFilesPath = "/drive/v3/files/";
constexpr std::string_view kCrLf = "\r\n";

std::string sentenceFor(const net::HttpError& error) {
  if (error.failure() == net::HttpFailure::tooLarge) {
    return "Google Drive sent more data than expected.";
  }
  return "No internet connection.";
}

// One Drive request with a valid access token; an answer outside 200-299 is a refusal.
net::HttpResponse driveFetch(net::DriveRequest request) {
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
    if (!isValidDriveFileId(id)) continue;
    files.push_back(
        {std::move(id), textOf(entry, "name"), textOf(entry, "createdTime"), sizeOf(entry)});
  }
  return files;
}

std::string driveUploadBody(std::string_view boundary, std::string_view fileName,
                            std::span<const std::uint8_t> content) {
  const std::string metadata =
      util::toJson(Json{{"name", fileName}, {"parents", Json::array({"appDataFolder"})}});
  std::string body;
  body.reserve(content.size() + metadata.size() + 4 * boundary.size() + 160);
  body.append("--").append(boundary).append(kCrLf);
  body.append("content-type: application/json; charset=UTF-8").append(kCrLf);
  body.append(kCrLf);
  body.append(metadata);
  body.append(kCrLf).append("--").append(boundary).append(kCrLf);
  body.append("content-type: application/octet-stream").append(kCrLf);
  body.append(kCrLf);
  body.append(reinterpret_cast<const char*>(content.data()), content.size());
  body.append(kCrLf).append("--").append(boundary).append("--");
  return body;
}

void uploadDriveBackup(std::string_view fileName, std::span<const std::uint8_t> content) {
  const std::string boundary = "vl" + randomHex();
  net::DriveRequest upload = request("POST", std::string(kUploadPath), true);
  upload.headers.emplace_back("content-type", "multipart/related; boundary=" + boundary);
  upload.body = driveUploadBody(boundary, fileName, content);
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

Bytes downloadDriveBackup(std::string_view fileId) {
  if (!isValidDriveFileId(fileId)) throw DriveError("That Google Drive file id is not valid.", 400);
  const auto response = driveFetch(request(
      "GET", std::string(kFilesPath) + percentEncodeComponent(fileId) + "?alt=media", true));
  return Bytes(response.body.begin(), response.body.end());
}

}  // namespace velmora::backup
