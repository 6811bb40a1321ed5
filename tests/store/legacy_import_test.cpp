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

std::string at(std::int64_t offsetMs) { return util::isoFromMs(kNowMs + offsetMs); }

api::ApiResponse handleLegacyImport(std::string_view method, const Json& body) {
  const api::QueryParams query;
  return backend::handleLegacyImport({method, "import", body, query, ""});
}

class LegacyImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = openSqliteStore(folder_.path());
    ASSERT_FALSE(store_->openError().has_value());
    setStore(store_);
  }
  void TearDown() override { setStore(nullptr); }

  std::vector<std::string> idsOf(std::string_view table) {
    std::vector<std::string> ids;
    for (const auto& r : store_->all(table)) ids.push_back(r.id);
    return ids;
  }
  std::string stampOf(std::string_view table, std::string_view id) {
    const auto r = store_->get(table, id);
    return r ? r->createdAt + "/" + r->updatedAt : "missing";
  }

  util::ScopedFakeClock clock_{kNowMs};
  testing::TempFolder folder_;
  std::shared_ptr<SqliteStore> store_;
};

TEST_F(LegacyImportTest, WithoutOldListsWritesTheMarkerOnceWithZero) {
  EXPECT_FALSE(legacyImportDone());
  EXPECT_EQ(importLegacyStorage({}), 0u);
  const auto marker = store_->get("_meta", LEGACY_IMPORT_MARKER);
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->data, Json({{"imported", 0}}));
  EXPECT_EQ(marker->createdAt, at(0));
  EXPECT_TRUE(legacyImportDone());

  // Once the marker exists, nothing is imported any more.
  EXPECT_EQ(importLegacyStorage({.feedback = R"([{"id":"fb-1"}])"}), 0u);
  EXPECT_THAT(store_->tables(), ElementsAre("_meta"));
}

TEST_F(LegacyImportTest, ReversesFeedbackAndTheLogAndStampsEachPosition) {
  const auto count = importLegacyStorage({
      .feedback = R"([{"id":"fb-new","rating":5},{"id":"fb-mid"},{"id":"fb-old","text":"ok"}])",
      .galleryImages = R"([{"id":"img-1","src":"data:a"},{"id":"img-2"}])",
      .whatsappLog = R"([{"id":"wa-2","status":"sent"},{"id":"wa-1"}])",
  });
  EXPECT_EQ(count, 7u);

  EXPECT_THAT(idsOf("feedback"), ElementsAre("fb-old", "fb-mid", "fb-new"));
  EXPECT_EQ(stampOf("feedback", "fb-old"), at(-3) + "/" + at(-3));
  EXPECT_EQ(stampOf("feedback", "fb-new"), at(-1) + "/" + at(-1));
  EXPECT_EQ(store_->get("feedback", "fb-old").value().data, Json({{"text", "ok"}}));
  EXPECT_THAT(idsOf("gallery_images"), ElementsAre("img-1", "img-2"));
  EXPECT_EQ(stampOf("gallery_images", "img-1"), at(-2) + "/" + at(-2));
  EXPECT_EQ(store_->get("gallery_images", "img-1").value().data, Json({{"src", "data:a"}}));
  EXPECT_THAT(idsOf("whatsapp_log"), ElementsAre("wa-1", "wa-2"));
  EXPECT_EQ(store_->get("_meta", LEGACY_IMPORT_MARKER).value().data, Json({{"imported", 7}}));
}

TEST_F(LegacyImportTest, SkipsElementsThatAreNoNewRecordButKeepsTheirPositions) {
  store_->put(
      "gallery_images",
      {"img-kept", {{"src", "stored"}}, "2023-01-01T00:00:00.000Z", "2023-01-01T00:00:00.000Z"});
  const auto count = importLegacyStorage({.galleryImages = R"([
      {"id": 5}, null, "text", {"src": "no id"}, {"id": "img-kept", "src": "old"},
      {"id": "img-twice", "n": 1}, {"id": "img-twice", "n": 2}, {"id": "img-last"}])"});

  EXPECT_EQ(count, 2u);
  EXPECT_EQ(store_->get("gallery_images", "img-kept").value().data, Json({{"src", "stored"}}));
  EXPECT_EQ(store_->get("gallery_images", "img-twice").value().data, Json({{"n", 1}}));
  EXPECT_EQ(stampOf("gallery_images", "img-twice"), at(-8 + 5) + "/" + at(-8 + 5));
  EXPECT_EQ(stampOf("gallery_images", "img-last"), at(-1) + "/" + at(-1));
  EXPECT_EQ(store_->get("_meta", LEGACY_IMPORT_MARKER).value().data, Json({{"imported", 2}}));
}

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
  EXPECT_TRUE(legacyImportDone());
}

