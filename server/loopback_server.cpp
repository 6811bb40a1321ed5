#include "server/loopback_server.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/backend/body_admission.hpp"
#include "core/backend/constants.hpp"
#include "core/backend/router.hpp"
#include "core/backend/transport.hpp"
#include "core/backup/backup_open.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"
#include "embed/serving/guard_headers.hpp"
#include "embed/serving/serving_rules.hpp"
#include "server/body_budget.hpp"

namespace velmora::server {
namespace {

using httplib::ContentReader;
using httplib::Request;
using httplib::Response;

// httplib matches handlers against the decoded path; this also matches line breaks.
const std::string kAnyPath = R"([\s\S]*)";
// What a file answer holds in memory at once.
constexpr std::size_t kFilePiece = std::size_t{1} << 20;

// Only marked requests reach the core; anything else is a file request, /api/ included.
bool isMarkedApi(const Request& req) {
  return backend::isMarkedApiRequest(req.get_header_value(std::string(backend::API_MARKER_HEADER)),
                                     req.target);
}

void writeError(const Request& req, Response& res, int status, std::string_view sentence) {
  res.status = status;
  if (isMarkedApi(req)) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(util::toJson(Json{{"error", sentence}}), "application/json");
  } else {
    res.set_content(std::string(sentence), "text/plain");
  }
}

std::string_view sentenceFor(int status) {
  switch (status) {
    case 408:
      return LATE_REQUEST;
    case 411:
      return "The request needs a Content-Length.";
    case 413:
      return "The request is too large.";
    case 414:
      return "The request's address is too long.";
    case 415:
      return "The request's encoding is not supported.";
    default:
      return "Bad request.";
  }
}

std::uint64_t declaredLength(const Request& req) {
  return req.get_header_value<std::uint64_t>("Content-Length");
}

bool expectsBody(const Request& req) {
  return req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
}

// A body that did not come with the head: larger than those always read, or of unknown length.
bool isLargeBody(const Request& req) {
  return req.has_header("Transfer-Encoding") || declaredLength(req) > backend::SMALL_BODY_BYTES;
}

// Bodies being read and answered at once. Enough for several of the largest rows, or two
// bodies of the largest size, side by side; far more than a salon's pages ever send together.
constexpr std::uint64_t kBodyBudgetBytes = 2 * backend::MAX_BODY_BYTES;
// Readers of large bodies at once: a quarter of the threads, so that the rest keep answering.
constexpr std::size_t kBodyReaders = 64;

BodyBudget& bodyBudget() {
  static BodyBudget budget(kBodyBudgetBytes, kBodyReaders);
  return budget;
}

// The large body this thread's request was let through with, held until it is answered.
struct AdmittedBody {
  std::unique_ptr<BodyBudget::Share> share;
  std::uint64_t maxBytes = backend::SMALL_BODY_BYTES;
};
thread_local AdmittedBody admittedBody;

// 0 when the body was read whole, else the status that refuses it. Only `sink` keeps bytes,
// and never more than the body was let through with.
int readBody(const Request& req, Response& res, const ContentReader& reader, std::string* sink) {
  const std::uint64_t cap = admittedBody.maxBytes;
  std::uint64_t total = 0;
  bool tooLarge = false;
  const auto receive = [&](const char* data, std::size_t size) {
    total += size;
    if (total > cap) {
      tooLarge = true;
      return false;
    }
    if (sink != nullptr) sink->append(data, size);
    return true;
  };
  const bool ok = req.is_multipart_form_data()
                      ? reader([](const httplib::MultipartFormData&) { return true; }, receive)
                      : reader(receive);
  if (ok) return 0;
  if (tooLarge) return 413;
  // Cut off at its deadline (or its client went): nothing more of it is waited for.
  return res.status >= 400 ? res.status : 408;
}

// Every If-None-Match line, as one list.
std::string ifNoneMatch(const Request& req) {
  std::string joined;
  const auto count = req.get_header_value_count("If-None-Match");
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) joined += ", ";
    joined += req.get_header_value("If-None-Match", i);
  }
  return joined;
}

