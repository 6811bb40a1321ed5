/*
 * Drives the desktop scheme's request handler without a web view and checks which of three
 * destinations a request reaches: the file handler, the core or the command router. Each test
 * builds a page request, changes what it wants to examine and passes it through a harness that
 * plays the main loop on the test's own thread while a worker pool runs the core. The harness
 * records what the destinations saw, so a refusal shows both in its status and in the core not
 * having been called. The later tests compare the headers of the different kinds of answer, first
 * with canned answers and then with the real file rules and the real core.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <algorithm>
#include <stdexcept>

#include "core/backend/constants.hpp"
#include "core/backend/router.hpp"
#include "core/store/memory_store.hpp"
#include "core/util/utf16.hpp"
#include "host/config/app_config.hpp"
#include "host/protocol/asset_protocol.hpp"
#include "host/protocol/embedded_files.hpp"
#include "host/protocol/worker_pool.hpp"
#include "tests/embed/answer_checks.hpp"

namespace velmora::embed {
// Declared in its own namespace, before the anonymous one opens, because a declaration in there
// would name a different function with internal linkage.
const EmbeddedFileTable& fixtureFiles();
}  // namespace velmora::embed

namespace velmora::host::protocol {
namespace {

using webview::Request;
using webview::Response;

// Gives a request that passes the sender checks: it comes from the main view, its page is on the
// scheme's own origin and it has no Origin header. Tests start from it and spoil single fields.
// The path is appended as it stands, so it has to begin with a slash.
Request pageRequest(std::string method, const std::string& path) {
  Request request;
  request.method = std::move(method);
  request.uri = "velmora://localhost" + path;
  request.fromMainView = true;
  request.pageUri = "velmora://localhost/index.html";
  return request;
}

// Adds the header that sends a request under /api to the core. The header alone is not enough: a
// marked GET of /index.html is still answered as a file.
Request marked(std::string method, const std::string& path) {
  auto request = pageRequest(std::move(method), path);
  request.headers.emplace_back("X-Velmora-Api", "1");
  return request;
}

// The core and the main loop, watched: answers run only when the test drains the main queue.
struct Harness {
  // Guards mainQueue, seen and coreThread against the worker threads. It is also held while a
  // test's core function runs, so such a function must not post to the main queue: that would lock
  // this mutex a second time on the same thread.
  std::mutex mutex;
  std::deque<std::function<void()>> mainQueue;
  // Stays empty until the core is called, which is how the refusal tests tell that a request was
  // stopped earlier.
  std::optional<backend::LocalRequest> seen;
  std::thread::id coreThread;
  int served = 0;
  std::vector<std::string> commands;
  // The protocol's callback looks this member up at each call, so a test may replace it after the
  // harness is built. The same holds for core.
  std::function<webview::Response(const Request&)> file = [](const Request&) {
    return Response{200, "text/html", {}, "<!doctype html>"};
  };
  std::function<api::ApiResponse(const backend::LocalRequest&)> core =
      [](const backend::LocalRequest&) {
        return api::okResponse({{"ok", true}});
      };
  // Declared before protocol, whose initialiser uses it. Members are destroyed in reverse order,
  // so the pool outlives the protocol, and the queue and mutex above outlive the pool.
  WorkerPool workers{2};
  // Takes, in order, the file handler, the core, the pool, the way to post to the main loop and
  // the command handler. The callbacks capture this, which stays valid because the mutex member
  // keeps a Harness from being copied or moved.
  AssetProtocol protocol{[this](const Request& request) {
                           ++served;
                           return file(request);
                         },
                         [this](const backend::LocalRequest& request) {
                           std::lock_guard lock(mutex);
                           seen = request;
                           coreThread = std::this_thread::get_id();
                           return core(request);
                         },
                         workers,
                         [this](std::function<void()> task) {
                           std::lock_guard lock(mutex);
                           mainQueue.push_back(std::move(task));
                         },
                         [this](const Request& request, const webview::Responder& respond) {
                           // Commands are noted and answered on the spot with 200 and a JSON null,
                           // so no real plugin is needed here.
                           commands.push_back(requestTarget(request.uri));
                           respond(Response{200, "application/json", {}, "null"});
                         }};

  // Sends the request and runs the main loop until it is answered.
  Response send(Request request) {
    // The responder writes to this local by reference, so the function must not return before the
    // answer has come. There is no time limit: a request that is left unanswered keeps the loop
    // turning.
    std::optional<Response> answer;
    protocol.handle(std::move(request), [&](Response r) { answer = std::move(r); });
    while (!answer) {
      std::function<void()> task;
      {
        // The task is taken out under the lock but run after the lock is released, because it may
        // post another task and posting takes the same mutex.
        std::lock_guard lock(mutex);
        if (!mainQueue.empty()) {
          task = std::move(mainQueue.front());
          mainQueue.pop_front();
        }
      }
      if (task) {
        task();
      } else {
        // An empty queue without an answer means that a worker is still busy, so the thread gives
        // way and looks again.
        std::this_thread::yield();
      }
    }
    return *answer;
  }
};

// Compares names exactly, case included, and returns the first match. A missing header gives
// nullopt, which a comparison can tell from an empty value.
std::optional<std::string> header(const Response& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

TEST(AssetProtocol, MarkedRequestReachesTheCoreOffTheMainThread) {
  Harness h;
  // The target carries both a query and a fragment: the core has to receive "?x=1" and must not
  // see "#frag".
  auto request = marked("POST", "/api/data/bills?x=1#frag");
  request.headers.emplace_back("Authorization", "Bearer tok-123");
  request.body = R"({"id":"bill-1"})";
  const auto answer = h.send(std::move(request));

  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.contentType, "application/json");
  EXPECT_EQ(answer.body, R"({"ok":true})");
  EXPECT_EQ(header(answer, "Cache-Control"), "no-store");
  ASSERT_TRUE(h.seen);
  EXPECT_EQ(h.seen->method, "POST");
  EXPECT_EQ(h.seen->path, "/api/data/bills?x=1");
  EXPECT_EQ(h.seen->body, R"({"id":"bill-1"})");
  EXPECT_EQ(h.seen->bearerToken, "tok-123");
  // This thread plays the main loop, so a different id shows that the core ran on a worker.
  EXPECT_NE(h.coreThread, std::this_thread::get_id());
  EXPECT_EQ(h.served, 0);
}

// Two requests have an /api path without the mark and one has the mark without an /api path. All
// three count as files, so the core needs both conditions together.
TEST(AssetProtocol, UnmarkedRequestsAreFilesEvenUnderApi) {
  Harness h;
  for (auto request : {pageRequest("POST", "/api/payments/create-order"),
                       pageRequest("GET", "/api/health"), marked("GET", "/index.html")}) {
    EXPECT_EQ(h.send(std::move(request)).contentType, "text/html");
  }
  EXPECT_EQ(h.served, 3);
  EXPECT_FALSE(h.seen);
}

TEST(AssetProtocol, CommandsGoToTheIpcRouter) {
  Harness h;
  h.send(pageRequest("POST", "/__ipc/plugin%3Afs%7Cwrite_file"));
  EXPECT_EQ(h.commands, std::vector<std::string>{"/__ipc/plugin%3Afs%7Cwrite_file"});
  // A preflight is refused before the command handler, so the list still holds just the first
  // command, whose target arrived with its escapes undecoded.
  EXPECT_EQ(h.send(pageRequest("OPTIONS", "/__ipc/plugin:fs|write_file")).status, 403);
  EXPECT_EQ(h.commands.size(), 1u);
}

// Each case makes one change to a logout request that would otherwise be accepted, so the 403 is
// owed to that change. An Origin of "null" is the text browsers send for an opaque origin, and it
// counts as foreign.
TEST(AssetProtocol, ForeignSendersAreRefusedBeforeTheCore) {
  struct Case {
    const char* what;
    std::function<void(Request&)> change;
  };
  const Case cases[] = {
      {"foreign Origin",
       [](Request& r) { r.headers.emplace_back("Origin", "https://evil.example"); }},
      {"null Origin", [](Request& r) { r.headers.emplace_back("Origin", "null"); }},
      {"another view", [](Request& r) { r.fromMainView = false; }},
      {"page of another origin", [](Request& r) { r.pageUri = "https://evil.example/"; }},
      {"preflight", [](Request& r) { r.method = "OPTIONS"; }},
  };
  for (const auto& c : cases) {
    // A new harness for each case, so that seen cannot hold a request from the case before.
    Harness h;
    auto request = marked("POST", "/api/auth/logout");
    c.change(request);
    const auto answer = h.send(std::move(request));
    EXPECT_EQ(answer.status, 403) << c.what;
    EXPECT_FALSE(h.seen) << c.what;
  }
}

TEST(AssetProtocol, OwnOriginAndTooLargeBodies) {
  Harness h;
  auto own = marked("GET", "/api/health");
  own.headers.emplace_back("Origin", "velmora://localhost");
  EXPECT_EQ(h.send(std::move(own)).status, 200);

  Harness big;
  auto request = marked("POST", "/api/data/gallery_images");
  // The flag by itself brings the 413, and the core is not called. No large body has to be built.
  request.bodyTooLarge = true;
  const auto answer = big.send(std::move(request));
  EXPECT_EQ(answer.status, 413);
  EXPECT_FALSE(big.seen);
}

// No page of another origin may frame any answer of the scheme, and no type is guessed.
TEST(AssetProtocol, EveryKindOfAnswerForbidsFraming) {
  // One kind of answer: arrange swaps the harness's handlers before the request is sent, and the
  // status confirms that the intended kind really came about before its headers are judged.
  struct Kind {
    const char* what;
    std::function<void(Harness&)> arrange;
    Request request;
    int status;
  };
  const auto none = [](Harness&) {};
  api::ApiResponse unchanged;
  unchanged.status = 304;
  unchanged.etag = "\"v1\"";
  auto tooLarge = marked("POST", "/api/data/gallery_images");
  tooLarge.bodyTooLarge = true;
  auto foreign = marked("GET", "/api/health");
  foreign.headers.emplace_back("Origin", "https://evil.example");
  const Kind kinds[] = {
      {"script file",
       [](Harness& h) {
         h.file = [](const Request&) { return Response{200, "text/javascript", {}, "export {};"}; };
       },
       pageRequest("GET", "/assets/index.js"), 200},
      {"API answer", none, marked("GET", "/api/health"), 200},
      {"API error",
       [](Harness& h) {
         h.core = [](const backend::LocalRequest&) {
           return api::errorResponse(401, "Not logged in.");
         };
       },
       marked("GET", "/api/data/bills"), 401},
      {"unchanged table",
       [unchanged](Harness& h) {
         h.core = [unchanged](const backend::LocalRequest&) { return unchanged; };
       },
       marked("GET", "/api/data/services"), 304},
      {"core failure",
       [](Harness& h) {
         // The return type has to be written out: a lambda that just throws would be deduced as
         // void and would not fit the core's signature. The exception must end as a 500 answer
         // instead of escaping on the worker thread.
         h.core = [](const backend::LocalRequest&) -> api::ApiResponse {
           throw std::runtime_error("x");
         };
       },
       marked("GET", "/api/data/bills"), 500},
      {"foreign sender", none, foreign, 403},
      {"body too large", none, tooLarge, 413},
      {"preflight", none, pageRequest("OPTIONS", "/api/health"), 403},
      {"command", none, pageRequest("POST", "/__ipc/plugin%3Afs%7Cwrite_file"), 200},
  };
  for (const auto& kind : kinds) {
    Harness h;
    kind.arrange(h);
    const auto answer = h.send(kind.request);
    EXPECT_EQ(answer.status, kind.status) << kind.what;
    EXPECT_EQ(header(answer, "Content-Security-Policy"), config::CONTENT_SECURITY_POLICY)
        << kind.what;
    EXPECT_EQ(header(answer, "X-Frame-Options"), "DENY") << kind.what;
    EXPECT_EQ(header(answer, "X-Content-Type-Options"), "nosniff") << kind.what;
    // The 304 answer is left out of the type check, while the three guarding headers are still
    // required of it.
    if (kind.status != 304) {
      EXPECT_EQ(header(answer, "Content-Type"), answer.contentType) << kind.what;
    }
  }
  // The loop compared each answer's policy with this constant, so checking the constant once
  // settles the framing rule for all the kinds above.
  EXPECT_NE(config::CONTENT_SECURITY_POLICY.find("frame-ancestors 'none'"), std::string::npos);

  // A page keeps the policy it was served with, hash sources and all, and carries only that one.
  Harness h;
  h.file = [](const Request&) {
    return Response{200, "text/html", {{"Content-Security-Policy", "page policy"}}, "<html>"};
  };
  const auto page = h.send(pageRequest("GET", "/index.html"));
  // Counted because header() stops at the first match and would hide a second policy appended
  // behind the page's own.
  EXPECT_EQ(
      std::count_if(page.headers.begin(), page.headers.end(),
                    [](const webview::Header& x) { return x.first == "Content-Security-Policy"; }),
      1);
  EXPECT_EQ(header(page, "Content-Security-Policy"), "page policy");
  EXPECT_EQ(header(page, "X-Frame-Options"), "DENY");
}

// Returns a lookup that owns a copy of the response, so it can be kept after the response is gone.
// Unlike header(), it ignores ASCII case in names and gives an empty string for a missing header.
embed::testing::HeaderOf headersOf(const Response& response) {
  return [response](std::string_view name) {
    for (const auto& [key, value] : response.headers) {
      if (util::equalsIgnoreAsciiCase(key, name)) return value;
    }
    return std::string();
  };
}

// The desktop's scheme answers as the loopback server's answers: the same kinds, the same
// headers, from the real serving rules and the real core.
TEST(AssetProtocol, EveryKindOfAnswerCarriesItsTypeAsTheServersDo) {
  // The real core works on the store set here, so it must be in place before the first request. It
  // is set back to null further down so that later tests do not inherit it.
  store::setStore(std::make_shared<store::MemoryStore>());
  Harness h;
  h.file = serveEmbeddedFiles(embed::fixtureFiles(), std::string(config::CONTENT_SECURITY_POLICY));
  h.core = [](const backend::LocalRequest& request) {
    return backend::handleLocalRequest(request);
  };
  const auto services = h.send(marked("GET", "/api/data/services"));
  auto unchanged = marked("GET", "/api/data/services");
  // Sending back the ETag of the first answer is what makes the second request come out as
  // unchanged. The fallback text lets the test run on to its comparison if there was no ETag,
  // where value() would throw.
  unchanged.headers.emplace_back("If-None-Match", header(services, "ETag").value_or("none"));
  auto tooLarge = marked("POST", "/api/health");
  tooLarge.bodyTooLarge = true;

  std::map<std::string, embed::testing::SeenAnswer, std::less<>> shared;
  // Sends a request and files its status and header lookup under a name, for the shared comparison
  // that follows.
  const auto seen = [&](const char* what, const Request& request) {
    const auto answer = h.send(request);
    shared[what] = {answer.status, headersOf(answer)};
  };
  seen("start page", pageRequest("GET", "/"));
  seen("script", pageRequest("GET", "/assets/x.js"));
  seen("stylesheet", pageRequest("GET", "/assets/y.css"));
  seen("logo", pageRequest("GET", "/logo.png"));
  seen("path that is no file", pageRequest("GET", "/customers/list"));
  seen("API answer", marked("GET", "/api/health"));
  seen("API error", marked("GET", "/api/data/bills"));
  seen("unchanged table", unchanged);
  seen("body too large", tooLarge);
  embed::testing::expectEverySharedKind(shared);
  store::setStore(nullptr);

  // A made backup, read from its file as the page takes it.
  Harness download;
  // This core answers with a file instead of a body. Just the status and the headers are compared
  // afterwards, so the file's contents play no part.
  download.core = [](const backend::LocalRequest&) {
    api::ApiResponse answer;
    answer.file = std::make_shared<api::FileAnswer>(api::FileAnswer{
        "/nowhere/made.vlbackup", 5, "application/octet-stream", "lotus.vlbackup", nullptr});
    return answer;
  };
  const auto file = download.send(marked("GET", "/api/backup/download?ticket=t"));
  EXPECT_EQ(file.status, embed::testing::MADE_BACKUP_ANSWER.status);
  embed::testing::expectGuardedAnswer(embed::testing::MADE_BACKUP_ANSWER.what,
                                      embed::testing::MADE_BACKUP_ANSWER.contentType,
                                      headersOf(file));
}

// The header name and the word Bearer are matched without regard to case. Another scheme, or
// Bearer with nothing behind it, gives an empty token and no error.
TEST(AssetProtocol, BearerTokens) {
  const std::pair<const char*, const char*> cases[] = {
      {"Bearer abc", "abc"}, {"bearer abc", "abc"}, {"Basic abc", ""}, {"Bearer ", ""}};
  for (const auto& [value, token] : cases) {
    auto request = marked("GET", "/api/auth/me");
    request.headers.emplace_back("authorization", value);
    EXPECT_EQ(bearerToken(request), token) << value;
  }
}

// The origin and the fragment are cut off and the query stays. An address of another origin gives
// an empty target, and "localhost.evil" shows why comparing the beginning of the text is not
// enough: the host has to end where the path begins.
TEST(AssetProtocol, RequestTargets) {
  EXPECT_EQ(requestTarget("velmora://localhost/api/x?y=1#z"), "/api/x?y=1");
  EXPECT_EQ(requestTarget("velmora://localhost"), "");
  EXPECT_EQ(requestTarget("velmora://localhost.evil/api/x"), "");
  EXPECT_EQ(requestTarget("https://localhost/api/x"), "");
}

}  // namespace
}  // namespace velmora::host::protocol
