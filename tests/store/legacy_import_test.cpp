/*
 * Runs the import of old list texts against a real SQLite store in a temporary folder, partly by
 * calling importLegacyStorage directly and partly through the route handler. The fixture registers
 * the store with setStore and fixes the clock, because the import takes neither a store nor a time
 * as an argument. A finished import leaves a marker with its count in "_meta"; from then on the
 * function returns 0 and the route answers 409. So the order of calls inside a test matters: a
 * second import can succeed only after clearAll.
 */
#include "core/store/legacy_import.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/api/query_params.hpp"
#include "core/backend/legacy_routes.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int64_t kNowMs = 1'709'280'000'000;  // 2024-03-01T08:00:00.000Z

// Negative offsets lie before the fixed time: at(-3) is 2024-03-01T07:59:59.997Z.
std::string at(std::int64_t offsetMs) { return util::isoFromMs(kNowMs + offsetMs); }

api::ApiResponse handleLegacyImport(std::string_view method, const Json& body) {
  const api::QueryParams query;
  return backend::handleLegacyImport({method, "import", body, query, ""});
}

class LegacyImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opening reports a problem through openError, so it is asserted before the store is
    // registered; a fatal failure here also keeps the test body from running.
    store_ = openSqliteStore(folder_.path());
    ASSERT_FALSE(store_->openError().has_value());
    setStore(store_);
  }
  // The registered store is process-wide and would otherwise still be set when the next test
  // starts.
  void TearDown() override { setStore(nullptr); }

  // Keeps the order in which the store lists the records, so ElementsAre on the result checks the
  // sorting too.
  std::vector<std::string> idsOf(std::string_view table) {
    std::vector<std::string> ids;
    for (const auto& r : store_->all(table)) ids.push_back(r.id);
    return ids;
  }
  std::string stampOf(std::string_view table, std::string_view id) {
    const auto r = store_->get(table, id);
    return r ? r->createdAt + "/" + r->updatedAt : "missing";
  }

  // Holds the time still for the whole test, so stamps can be compared to the millisecond.
  util::ScopedFakeClock clock_{kNowMs};
  // Declared before store_, so it is destroyed after the fixture has let go of its store.
  testing::TempFolder folder_;
  std::shared_ptr<SqliteStore> store_;
};

// An import that finds nothing still closes the door: the marker with 0 is what makes the later
// call with a feedback list return 0.
TEST_F(LegacyImportTest, WithoutOldListsWritesTheMarkerOnceWithZero) {
  EXPECT_FALSE(legacyImportClosed());
  EXPECT_EQ(importLegacyStorage({}), 0u);
  const auto marker = store_->get("_meta", LEGACY_IMPORT_MARKER);
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->data, Json({{"imported", 0}}));
  EXPECT_EQ(marker->createdAt, at(0));
  EXPECT_TRUE(legacyImportClosed());

  // Once the marker exists, nothing is imported any more.
  EXPECT_EQ(importLegacyStorage({.feedback = R"([{"id":"fb-1"}])"}), 0u);
  EXPECT_THAT(store_->tables(), ElementsAre("_meta"));
}

// The newest entry comes first in the old feedback and log lists, so these are turned round, while
// the gallery keeps its order. An element at position p of n is then stamped p - n milliseconds
// from now: of three feedback entries fb-old is at 0 and gets -3, fb-new is at 2 and gets -1.
TEST_F(LegacyImportTest, ReversesFeedbackAndTheLogAndStampsEachPosition) {
  const auto count = importLegacyStorage({
      .feedback = R"([{"id":"fb-new","rating":5},{"id":"fb-mid"},{"id":"fb-old","text":"ok"}])",
      .galleryImages =
          R"([{"id":"img-1","url":"data:image/png;base64,AA"},{"id":"img-2","url":"https://a"}])",
      .whatsappLog = R"([{"id":"wa-2","status":"sent"},{"id":"wa-1"}])",
  });
  // Three feedback entries, two images and two log entries; the marker holds the same sum.
  EXPECT_EQ(count, 7u);

  EXPECT_THAT(idsOf("feedback"), ElementsAre("fb-old", "fb-mid", "fb-new"));
  EXPECT_EQ(stampOf("feedback", "fb-old"), at(-3) + "/" + at(-3));
  EXPECT_EQ(stampOf("feedback", "fb-new"), at(-1) + "/" + at(-1));
  // The id becomes the key of the record and is taken out of its data.
  EXPECT_EQ(store_->get("feedback", "fb-old").value().data, Json({{"text", "ok"}}));
  EXPECT_THAT(idsOf("gallery_images"), ElementsAre("img-1", "img-2"));
  EXPECT_EQ(stampOf("gallery_images", "img-1"), at(-2) + "/" + at(-2));
  EXPECT_EQ(store_->get("gallery_images", "img-1").value().data,
            Json({{"url", "data:image/png;base64,AA"}}));
  EXPECT_THAT(idsOf("whatsapp_log"), ElementsAre("wa-1", "wa-2"));
  EXPECT_EQ(store_->get("_meta", LEGACY_IMPORT_MARKER).value().data, Json({{"imported", 7}}));
}

