#include "host/plugins/updater/download.hpp"

#include <exception>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "core/util/utf16.hpp"
#include "host/plugins/updater/update_error.hpp"

namespace velmora::updater {
namespace {

struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};

constexpr const char* kStopped = "The download stopped before it was complete.";

void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw UpdateError("The network library could not start.");
    }
  });
}

std::string urlPart(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return {};
  const std::unique_ptr<char, TextFree> owned(raw);
  return raw;
}

// Parsed once, so what is checked is exactly what curl connects to.
std::unique_ptr<CURLU, UrlFree> admittedUrl(const std::string& address, bool allowLoopbackHttp) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
    throw UpdateError("The update's download address is not valid.");
  }
  const auto scheme = util::asciiLower(urlPart(url.get(), CURLUPART_SCHEME));
  if (scheme == "https") return url;
  if (scheme == "http" && allowLoopbackHttp && urlPart(url.get(), CURLUPART_HOST) == "127.0.0.1") {
    return url;
  }
  throw UpdateError("The update can only be downloaded over HTTPS.");
}

struct Transfer {
  CURL* handle = nullptr;
  const DownloadEvents* events = nullptr;
  std::vector<std::uint8_t> body;
  std::size_t maxBytes = 0;
  std::optional<std::uint64_t> contentLength;
  bool started = false;
  long failedStatus = 0;
  bool tooLarge = false;
  std::exception_ptr failure;
};

long statusOf(CURL* handle) {
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Once the final answer's head is in: refuses a failed status and announces the size.
bool start(Transfer& t) {
  t.started = true;
  const long status = statusOf(t.handle);
  if (status < 200 || status > 299) {
    t.failedStatus = status;
    return false;
  }
  curl_off_t length = -1;
  if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    t.contentLength = static_cast<std::uint64_t>(length);
  }
  if (t.events->started) t.events->started(t.contentLength);
  return true;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  try {
    if (!t.started && !start(t)) return 0;
    if (t.body.size() + bytes > t.maxBytes) {
      t.tooLarge = true;
      return 0;
    }
    t.body.insert(t.body.end(), data, data + bytes);
    if (t.events->progress) t.events->progress(bytes);
  } catch (...) {
    t.failure = std::current_exception();
    return 0;
  }
  return bytes;
}

template <class T>
void set(CURL* handle, CURLoption option, T value) {
  if (curl_easy_setopt(handle, option, value) != CURLE_OK) {
    throw UpdateError("The download could not be prepared.");
  }
}

std::string statusText(long status) {
  return "The update server answered the download with status " + std::to_string(status) + ".";
}

}  // namespace

std::vector<std::uint8_t> download(const std::string& url, const net::HttpOptions& options,
                                   const DownloadEvents& events) {
  initialiseOnce();
  const auto admitted = admittedUrl(url, options.allowLoopbackHttp);
  const std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) throw UpdateError("The download could not be prepared.");
  CURL* handle = easy.get();
  Transfer transfer;
  transfer.handle = handle;
  transfer.events = &events;
  transfer.maxBytes = options.maxResponseBytes;
  char errorText[CURL_ERROR_SIZE] = {};

  set(handle, CURLOPT_CURLU, admitted.get());
  set(handle, CURLOPT_PROTOCOLS_STR, options.allowLoopbackHttp ? "http,https" : "https");
  set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(handle, CURLOPT_FOLLOWLOCATION, 1L);
  set(handle, CURLOPT_MAXREDIRS, 5L);
  set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  set(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(handle, CURLOPT_NOSIGNAL, 1L);
  set(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  set(handle, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
  set(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTime.count()));
  if (options.allowLoopbackHttp) set(handle, CURLOPT_PROXY, "");
  set(handle, CURLOPT_WRITEFUNCTION, onBody);
  set(handle, CURLOPT_WRITEDATA, &transfer);
  set(handle, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode result = curl_easy_perform(handle);
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (transfer.failedStatus != 0) throw UpdateError(statusText(transfer.failedStatus));
  if (transfer.tooLarge) throw UpdateError("The update is larger than this program accepts.");
  switch (result) {
    case CURLE_OK:
      break;
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      throw UpdateError(kStopped);
    default:
      throw UpdateError(std::string("The update could not be downloaded: ") +
                        (errorText[0] != '\0' ? errorText : curl_easy_strerror(result)));
  }
  // An empty body never reached onBody.
  if (!transfer.started && !start(transfer)) throw UpdateError(statusText(transfer.failedStatus));
  if (transfer.contentLength && *transfer.contentLength != transfer.body.size()) {
    throw UpdateError(kStopped);
  }
  if (events.finished) events.finished();
  return std::move(transfer.body);
}

}  // namespace velmora::updater