// A file answer goes out in bounded pieces read from disk while the client takes them.
void sendFileAnswer(Response& res, const std::shared_ptr<const api::FileAnswer>& file) {
  auto in = std::make_shared<std::ifstream>(file->path, std::ios::binary);
  if (!*in) {
    res.status = 500;
    res.set_header("Content-Type", "application/json");
    res.body = util::toJson(Json{{"error", "The server could not answer this request."}});
    return;
  }
  res.set_header("Content-Disposition", backend::attachmentDisposition(file->fileName));
  res.set_content_provider(
      file->size, file->contentType,
      [file, in, piece = std::vector<char>(kFilePiece)](std::size_t offset, std::size_t length,
                                                        httplib::DataSink& sink) mutable {
        in->seekg(static_cast<std::streamoff>(offset));
        in->read(piece.data(), static_cast<std::streamsize>(std::min(length, piece.size())));
        const auto count = in->gcount();
        return count > 0 && sink.write(piece.data(), static_cast<std::size_t>(count));
      });
}

// A long text goes out piece by piece from the one copy its readers share.
void sendSharedText(Response& res, std::shared_ptr<const api::AnswerText> text) {
  const std::size_t size = text->size();
  res.set_content_provider(
      size, "application/json",
      [text = std::move(text), piece = std::size_t{0}, start = std::size_t{0}](
          std::size_t offset, std::size_t length, httplib::DataSink& sink) mutable {
        const auto& pieces = text->pieces();
        // httplib asks for the bytes in order; a piece already passed is never asked again.
        while (piece < pieces.size() && offset >= start + pieces[piece].size()) {
          start += pieces[piece].size();
          ++piece;
        }
        if (piece >= pieces.size() || offset < start) return false;
        const std::string_view rest = std::string_view(pieces[piece]).substr(offset - start);
        const std::size_t count = std::min(length, rest.size());
        return sink.write(rest.data(), count);
      });
}

constexpr std::string_view kBusy = "The server is busy. Please try again in a moment.";

void sendApiAnswer(Response& res, api::ApiResponse response) {
  res.status = response.status;
  res.set_header("Cache-Control", "no-store");
  if (!response.etag.empty()) res.set_header("ETag", response.etag);
  if (response.status == 304) return;  // a 304 has no body
  if (response.file) return sendFileAnswer(res, response.file);
  if (response.sharedText) return sendSharedText(res, std::move(response.sharedText));
  // set_content would copy the text, which is megabytes for a large table.
  res.set_header("Content-Type", "application/json");
  res.body = api::answerBody(std::move(response));
}

void answerApi(const Request& req, Response& res, std::string body) {
  backend::LocalRequest request;
  request.method = req.method;
  request.path = req.target;
  if (!body.empty()) request.body = std::move(body);
  request.bearerToken = backend::bearerTokenOf(req.get_header_value("Authorization"));
  request.ifNoneMatch = ifNoneMatch(req);
  sendApiAnswer(res, backend::handleLocalRequest(request));
}

// A backup file of any size goes from the connection to a file, never into memory.
void answerBackupUpload(const Request& req, Response& res, const ContentReader& reader) {
  const std::string token = backend::bearerTokenOf(req.get_header_value("Authorization"));
  sendApiAnswer(
      res, backup::receiveBackupFile(token, [&](const backup::BodySink& sink) {
        return reader([&](const char* data, std::size_t size) { return sink(data, size); });
      }));
}

}  // namespace

LoopbackServer::LoopbackServer(const embed::EmbeddedFileTable& files, ListenAddress address)
    : files_(files), address_(std::move(address)) {
  install();
}

