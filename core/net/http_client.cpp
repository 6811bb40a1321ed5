/*
 * Sends one request with libcurl, running the transfer to its end on the calling thread. The
 * method, address and headers are checked before the easy handle exists, so a refused request
 * opens no connection. During curl_easy_perform, curl calls onHeader, onBody and onRead, which
 * share one Transfer on the caller's stack. Those that stop the transfer leave the reason there,
 * and sendHttpRequest looks at it before curl's own result code. The caller's onHead runs once at
 * most, from the first body piece or after a successful transfer without one.
 */
#include "core/net/http_client.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "core/util/utf16.hpp"

namespace velmora::net {
namespace {

// Each curl resource has its own release function, so the owners below differ only in their
// deleter. A unique_ptr skips its deleter for null, so a failed allocation needs no extra check
// here.
struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlTextFree {
  void operator()(char* text) const { curl_free(text); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using Url = std::unique_ptr<CURLU, UrlFree>;
using HeaderList = std::unique_ptr<curl_slist, ListFree>;
using CurlText = std::unique_ptr<char, CurlTextFree>;

void initialiseOnce() {
  // Concurrent first callers wait for one start. If it throws, the flag stays unset and the next
  // request tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw HttpError(HttpFailure::libraryNotStarted, "The network library could not start.");
    }
  });
}

std::string urlPart(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return {};
  // Takes ownership of curl's buffer. The returned string is copied from raw before this owner is
  // destroyed and frees it.
  const CurlText text(raw);
  return raw;
}

// Parses the address once, so that what is checked is exactly what curl connects to.
Url admittedUrl(const std::string& address, bool allowLoopbackHttp) {
  Url url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
    throw HttpError(HttpFailure::invalidUrl, "The address is not a valid URL.");
  }
  const std::string scheme = util::asciiLower(urlPart(url.get(), CURLUPART_SCHEME));
  const std::string host = urlPart(url.get(), CURLUPART_HOST);
  if (scheme == "https") return url;
  if (scheme == "http" && allowLoopbackHttp && host == "127.0.0.1") return url;
  throw HttpError(HttpFailure::notHttps, "Only HTTPS addresses may be used.");
}

// Used for the method and the header names. Leaving out spaces, colons and line breaks means that
// a name cannot end early or start another header line.
bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// State of one request, handed to the callbacks as their user pointer. It borrows the handle,
// options and source, so those must outlive the transfer.
struct Transfer {
  CURL* handle = nullptr;
  const HttpOptions* options = nullptr;
  HttpResponse response;
  std::uint64_t bodyBytes = 0;
  const BodySource* source = nullptr;
  std::uint64_t sent = 0;
  bool headReported = false;
  bool tooLarge = false;
  std::exception_ptr failure;  // from a hook; it must not unwind through curl
};

void reportHead(Transfer& transfer) {
  transfer.headReported = true;
  if (!transfer.options->onHead) return;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  // curl reports -1 for an unknown length, which becomes an empty optional. An announced length of
  // 0 is passed on as 0.
  curl_off_t length = -1;
  std::optional<std::uint64_t> contentLength;
  if (curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    contentLength = static_cast<std::uint64_t>(length);
  }
  transfer.options->onHead(transfer.response, contentLength);
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  try {
    if (!transfer.headReported) reportHead(transfer);
    // The count is of bytes as curl delivers them, so after decoding when decodeContent is on.
    // With a limit of 100 and 90 received, a piece of 10 passes; one of 11 stops the transfer, and
    // none of it is kept.
    if (transfer.bodyBytes + bytes > transfer.options->maxResponseBytes) {
      transfer.tooLarge = true;
      return 0;
    }
    transfer.bodyBytes += bytes;
    if (transfer.options->keepBody) transfer.response.body.append(data, bytes);
    if (transfer.options->onBodyPiece) transfer.options->onBodyPiece({data, bytes});
  } catch (...) {
    // Returning 0 for a non-empty piece makes curl stop with a general write error, so the real
    // cause is stored for sendHttpRequest to rethrow.
    transfer.failure = std::current_exception();
    return 0;
  }
  return bytes;
}

std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Never offers the source more than is still owed. With a size of 100,000 and a curl buffer of
  // 65,536, the first call may fill 65,536; if it does, the next may fill 34,464, and then 0 tells
  // curl that the body is complete. A count above capacity is refused below, as it could push sent
  // past size and make this subtraction wrap round.
  const std::uint64_t left = transfer.source->size - transfer.sent;
  const auto capacity = static_cast<std::size_t>(std::min<std::uint64_t>(size * count, left));
  if (capacity == 0) return 0;
  try {
    const std::size_t read = transfer.source->read(buffer, capacity);
    // A source that ends early would leave the server waiting for the promised length.
    if (read == 0 || read > capacity) {
      throw HttpError(HttpFailure::invalidRequest, "The request body ended early.");
    }
    transfer.sent += read;
    return read;
  } catch (...) {
    transfer.failure = std::current_exception();
    return CURL_READFUNC_ABORT;
  }
}