// The list has eight elements, of which four have no usable id and one repeats an id. Skipped
// elements still take up a position, so the stamps of the others do not depend on what was
// dropped.
TEST_F(LegacyImportTest, SkipsElementsThatAreNoNewRecordButKeepsTheirPositions) {
  const auto count = importLegacyStorage({.galleryImages = R"([
      {"id": 5}, null, "text", {"url": "https:no-id"}, {"id": "img-first", "url": "https:a"},
      {"id": "img-twice", "url": "https:1"}, {"id": "img-twice", "url": "https:2"},
      {"id": "img-last", "url": "https:last"}])"});

  EXPECT_EQ(count, 3u);
  EXPECT_EQ(store_->get("gallery_images", "img-twice").value().data, Json({{"url", "https:1"}}));
  // The first of two equal ids wins. It stands at position 5 of 8, giving -3; the stamp of the
  // second would have been -2.
  EXPECT_EQ(stampOf("gallery_images", "img-twice"), at(-8 + 5) + "/" + at(-8 + 5));
  EXPECT_EQ(stampOf("gallery_images", "img-last"), at(-1) + "/" + at(-1));
  EXPECT_EQ(store_->get("_meta", LEGACY_IMPORT_MARKER).value().data, Json({{"imported", 3}}));
}

// Here feedback is an object instead of a list and the gallery text is cut off. Neither stops the
// log from being imported, and the marker is written all the same, so the two skipped lists cannot
// be sent again later.
TEST_F(LegacyImportTest, AListThatIsNotValidJsonOrNoListSkipsOnlyItsTable) {
  const auto count = importLegacyStorage({
      .feedback = R"({"id":"fb-1"})",
      .galleryImages = "[{\"id\":\"img-1\"",
      .whatsappLog = R"([{"id":"wa-1"}])",
  });
  EXPECT_EQ(count, 1u);
  EXPECT_THAT(idsOf("feedback"), IsEmpty());
  EXPECT_THAT(idsOf("gallery_images"), IsEmpty());
  EXPECT_THAT(idsOf("whatsapp_log"), ElementsAre("wa-1"));
  EXPECT_TRUE(legacyImportClosed());
}

// 1e400 is above the largest double, about 1.8e308. JavaScript parses it as Infinity and writes
// that back as null, so null is what must be stored; the record itself and its neighbour are kept.
TEST_F(LegacyImportTest, ANumberBeyondADoubleIsReadAsThePageReadsIt) {
  EXPECT_EQ(importLegacyStorage({.feedback = R"([{"id":"fb-1","rating":1e400},{"id":"fb-2"}])"}),
            2u);
  EXPECT_EQ(store_->get("feedback", "fb-1").value().data, Json({{"rating", nullptr}}));
}

TEST_F(LegacyImportTest, RoutesAnswerTheMarkerAndTheCount) {
  // "imported" is a boolean in the answer to GET but a count in the answer to POST.
  EXPECT_EQ(handleLegacyImport("GET", Json::object()).data, Json({{"imported", false}}));

  // A list sent as null is the same as one that is absent.
  const auto first =
      handleLegacyImport("POST", {{"feedback", R"([{"id":"fb-1"}])"}, {"gallery_images", nullptr}});
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.data, Json({{"imported", 1}}));
  EXPECT_EQ(handleLegacyImport("GET", Json::object()).data, Json({{"imported", true}}));

  // The refusal does not depend on which lists came first: the log was never sent before, yet it
  // is refused and nothing of it is stored.
  const auto again = handleLegacyImport("POST", {{"whatsapp_log", R"([{"id":"wa-1"}])"}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.data, Json({{"error", "The old lists were already imported."}}));
  EXPECT_THAT(idsOf("whatsapp_log"), IsEmpty());
}

TEST_F(LegacyImportTest, KeepsTheRowLimitTheIdRuleAndOnlyPhotoSources) {
  const std::string big(1'000'000, 'x');  // with its quotes and key, over the row limit
  struct Case {
    const char* why;
    const char* table;
    Json element;
    bool kept;
  };
  // Ids are distinct within each table, so no case can be dropped as a duplicate of another. The
  // two long ids mark the edge: 100 characters pass, 101 do not. The scheme of a photo address is
  // matched without regard to case.
  const Case cases[] = {
      {"a record id", "feedback", {{"id", "fb-1:old.2"}, {"text", "ok"}}, true},
      {"the longest id", "feedback", {{"id", std::string(100, 'b')}}, true},
      {"an id too long", "feedback", {{"id", std::string(101, 'a')}}, false},
      {"an empty id", "feedback", {{"id", ""}}, false},
      {"a path", "feedback", {{"id", "../../etc/passwd"}}, false},
      {"a blank inside", "whatsapp_log", {{"id", "wa 1"}}, false},
      {"a letter outside ASCII", "whatsapp_log", {{"id", "\u00e9t\u00e9"}}, false},
      {"over the row limit", "feedback", {{"id", "fb-big"}, {"text", big}}, false},
      // A gallery image may be larger, up to its table's own limit.
      {"a large photo",
       "gallery_images",
       {{"id", "img-big"}, {"url", "data:image/png," + big}},
       true},
      {"an https photo", "gallery_images", {{"id", "img-web"}, {"url", "HTTPS://x/a.png"}}, true},
      {"a script", "gallery_images", {{"id", "img-js"}, {"url", "javascript:alert(1)"}}, false},
      {"a plain address", "gallery_images", {{"id", "img-http"}, {"url", "http://x/a.png"}}, false},
      {"another data kind",
       "gallery_images",
       {{"id", "img-html"}, {"url", "data:text/html,x"}},
       false},
      {"no source", "gallery_images", {{"id", "img-none"}, {"caption", "?"}}, false},
  };
  // The cases go out together in one request, grouped by table, because the first successful
  // import closes the route for the rest.
  Json lists = Json::object();
  for (const auto& c : cases) {
    if (!lists.contains(c.table)) lists[c.table] = Json::array();
    lists[c.table].push_back(c.element);
  }
  Json body = Json::object();
  // The route takes each list as JSON text, not as an array, so the arrays are serialized once
  // more.
  for (const auto& [table, list] : lists.items()) body[table] = util::toJson(list);
  ASSERT_EQ(handleLegacyImport("POST", body).status, 200);
  for (const auto& c : cases) {
    const std::string id = c.element["id"];
    EXPECT_EQ(store_->get(c.table, id).has_value(), c.kept) << c.why;
  }
}