int LoopbackServer::bind() {
  if (address_.ipv6) http_.set_address_family(AF_INET6);
  const int port = http_.bindTo(address_.ip, address_.port);
  if (port < 0) {
    throw std::runtime_error("could not listen on " + authorityOf(address_, address_.port) +
                             "; is the port in use?");
  }
  const std::string authority = authorityOf(address_, port);
  origin_ = "http://" + authority;
  acceptedHosts_ = {authority};
  acceptedOrigins_ = {origin_};
  if (port == 80) {  // browsers leave the default port out
    const std::string bare = authority.substr(0, authority.size() - 3);
    acceptedHosts_.push_back(bare);
    acceptedOrigins_.push_back("http://" + bare);
  }
  std::lock_guard lock(mutex_);
  bound_ = true;
  return port;
}

void LoopbackServer::run() {
  bool stopEarly = false;
  {
    std::lock_guard lock(mutex_);
    stopEarly = stopRequested_;
  }
  if (!stopEarly) http_.listen_after_bind();
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
}

void LoopbackServer::stop() {
  // Requests still arriving are dropped; those received are answered before run() returns.
  http_.stopReading();
  std::unique_lock lock(mutex_);
  stopRequested_ = true;
  // httplib ignores a stop that comes before its accept loop has started: repeat until run()
  // has returned, which is after every request in progress has been answered.
  while (bound_ && !done_) {
    lock.unlock();
    http_.stop();
    lock.lock();
    finished_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
  }
}

std::optional<std::pair<int, std::string>> LoopbackServer::refusal(const Request& req) const {
  if (req.get_header_value_count("Host") != 1) return std::pair{400, std::string("Bad request.")};
  const auto matches = [](const std::vector<std::string>& accepted, std::string_view value) {
    for (const auto& a : accepted) {
      if (util::equalsIgnoreAsciiCase(a, value)) return true;
    }
    return false;
  };
  if (!matches(acceptedHosts_, req.get_header_value("Host"))) {
    return std::pair{421, "This server answers only requests for " + origin_ + "."};
  }
  const auto origins = req.get_header_value_count("Origin");
  if (origins > 1 || (origins == 1 && !matches(acceptedOrigins_, req.get_header_value("Origin")))) {
    return std::pair{403, std::string("Requests from other sites are not accepted.")};
  }
  return std::nullopt;
}

bool LoopbackServer::refusedBeforeBody(const Request& req, Response& res, bool takeShare) {
  // Answered now; what the client still sends is dropped as the connection closes.
  const auto closing = [&res] {
    res.set_header("Connection", "close");
    return true;
  };
  if (const auto refused = refusal(req)) {
    writeError(req, res, refused->first, refused->second);
    return closing();
  }
  if (!isMarkedApi(req)) {
    // A file request's body is never read: the file is answered without it.
    answer(req, res, nullptr);
    return closing();
  }
  if (!expectsBody(req) && req.method != "DELETE") {
    writeError(req, res, 413, sentenceFor(413));
    return closing();
  }
  // Larger than anything may be, whoever sends it.
  const bool toDisk = backup::isBackupUpload(req.method, req.target);
  const bool chunked = req.has_header("Transfer-Encoding");
  if (!chunked && declaredLength(req) >
                      (toDisk ? backup::MAX_RECEIVED_BACKUP_BYTES : backend::MAX_BODY_BYTES)) {
    writeError(req, res, 413, sentenceFor(413));
    return closing();
  }
  const auto admission = backend::admitLargeBody(
      req.method, req.target, backend::bearerTokenOf(req.get_header_value("Authorization")));
  if (admission.refusal) {
    sendApiAnswer(res, *admission.refusal);
    return closing();
  }
  if (!chunked && declaredLength(req) > admission.maxBytes) {
    writeError(req, res, 413, sentenceFor(413));
    return closing();
  }
  if (!takeShare) return false;
  // A backup file goes to disk as it comes; any other body is held whole until answered.
  const std::uint64_t held = toDisk ? 0 : (chunked ? admission.maxBytes : declaredLength(req));
  auto share = bodyBudget().take(held);
  if (!share) {
    writeError(req, res, 503, kBusy);
    res.set_header("Retry-After", "1");
    return closing();
  }
  admittedBody = AdmittedBody{std::move(share), admission.maxBytes};
  return false;
}

