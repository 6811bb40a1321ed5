/*
 * Turns a DriveRequest into an HTTP request with the bearer token added and passes the answer back
 * without judging its status. The base address is shared under a mutex, and ScopedDriveEndpoint
 * swaps it while it lives.
 */
#include "core/net/drive_http.hpp"

#include <mutex>
#include <utility>

namespace velmora::net {
namespace {

struct DriveEndpoint {
  std::string base{DRIVE_API_BASE_URL};
  bool testing = false;
};

std::mutex driveEndpointMutex;
DriveEndpoint& driveEndpoint() {
  static DriveEndpoint current;
  return current;
}

}  // namespace

HttpResponse sendDriveRequest(DriveRequest request) {
  DriveEndpoint target;
  {
    std::lock_guard lock(driveEndpointMutex);
    // Copied so that the lock is free again before the transfer, which may take long.
    target = driveEndpoint();
  }
  HttpRequest http;
  http.method = request.method;
  http.url = target.base + request.pathAndQuery;
  http.headers = std::move(request.headers);
  http.headers.emplace_back("authorization", "Bearer " + request.accessToken);
  http.body = std::move(request.body);
  http.bodySource = std::move(request.bodySource);

  HttpOptions options;
  options.allowLoopbackHttp = target.testing;
  // File transfers get no total limit, as a large file on a slow line may well need more than 90
  // seconds.
  if (!request.transfersFile) options.totalTimeout = DRIVE_TIME_LIMIT;
  // A backup file is taken as it was sent, never decoded on the way.
  options.decodeContent = !request.transfersFile;
  // maxBodyBytes takes effect only together with a sink.
  if (request.bodySink) {
    options.keepBody = false;
    options.onBodyPiece = std::move(request.bodySink);
    options.maxResponseBytes = request.maxBodyBytes;
  }
  return sendHttpRequest(http, options);
}

ScopedDriveEndpoint::ScopedDriveEndpoint(std::string base) {
  std::lock_guard lock(driveEndpointMutex);
  driveEndpoint() = DriveEndpoint{std::move(base), true};
}

ScopedDriveEndpoint::~ScopedDriveEndpoint() {
  std::lock_guard lock(driveEndpointMutex);
  driveEndpoint() = DriveEndpoint{};
}

}  // namespace velmora::net
