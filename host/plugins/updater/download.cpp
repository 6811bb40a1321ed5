/*
 * Fetches an update's bytes with a single GET and words each kind of failure for the page. The
 * caller's options are copied, and the callbacks set here replace any the caller put there. The
 * head callback refuses a status outside 200 to 299, records the announced length and reports the
 * start; the piece callback reports progress. The collected body is taken from the response once
 * the request returns.
 */
#include "host/plugins/updater/download.hpp"

#include "host/plugins/updater/update_error.hpp"

namespace velmora::updater {
namespace {

constexpr const char* kStopped = "The download stopped before it was complete.";

std::string statusText(long status) {
  return "The update server answered the download with status " + std::to_string(status) + ".";
}

UpdateError inUpdateWords(const net::HttpError& error) {
  switch (error.failure()) {
    case net::HttpFailure::libraryNotStarted:
      return UpdateError("The network library could not start.");
    case net::HttpFailure::invalidUrl:
      return UpdateError("The update's download address is not valid.");
    case net::HttpFailure::notHttps:
      return UpdateError("The update can only be downloaded over HTTPS.");
    case net::HttpFailure::tooLarge:
      return UpdateError("The update is larger than this program accepts.");
    case net::HttpFailure::cutShort:
      return UpdateError(kStopped);
    case net::HttpFailure::transport:
      return UpdateError(std::string("The update could not be downloaded: ") + error.what());
    // These two leave the switch and share the general sentence below it, as would a value that
    // has no case of its own.
    case net::HttpFailure::notPrepared:
    case net::HttpFailure::invalidRequest:
      break;
  }
  return UpdateError("The download could not be prepared.");
}

}  // namespace

std::vector<std::uint8_t> download(const std::string& url, const net::HttpOptions& options,
                                   const DownloadEvents& events) {
  std::optional<std::uint64_t> announced;
  net::HttpOptions streaming = options;
  // What is verified must be exactly what will run, so nothing is decoded on the way.
  streaming.decodeContent = false;
  // A failed status stops the transfer before its body is read.
  streaming.onHead = [&](const net::HttpResponse& head, std::optional<std::uint64_t> length) {
    // An UpdateError thrown here is not an HttpError, so the catch around the request does not
    // reword it.
    if (head.status < 200 || head.status > 299) throw UpdateError(statusText(head.status));
    announced = length;
    if (events.started) events.started(length);
  };
  streaming.onBodyPiece = [&](std::string_view piece) {
    if (events.progress) events.progress(piece.size());
  };

  net::HttpResponse response;
  try {
    response = net::sendHttpRequest({"GET", url, {}, std::nullopt}, streaming);
  } catch (const net::HttpError& error) {
    throw inUpdateWords(error);
  }
  // A body of 900 bytes after an announced 1000 is refused here, before finished is reported.
  // Without an announced length there is nothing to compare.
  if (announced && *announced != response.body.size()) throw UpdateError(kStopped);
  if (events.finished) events.finished();
  return {response.body.begin(), response.body.end()};
}

}  // namespace velmora::updater