void LoopbackServer::answer(const Request& req, Response& res, const ContentReader* reader) {
  // The share of a large body goes once the request is answered.
  struct Release {
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    Release() = default;
    ~Release() { admittedBody = {}; }
  } release;
  const auto refused = refusal(req);
  const bool marked = !refused && isMarkedApi(req);
  if (marked && reader != nullptr && backup::isBackupUpload(req.method, req.target)) {
    return answerBackupUpload(req, res, *reader);
  }
  std::string body;
  if (reader != nullptr) {
    // A refused request's small body is read too, so that the connection can carry on.
    const int status = readBody(req, res, *reader, marked ? &body : nullptr);
    if (status != 0 && !refused) return writeError(req, res, status, sentenceFor(status));
  }
  if (refused) return writeError(req, res, refused->first, refused->second);
  if (marked) return answerApi(req, res, std::move(body));

  const std::string url = req.target.starts_with('/') ? origin_ + req.target : req.target;
  const embed::ServedAnswer served = embed::serveEmbeddedFile(files_, origin_, url);
  res.status = served.status;
  res.set_header("Access-Control-Allow-Origin", served.allowOrigin);
  if (served.contentSecurityPolicy) {  // in place of the one every answer carries
    res.headers.erase("Content-Security-Policy");
    res.set_header("Content-Security-Policy", *served.contentSecurityPolicy);
  }
  res.set_content(served.body, served.contentType);
}

void LoopbackServer::install() {
  // Only a backup file may be larger than MAX_BODY_BYTES; every other body is refused past what
  // it was let through with (refusedBeforeBody, readBody).
  http_.set_payload_max_length(backup::MAX_RECEIVED_BACKUP_BYTES);
  httplib::Headers guards;
  for (const auto& [name, value] : embed::guardHeaders(embed::CONTENT_SECURITY_POLICY)) {
    guards.emplace(name, value);
  }
  http_.setAnswerHeaders(std::move(guards));

  // A client that asks first is told before it sends a body that would be refused.
  http_.set_expect_100_continue_handler([this](const Request& req, Response& res) {
    if (isLargeBody(req) && refusedBeforeBody(req, res, false)) return res.status;
    return 100;
  });
  http_.set_pre_routing_handler([this](const Request& req, Response& res) {
    admittedBody = {};
    // Without a length or chunks httplib would read a body until the connection closes.
    if (expectsBody(req) && !req.has_header("Content-Length") &&
        !req.has_header("Transfer-Encoding")) {
      writeError(req, res, 411, sentenceFor(411));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (isLargeBody(req) && refusedBeforeBody(req, res, true)) {
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Fills the body of the refusals httplib makes itself (malformed requests, sizes).
  http_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        writeError(req, res, res.status, sentenceFor(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  http_.set_exception_handler([](const Request& req, Response& res, const std::exception_ptr&) {
    writeError(req, res, 500, "The server could not answer this request.");
  });

  const auto withoutBody = [this](const Request& req, Response& res) { answer(req, res, nullptr); };
  const auto withBody = [this](const Request& req, Response& res, const ContentReader& reader) {
    answer(req, res, &reader);
  };
  http_.Get(kAnyPath, withoutBody);
  http_.Post(kAnyPath, withBody);
  http_.Put(kAnyPath, withBody);
  http_.Patch(kAnyPath, withBody);
  http_.Delete(kAnyPath, withBody);
  http_.Delete(kAnyPath, withoutBody);
  // No CORS preflight is ever allowed; the request gets no Access-Control-* header.
  http_.Options(kAnyPath, [this](const Request& req, Response& res) {
    if (const auto refused = refusal(req))
      return writeError(req, res, refused->first, refused->second);
    res.set_header("Allow", "GET, HEAD, POST, PUT, PATCH, DELETE");
    writeError(req, res, 405, "Preflight requests are not answered.");
  });
}

}  // namespace velmora::server
