/*
 * Answers the web view's requests for the app's scheme. WebKit calls onSchemeRequest, which copies
 * method, address, headers and body into a plain Request, notes whether the main view sent it, and
 * passes it to the handler with a responder. The responder shares a PendingRequest, which turns
 * the Response into a stream and hands that to WebKit. The answer may come after onSchemeRequest
 * has returned, because PendingRequest holds its own reference to the WebKit request.
 */
#include "host/webview/gtk_scheme.hpp"

#include <memory>
#include <string>
#include <utility>

#include "core/backend/constants.hpp"
#include "host/config/app_config.hpp"
#include "host/webview/gobject_ref.hpp"

namespace velmora::host::webview {
namespace {

// A scheme request that is finished exactly once, with an error when nobody answered it.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request) : request_(addRef(request)) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  // Runs when the last copy of the responder goes. If none of them was called, the page gets a
  // cancelled error instead of a load that stays open.
  ~PendingRequest() {
    if (finished_) return;
    const ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "not answered"));
    webkit_uri_scheme_request_finish_error(request_.get(), error.get());
  }

  void finish(Response response) {
    // A second answer is ignored. The flag is set before any work, so the destructor adds no error
    // after an answer.
    if (finished_) return;
    finished_ = true;
    // A file takes precedence: when it is set, Response::body is not looked at.
    if (response.file) return finishWith(fileStream(*response.file), response);
    // The string moves to the heap first, so that the start pointer taken next stays valid after
    // release() hands the string to the bytes object.
    auto body = std::make_unique<std::string>(std::move(response.body));
    const char* start = body->data();
    const std::size_t length = body->size();
    // The bytes object owns the string from here and frees it with its last reference.
    const BytesRef bytes(g_bytes_new_with_free_func(
        start, length,
        [](gpointer data) {
          const std::unique_ptr<std::string> owned(static_cast<std::string*>(data));
        },
        body.release()));
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    finishWith({adoptRef(g_memory_input_stream_new_from_bytes(bytes.get())), size}, response);
  }

 private:
  struct Body {
    GObjectRef<GInputStream> stream;
    gint64 size = 0;
  };

  // The file opened here, so that it is read in pieces as WebKit takes them; once open it stays
  // readable after its owner removes it. One that cannot be opened answers an empty body.
  static Body fileStream(const FileBody& file) {
    const auto handle = adoptRef(g_file_new_for_path(file.path.c_str()));
    GFileInputStream* opened = g_file_read(handle.get(), nullptr, nullptr);
    // Only the body is replaced here; status, content type and headers still go out as the handler
    // set them.
    if (opened == nullptr) return {adoptRef(g_memory_input_stream_new()), 0};
    return {adoptRef(G_INPUT_STREAM(opened)), static_cast<gint64>(file.size)};
  }

  // Common end of both body kinds. The response object has to carry status, type and headers
  // before the request is finished with it, as that call hands it to WebKit.
  void finishWith(const Body& body, const Response& response) {
    const auto answer = adoptRef(webkit_uri_scheme_response_new(body.stream.get(), body.size));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                          nullptr);
    if (!response.contentType.empty()) {
      webkit_uri_scheme_response_set_content_type(answer.get(), response.contentType.c_str());
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
      // Appending keeps repeated names as separate headers, where a replace would leave just the
      // last value.
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request_.get(), answer.get());
  }

  GObjectRef<WebKitURISchemeRequest> request_;
  bool finished_ = false;
};

// A null method counts as GET. Only a to z are changed, independent of the locale, so "post"
// becomes "POST" and other bytes stay as they are.
std::string upperAscii(const char* text) {
  std::string out = text != nullptr ? text : "GET";
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// WebKit hands the body over as an in-memory stream; reading stops past the transport cap.
void readBody(WebKitURISchemeRequest* source, Request& request) {
  const auto stream = adoptRef(webkit_uri_scheme_request_get_http_body(source));
  if (!stream) return;
  std::string buffer(std::size_t{64} * 1024, '\0');
  while (true) {
    const gssize count =
        g_input_stream_read(stream.get(), buffer.data(), buffer.size(), nullptr, nullptr);
    // Zero is the end of the stream and a negative count a read error; both end the loop, keeping
    // what was read so far.
    if (count <= 0) break;
    // Checked before appending, so the body never grows past the cap; one of exactly
    // MAX_BODY_BYTES still passes. Past it the partial body is thrown away and only the flag tells
    // the handler why the body is empty.
    if (request.body.size() + static_cast<std::size_t>(count) > backend::MAX_BODY_BYTES) {
      request.body.clear();
      request.bodyTooLarge = true;
      break;
    }
    request.body.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace

AppScheme::AppScheme(RequestHandler onRequest, std::function<WebKitWebView*()> mainView)
    : onRequest_(std::move(onRequest)), mainView_(std::move(mainView)) {}

void AppScheme::registerOn(WebKitWebContext* context) {
  const std::string scheme(config::APP_SCHEME);
  // The plain this pointer comes back as self in onSchemeRequest; no destroy callback is given, so
  // WebKit does not manage its lifetime.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &AppScheme::onSchemeRequest, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void AppScheme::onSchemeRequest(WebKitURISchemeRequest* source, gpointer self) {
  auto* scheme = static_cast<AppScheme*>(self);
  Request request;
  request.method = upperAscii(webkit_uri_scheme_request_get_http_method(source));
  request.uri = webkit_uri_scheme_request_get_uri(source);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(source)) {
    SoupMessageHeadersIter iter;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&iter, headers);
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      request.headers.emplace_back(name, value);
    }
  }
  readBody(source, request);
  WebKitWebView* view = scheme->mainView_();
  // Without a main view the request counts as foreign, even if the request's own view is null too.
  request.fromMainView = view != nullptr && webkit_uri_scheme_request_get_web_view(source) == view;
  if (view != nullptr) {
    const char* page = webkit_web_view_get_uri(view);
    request.pageUri = page != nullptr ? page : "";
  }
  // Shared because a std::function must be copyable and PendingRequest is not; all copies of the
  // responder then act on one finished_ flag.
  auto pending = std::make_shared<PendingRequest>(source);
  scheme->onRequest_(std::move(request),
                     [pending](Response response) { pending->finish(std::move(response)); });
}

}  // namespace velmora::host::webview