TEST_F(LegacyImportTest, ANumberBeyondADoubleIsReadAsThePageReadsIt) {
  EXPECT_EQ(importLegacyStorage({.feedback = R"([{"id":"fb-1","rating":1e400},{"id":"fb-2"}])"}),
            2u);
  EXPECT_EQ(store_->get("feedback", "fb-1").value().data, Json({{"rating", nullptr}}));
}

TEST_F(LegacyImportTest, RoutesAnswerTheMarkerAndTheCount) {
  EXPECT_EQ(handleLegacyImport("GET", Json::object()).data, Json({{"imported", false}}));

  const auto first =
      handleLegacyImport("POST", {{"feedback", R"([{"id":"fb-1"}])"}, {"gallery_images", nullptr}});
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.data, Json({{"imported", 1}}));
  EXPECT_EQ(handleLegacyImport("GET", Json::object()).data, Json({{"imported", true}}));

  const auto again = handleLegacyImport("POST", {{"whatsapp_log", R"([{"id":"wa-1"}])"}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.data, Json({{"error", "The old lists were already imported."}}));
  EXPECT_THAT(idsOf("whatsapp_log"), IsEmpty());
}

TEST_F(LegacyImportTest, KeepsTheRowLimitAndABoundedIdButTakesOldIdsAsTheyAre) {
  const std::string big(1'000'000, 'x');  // with its quotes and key, over the row limit
  const std::string longId(MAX_LEGACY_ID_LENGTH + 1, 'a');
  const std::string list = util::toJson(Json::array({
      {{"id", "fb 1 (old)"}, {"text", "plain text id"}},
      {{"id", "\u00e9t\u00e9-2"}, {"text", "ok"}},
      {{"id", std::string(MAX_LEGACY_ID_LENGTH, 'b')}, {"text", "longest id"}},
      {{"id", longId}, {"text", "id too long"}},
      {{"id", ""}, {"text", "empty id"}},
      {{"id", "fb-big"}, {"text", big}},
  }));
  // A gallery image may be larger, up to its table's own limit.
  const std::string gallery = util::toJson(Json::array({{{"id", "img-big"}, {"src", big}}}));
  const auto answer = handleLegacyImport("POST", {{"feedback", list}, {"gallery_images", gallery}});
  EXPECT_EQ(answer.data, Json({{"imported", 4}}));
  EXPECT_TRUE(store_->get("feedback", "fb 1 (old)"));
  EXPECT_TRUE(store_->get("feedback", std::string(MAX_LEGACY_ID_LENGTH, 'b')));
  EXPECT_FALSE(store_->get("feedback", longId));
  EXPECT_FALSE(store_->get("feedback", "fb-big"));
  EXPECT_TRUE(store_->get("gallery_images", "img-big"));
}

// The page measures a lone surrogate as the six characters of its escape; it is stored as U+FFFD.
TEST_F(LegacyImportTest, ALoneSurrogateCountsAsThePageCountsIt) {
  const auto element = [](const char* id, std::size_t fill) {
    return R"({"id":")" + std::string(id) + R"(","text":")" + std::string(fill, 'a') +
           R"(\ud800"})";
  };
  // {"text":""} is 11 characters; the limit is 1,000,000.
  const auto answer = handleLegacyImport(
      "POST",
      {{"feedback", "[" + element("fb-edge", 999'983) + "," + element("fb-over", 999'984) + "]"}});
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
  EXPECT_FALSE(legacyImportDone());
}

}  // namespace
}  // namespace velmora::store