// Separates an answer that stopped from other transport errors. curl uses the same time-out code
// while connecting, so a connect time-out is also cutShort.
HttpFailure failureOf(CURLcode result) {
  switch (result) {
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpFailure::cutShort;
    default:
      return HttpFailure::transport;
  }
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& headers = static_cast<Transfer*>(user)->response.headers;
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  // Each status line starts an answer of its own (a redirect, "100 Continue").
  if (line.starts_with("HTTP/")) {
    headers.clear();
    return bytes;
  }
  const auto colon = line.find(':');
  if (colon == line.npos) return bytes;
  const auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
      s.remove_suffix(1);
    }
    return s;
  };
  headers.emplace_back(std::string(trim(line.substr(0, colon))),
                       std::string(trim(line.substr(colon + 1))));
  // Any count other than the full line would make curl abort the transfer, so ignored lines report
  // it too.
  return bytes;
}

// curl_easy_setopt is variadic and converts nothing, so T must be exactly the type the option
// reads: hence 1L and the casts to long and curl_off_t at the calls.
template <class T>
void set(CURL* handle, CURLoption option, T value) {
  if (curl_easy_setopt(handle, option, value) != CURLE_OK) {
    throw HttpError(HttpFailure::notPrepared, "The request could not be prepared.");
  }
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  // Repeated headers stay separate entries in order of arrival; later ones are reached only
  // through headers. A header with an empty value gives an empty string, not nullopt.
  for (const auto& [key, value] : headers) {
    if (util::equalsIgnoreAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

HttpResponse sendHttpRequest(const HttpRequest& request, const HttpOptions& options) {
  initialiseOnce();
  if (!isToken(request.method)) {
    throw HttpError(HttpFailure::invalidRequest, "The request method is not valid.");
  }
  Url url = admittedUrl(request.url, options.allowLoopbackHttp);

  // curl keeps pointers to this list and to the URL handle instead of copying them. Both are
  // declared before the easy handle, so they are destroyed after it.
  HeaderList headers;
  const auto addHeader = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) {
      throw HttpError(HttpFailure::notPrepared, "The request could not be prepared.");
    }
    // Appending to a non-empty list returns the same head pointer, so reset without this release
    // would free the list just extended. When appending fails, headers still owns the old list.
    static_cast<void>(headers.release());
    headers.reset(grown);
  };
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || hasLineBreak(value)) {
      throw HttpError(HttpFailure::invalidRequest, "A request header is not valid.");
    }
    std::string line = name;
    line += ": ";
    line += value;
    addHeader(line);
  }
  // A name with nothing after the colon tells curl to leave out the header it would add by itself.
  addHeader("Expect:");  // no 100-continue round trip for large bodies

  Easy easy(curl_easy_init());
  if (!easy) throw HttpError(HttpFailure::notPrepared, "The request could not be prepared.");
  CURL* handle = easy.get();
  Transfer transfer;
  transfer.handle = handle;
  transfer.options = &options;
  char errorText[CURL_ERROR_SIZE] = {};

  set(handle, CURLOPT_CURLU, url.get());
  set(handle, CURLOPT_PROTOCOLS_STR, options.allowLoopbackHttp ? "http,https" : "https");
  set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(handle, CURLOPT_FOLLOWLOCATION, 1L);
  set(handle, CURLOPT_MAXREDIRS, 5L);
  set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.caFile) set(handle, CURLOPT_CAINFO, options.caFile->c_str());
  set(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(handle, CURLOPT_NOSIGNAL, 1L);
  set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  set(handle, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
  set(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTime.count()));
  if (options.totalTimeout.count() > 0) {
    set(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  }
  if (options.decodeContent) set(handle, CURLOPT_ACCEPT_ENCODING, "");
  // Loopback never goes through a proxy (tests talk to their own servers there).
  set(handle, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  if (options.allowLoopbackHttp) set(handle, CURLOPT_PROXY, "");
  set(handle, CURLOPT_HTTPHEADER, headers.get());
  set(handle, CURLOPT_WRITEFUNCTION, onBody);
  set(handle, CURLOPT_WRITEDATA, &transfer);
  set(handle, CURLOPT_HEADERFUNCTION, onHeader);
  set(handle, CURLOPT_HEADERDATA, &transfer);
  set(handle, CURLOPT_ERRORBUFFER, errorText);

  // A source takes precedence when both kinds of body are set. With neither, HEAD turns the body
  // off, GET needs no option as it is curl's default, and other methods only replace the request
  // word.
  if (request.bodySource) {
    if (!request.bodySource->read) {
      throw HttpError(HttpFailure::invalidRequest, "The request body cannot be read.");
    }
    transfer.source = &*request.bodySource;
    set(handle, CURLOPT_POST, 1L);
    set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySource->size));
    set(handle, CURLOPT_READFUNCTION, onRead);
    set(handle, CURLOPT_READDATA, &transfer);
    // The options above set up a POST; this changes only the word sent, so a PUT still streams its
    // body through onRead.
    if (request.method != "POST") set(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.body) {
    set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    set(handle, CURLOPT_POSTFIELDS, request.body->data());
    if (request.method != "POST") set(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "HEAD") {
    set(handle, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    set(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode result = curl_easy_perform(handle);
  // Stored causes come first, because a stopped callback also makes result an error, and that code
  // would hide the hook's exception or the size limit.
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (transfer.tooLarge) {
    throw HttpError(HttpFailure::tooLarge, "The answer was larger than allowed.");
  }
  if (result != CURLE_OK) {
    throw HttpError(failureOf(result),
                    errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
  }
  // An empty body never reached onBody.
  if (!transfer.headReported) reportHead(transfer);
  // Needed even after reportHead, which returns before reading the status when no onHead is set.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  // A member of a local is not moved implicitly; without std::move the whole body would be copied.
  return std::move(transfer.response);
}

}  // namespace velmora::net