// A record in any of these tables outside "_meta" counts as data in use and closes the import
// without a marker. The one in "_meta" does not.
TEST_F(LegacyImportTest, ClosedForGoodOnceTheDeviceHoldsAnything) {
  const std::string list = R"([{"id":"fb-1"}])";
  struct Case {
    const char* why;
    const char* table;
    const char* id;
    bool closed;
  };
  const Case cases[] = {
      {"an account", "users", "user-1", true},
      {"salon data", "services", "svc-1", true},
      {"settings", "settings", "singleton", true},
      {"the activity log", "_audit", "audit-1", true},
      {"a customer's booking", "appointments", "ap-1", true},
      {"only this device's own records", "_meta", "booking-credentials", false},
  };
  for (const auto& c : cases) {
    // Removes the record of the previous case, which would otherwise keep the import closed for
    // the next.
    store_->clearAll();
    store_->put(c.table, {c.id, Json::object(), at(0), at(0)});
    EXPECT_EQ(handleLegacyImport("GET", Json::object()).data, Json({{"imported", c.closed}}))
        << c.why;
    const auto answer = handleLegacyImport("POST", {{"feedback", list}});
    EXPECT_EQ(answer.status, c.closed ? 409 : 200) << c.why;
    EXPECT_EQ(store_->get("feedback", "fb-1").has_value(), !c.closed) << c.why;
  }
}

// The page measures a lone surrogate as the six characters of its escape; it is stored as U+FFFD.
TEST_F(LegacyImportTest, ALoneSurrogateCountsAsThePageCountsIt) {
  // The raw string keeps the escape as six characters of text, so it is the import's parser that
  // meets the lone surrogate.
  const auto element = [](const char* id, std::size_t fill) {
    return R"({"id":")" + std::string(id) + R"(","text":")" + std::string(fill, 'a') +
           R"(\ud800"})";
  };
  // {"text":""} is 11 characters; the limit is 1,000,000.
  const auto answer = handleLegacyImport(
      "POST",
      {{"feedback", "[" + element("fb-edge", 999'983) + "," + element("fb-over", 999'984) + "]"}});
  // fb-edge measures 11 + 999,983 + 6 = 1,000,000 and just fits; fb-over has one letter more and
  // is left out.
  EXPECT_EQ(answer.data, Json({{"imported", 1}}));
  const auto stored = store_->get("feedback", "fb-edge");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data["text"], std::string(999'983, 'a') + "\uFFFD");
  EXPECT_FALSE(store_->get("feedback", "fb-over"));
}

struct RefusedRequest {
  const char* method;
  Json body;
  int status;
  const char* error;
};

TEST_F(LegacyImportTest, RoutesRefuseWhatTheyCannotImport) {
  // In the last case neither text reaches the limit alone; the sizes are added up over the lists.
  const std::vector<RefusedRequest> cases{
      {"PUT", Json::object(), 405, "Method not allowed."},
      {"POST", Json::array(), 400, "A JSON object body is required."},
      {"POST", {{"feedback", Json::array()}}, 400, "Each old list must be sent as text or null."},
      {"POST",
       {{"feedback", std::string(MAX_LEGACY_IMPORT_BYTES / 2, ' ')},
        {"gallery_images", std::string(MAX_LEGACY_IMPORT_BYTES / 2 + 1, ' ')}},
       413,
       "The old lists are too large to import."},
  };
  for (const auto& c : cases) {
    const auto answer = handleLegacyImport(c.method, c.body);
    EXPECT_EQ(answer.status, c.status) << c.error;
    EXPECT_EQ(answer.data, Json({{"error", c.error}}));
  }
  // A refused request writes no marker, so a correct one can still follow.
  EXPECT_FALSE(legacyImportClosed());
}

}  // namespace
}  // namespace velmora::store
