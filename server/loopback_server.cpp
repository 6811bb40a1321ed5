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

#include "core/backend/constants.hpp"
#include "core/backend/router.hpp"
#include "core/backend/transport.hpp"
#include "core/backup/backup_open.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"
#include "embed/serving/guard_headers.hpp"
#include "embed/serving/serving_rules.hpp"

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

std::size_t declaredLength(const Request& req) {
  return req.get_header_value<std::uint64_t>("Content-Length");
}

// The backup upload alone may send a body larger than MAX_BODY_BYTES.
std::uint64_t bodyCapOf(const Request& req) {
  return isMarkedApi(req) && backup::isBackupUpload(req.method, req.target)
             ? backup::MAX_RECEIVED_BACKUP_BYTES
             : backend::MAX_BODY_BYTES;
}

bool expectsBody(const Request& req) {
  return req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
}

// 0 when the body was read whole, else the status that refuses it. Only `sink` keeps bytes,
// and never more than MAX_BODY_BYTES of them; a declared length over the cap is drained
// unstored by httplib so that the client still receives the 413.
int readBody(const Request& req, Response& res, const ContentReader& reader, std::string* sink) {
  std::size_t total = 0;
  bool tooLarge = false;
  const auto receive = [&](const char* data, std::size_t size) {
    total += size;
    if (total > backend::MAX_BODY_BYTES) {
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
  return res.status >= 400 ? res.status : 400;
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

void sendApiAnswer(Response& res, api::ApiResponse response) {
  res.status = response.status;
  res.set_header("Cache-Control", "no-store");
  if (!response.etag.empty()) res.set_header("ETag", response.etag);
  if (response.status == 304) return;  // a 304 has no body
  if (response.file) return sendFileAnswer(res, response.file);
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

void LoopbackServer::answer(const Request& req, Response& res, const ContentReader* reader) {
  const auto refused = refusal(req);
  const bool marked = !refused && isMarkedApi(req);
  if (marked && reader != nullptr && backup::isBackupUpload(req.method, req.target)) {
    return answerBackupUpload(req, res, *reader);
  }
  std::string body;
  if (reader != nullptr) {
    // Read even a refused request's body, so the client is not cut off while still sending.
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
  // Only a backup file may be larger than MAX_BODY_BYTES; every other body is refused past it
  // (readBody, and the pre-routing check for bodies httplib reads itself).
  http_.set_payload_max_length(backup::MAX_RECEIVED_BACKUP_BYTES);
  httplib::Headers guards;
  for (const auto& [name, value] : embed::guardHeaders(embed::CONTENT_SECURITY_POLICY)) {
    guards.emplace(name, value);
  }
  http_.setAnswerHeaders(std::move(guards));

  // A client that asks first is told before it sends an oversized body.
  http_.set_expect_100_continue_handler([](const Request& req, Response& res) {
    if (declaredLength(req) <= bodyCapOf(req)) return 100;
    res.status = 413;
    return 413;
  });
  http_.set_pre_routing_handler([](const Request& req, Response& res) {
    // Without a length or chunks httplib would read a body until the connection closes.
    if (expectsBody(req) && !req.has_header("Content-Length") &&
        !req.has_header("Transfer-Encoding")) {
      writeError(req, res, 411, sentenceFor(411));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (declaredLength(req) > bodyCapOf(req)) {
      writeError(req, res, 413, sentenceFor(413));
      res.set_header("Connection", "close");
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
