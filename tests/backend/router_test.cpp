/*
 * Hands requests to the local backend by function call and compares the status and JSON that come
 * back, then tests the reading of request targets apart from any store. The store, its fault and
 * the data folder are process-wide settings, so a test that needs a broken or missing store sets
 * it before its first request. The table of anonymous cases pins the order of checks: unreadable
 * JSON first, then the route, then the session.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/backend/request_target.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/store_start.hpp"
#include "tests/backend/backend_support.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::backend {
namespace {

using testing::BackendTest;
using testing::errorBody;

const Json kHealth = {{"ok", true}, {"mode", "device"}};
const Json kNotFound = errorBody("Not found.");
const Json kInvalidJson = errorBody("Invalid JSON body.");

// `body` keeps two cases apart: `nullopt` is a request without a body, an empty string is a body
// of no characters. Both must get past the JSON check.
struct RouteCase {
  std::string method;
  std::string path;
  std::optional<std::string> body;
  int status;
  Json data;
};

class RouterTest : public BackendTest {};

TEST_F(RouterTest, AnswersAnonymousRequestsByPath) {
  // `services` can be read without a session and holds nothing here, so a path that reaches it
  // answers 200 with no rows.
  const Json emptyRows = {{"rows", Json::array()}};
  const std::vector<RouteCase> cases = {
      {"GET", "/api/health", std::nullopt, 200, kHealth},
      {"POST", "/api/health", R"({"a":1})", 200, kHealth},
      {"DELETE", "/api/health", std::nullopt, 200, kHealth},
      {"PATCH", "/api/health/x/y", "", 200, kHealth},
      {"GET", "/api/health?x=1#frag", std::nullopt, 200, kHealth},
      {"GET", "api/health", std::nullopt, 200, kHealth},
      {"GET", "\\api\\health", std::nullopt, 200, kHealth},
      {"GET", "/api/data/../health", std::nullopt, 200, kHealth},
      {"GET", "/api/x/%2e%2E/health", std::nullopt, 200, kHealth},
      {"GET", "/api/./health/.", std::nullopt, 200, kHealth},
      {"GET", " /api/he\talth\n", std::nullopt, 200, kHealth},
      // Invalid JSON is refused before any route is picked.
      {"GET", "/api/health", "{", 400, kInvalidJson},
      {"POST", "/nope", "not json", 400, kInvalidJson},
      {"POST", "/api/data/bills", "[1,", 400, kInvalidJson},
      {"POST", "/api/auth/login", "{'a':1}", 400, kInvalidJson},
      {"GET", "/api/health", std::string(100, '[') + std::string(100, ']'), 400, kInvalidJson},
      // 404s.
      {"GET", "/", std::nullopt, 404, kNotFound},
      {"GET", "", std::nullopt, 404, kNotFound},
      {"GET", "/other/health", std::nullopt, 404, kNotFound},
      {"GET", "/api", std::nullopt, 404, kNotFound},
      {"GET", "/api/auth", std::nullopt, 404, kNotFound},
      {"GET", "/api/data", std::nullopt, 404, kNotFound},
      {"GET", "/api/unknown", std::nullopt, 404, kNotFound},
      {"GET", "/api/legacy", std::nullopt, 404, kNotFound},
      {"GET", "/api/legacy/other", std::nullopt, 404, kNotFound},
      {"GET", "/api/%68ealth", std::nullopt, 404, kNotFound},  // pieces are not decoded
      {"GET", "/api/health/../..", std::nullopt, 404, kNotFound},
      {"GET", "/api/data/servic%65s", std::nullopt, 404, errorBody("Unknown table.")},
      // Repeated slashes, also leading ones, only make empty pieces.
      {"GET", "//api//data//services", std::nullopt, 200, emptyRows},
      {"GET", "/api/data/services/extra", std::nullopt, 200, emptyRows},
      {"GET", "/api/data/customers", std::nullopt, 401, errorBody("Not logged in.")},
      // A list body reaches the data routes as no body, so a booking request needs an object.
      {"POST", "/api/data/appointments", "[]", 401, errorBody("Not logged in.")},
      {"POST", "/api/data/appointments", "null", 401, errorBody("Not logged in.")},
      {"GET", "/api/audit", std::nullopt, 401, errorBody("Not logged in.")},
      {"GET", "/api/legacy/import", std::nullopt, 200, Json{{"imported", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    const auto response = call(c.method, c.path, c.body);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(util::parseJson(api::answerBody(response)), c.data);
  }
}

TEST_F(RouterTest, PassesNonObjectBodiesOnAsTheyParsed) {
  // Signed in, so that the requests get as far as the check of the body. Sent anonymously to
  // `appointments`, a list or `null` ends in 401 instead.
  const std::string owner = signIn("owner");
  const Json needsObject = errorBody("A JSON object body is required.");
  for (const std::string body : {"[1]", "42", "null", "\"text\""}) {
    SCOPED_TRACE(body);
    const auto response = call("POST", "/api/data/services", body, owner);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.data, needsObject);
  }
  // An empty text is no body, which the data routes see as an empty object.
  EXPECT_EQ(call("POST", "/api/data/services", "", owner).data, errorBody(R"("id" is required.)"));
  // The audit routes see the list itself: it names no entry.
  EXPECT_EQ(call("POST", "/api/audit/restore", R"(["audit-1"])", owner).status, 404);
}

// Fails at reading a whole table and otherwise behaves as the memory store, so the error arises
// inside the data route's read.
class FailingStore final : public store::MemoryStore {
 public:
  std::vector<store::StoredRecord> all(std::string_view) override {
    throw store::StoreError("disk I/O error");
  }
};

TEST_F(RouterTest, StoreFailureAnswers500AndLogsOnlyTheError) {
  store::setStore(std::make_shared<FailingStore>());
  ::testing::internal::CaptureStderr();
  // Query, body and token each carry a text that would show up if the request were logged. The
  // exact comparison of the log below then fails, whichever of them got in.
  const auto response = handleLocalRequest(
      {"GET", "/api/data/services?secret-query=1", R"({"pin":"4321"})", "secret-token"});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.data, errorBody("Could not read or save data on this device."));
  EXPECT_EQ(log, "[local-backend] disk I/O error\n");
}

TEST_F(RouterTest, AFullDiskAnswers507WithItsSentence) {
  struct FullStore final : store::MemoryStore {
    std::vector<store::StoredRecord> all(std::string_view) override {
      throw store::DiskFullError("database or disk is full");
    }
  };
  store::setStore(std::make_shared<FullStore>());
  ::testing::internal::CaptureStderr();
  const auto response = handleLocalRequest({"GET", "/api/data/services", std::nullopt, ""});
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(response.status, 507);
  EXPECT_EQ(response.data,
            errorBody("The disk is full. Free some space on this computer, then try again."));
}

TEST_F(RouterTest, AFaultyDataFileAnswersOnlyItsSentenceUntilItIsSetAside) {
  const std::string sentence = "The data file is damaged.";
  store::testing::TempFolder folder;
  // The stream is a temporary, closed at the end of this statement, so the 4096 bytes are in the
  // file before the folder is put to use.
  std::ofstream(folder.path() / "velmora.db") << std::string(4096, '\x01');
  store::setDataFolder(folder.path());
  store::setStore(nullptr);
  store::setStoreFault(store::StoreFault{store::StoreFaultKind::damaged, sentence});

  const Json fault = {{"error", sentence}, {"storeFault", "damaged"}};
  for (const char* path :
       {"/api/auth/status", "/api/auth/me", "/api/data/services", "/api/backup/settings"}) {
    // The calls send no token, and paths of three route groups give the same answer: the fault is
    // answered ahead of those routes.
    const auto answer = call("GET", path);
    EXPECT_EQ(answer.status, 503) << path;
    EXPECT_EQ(answer.data, fault) << path;
  }
  EXPECT_EQ(call("GET", "/api/health").status, 200);
  EXPECT_EQ(call("GET", "/api/store/fresh-start").status, 405);

  const auto setAside = call("POST", "/api/store/fresh-start", "{}");
  ASSERT_EQ(setAside.status, 200);
  // `setAside` names a file relative to the data folder. It must exist there, so a fresh start
  // keeps the old data under that name.
  EXPECT_TRUE(
      std::filesystem::exists(folder.path() / setAside.data["setAside"].get<std::string>()));
  const auto status = call("GET", "/api/auth/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.data["needsSetup"], true);
  // With the fault gone there is nothing to set aside, so a repeated call is a conflict and cannot
  // put the new store away.
  EXPECT_EQ(call("POST", "/api/store/fresh-start", "{}").status, 409);
  // Lets go of the process-wide store while `folder` still exists, since the folder object is
  // destroyed when this test returns.
  store::setStore(nullptr);
}

TEST(RequestTarget, ReadsPathPiecesAsTheUrlParserLeavesThem) {
  // Dot pieces count in their encoded form too. In `/a/.%2E/b/%2e/c` the second piece is `..` and
  // removes `a`, `%2e` is `.` and vanishes, which leaves `b` and `c`. A `..` with nothing left to
  // remove does nothing, and `%2F` stays inside its piece instead of splitting it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"/api/data/bills", {"api", "data", "bills"}},
      {"//api///data//", {"api", "data"}},
      {"/a/b/../../../c", {"c"}},
      {"/a/.%2E/b/%2e/c", {"b", "c"}},
      {"/a/..\\b", {"b"}},
      {"/a/%2F/b", {"a", "%2F", "b"}},
      {"/a b/\"q\"/caf\xC3\xA9", {"a%20b", "%22q%22", "caf%C3%A9"}},
      {"/a/b#/c?d", {"a", "b"}},
      {"/a?b/c", {"a"}},
  };
  for (const auto& [target, pieces] : cases) {
    EXPECT_EQ(parseRequestTarget(target).pieces, pieces) << target;
  }
}

TEST(RequestTarget, DecodesTheQueryAsAForm) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // An entry splits at its first `=`, so `k=a=b` gives `k` the value `a=b`, and empty entries
  // between `&` are skipped. Broken escapes such as `%zz` stay as text, while bytes that are not
  // UTF-8 become U+FFFD. A backslash is kept here, though in a path it acts as a slash.
  const std::vector<std::pair<std::string, Entries>> cases = {
      {"/x?id=a+b&id=second", {{"id", "a b"}, {"id", "second"}}},
      {"/x?id=%2B%26%3d", {{"id", "+&="}}},
      {"/x?id=%zz%4", {{"id", "%zz%4"}}},
      {"/x?&&flag&=v&k=a=b", {{"flag", ""}, {"", "v"}, {"k", "a=b"}}},
      {"/x?n=caf%C3%A9&bad=%FF%C3", {{"n", "caf\xC3\xA9"}, {"bad", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"/x?id=a\\b#id=c", {{"id", "a\\b"}}},
      {"/x", {}},
  };
  for (const auto& [target, entries] : cases) {
    EXPECT_EQ(parseRequestTarget(target).query.entries(), entries) << target;
  }
  // `get` takes the first of repeated names and gives `nullopt` for a missing one, which a caller
  // can tell from an empty value.
  EXPECT_EQ(parseQuery("id=1&id=2").get("id"), "1");
  EXPECT_EQ(parseQuery("other=1").get("id"), std::nullopt);
}

}  // namespace
}  // namespace velmora::backend
