// Table reads on the database: list answers written from the stored texts, and ETags.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/auth/session.hpp"
#include "core/backend/router.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::backend {
namespace {

// Creation and update time for records put straight into the store. Rows that share it have no
// order by creation time, so their ids decide.
constexpr const char* kStamp = "2025-03-01T10:00:00.000Z";

// Runs the routes on a real SQLite file in a temporary folder, with one owner signed in. Records
// can be written through the routes or directly through `store_`, and both must show in the
// answers and their tags.
class TableAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = open();
    store::setStore(store_);
    auth::openSessionTable(folder_.path());
    // The owner is put directly into the store, without going through setup. The session below is
    // started for the record's id, `user-owner`, not for the `userId` field inside it.
    store_->put("users",
                {"user-owner",
                 {{"userId", "owner"}, {"name", "Owner"}, {"role", "owner"}, {"active", true}},
                 kStamp,
                 kStamp});
    token_ = auth::startSession("user-owner", false).token;
  }
  void TearDown() override {
    store::setStore(nullptr);
    auth::closeSessionTable();
  }

  // Each call opens a separate store on the same file, which lets a test write from the side. A
  // failed opening is reported through `openError()`, so it is turned into an exception here, and
  // the test stops at once.
  std::shared_ptr<store::SqliteStore> open() {
    auto store = store::openSqliteStore(folder_.path());
    if (store->openError()) throw store::StoreError(*store->openError());
    return store;
  }

  // A default argument cannot refer to the member `token_`, so the marker `<owner>` stands for it
  // and is replaced in the body. An empty token is passed on as it is and makes the request
  // anonymous.
  api::ApiResponse get(const std::string& path, const std::string& ifNoneMatch = "",
                       const std::string& token = "<owner>") {
    return handleLocalRequest(
        {"GET", path, std::nullopt, token == "<owner>" ? token_ : token, ifNoneMatch});
  }
  api::ApiResponse post(const std::string& path, const Json& body) {
    return handleLocalRequest({"POST", path, util::toJson(body), token_});
  }

  // Members are destroyed in reverse order, so `store_` gives up its hold on the database before
  // the folder that contains it goes.
  store::testing::TempFolder folder_;
  std::shared_ptr<store::SqliteStore> store_;
  std::string token_;
  // Built with the other members before `SetUp` runs, so the session already starts under the fake
  // clock.
  util::ScopedFakeClock clock_{1'750'000'000'000, 1};
};

// The list answer as it was written before: each record read, made into a row, written again.
std::string answerReadAgain(store::RecordStore& store, std::string_view table) {
  Json rows = Json::array();
  for (const auto& record : store.all(table)) {
    Json row = Json::object();
    row["id"] = record.id;
    // Fields of the data are laid over the record's id, so a field called `id` wins: record
    // `own-id` with `"id":"inner"` comes out as `inner`. Data that is a list or a text has no
    // fields to add and leaves a row with just the id.
    if (record.data.is_object()) {
      for (const auto& [key, value] : record.data.items()) row[key] = value;
    }
    rows.push_back(std::move(row));
  }
  return util::toJson(Json{{"rows", std::move(rows)}});
}

TEST_F(TableAnswersTest, AListIsByteForByteTheAnswerOfReadingEachRowAgain) {
  const auto data = [](const char* text) { return util::parseJson(text).value(); };
  // An answer built from stored texts has to find a row's own `id` without being misled by an `id`
  // in a nested object or inside a string, and must still let an own `id` replace the record's.
  const std::vector<std::pair<std::string, Json>> rows = {
      {"plain", data(R"({"name":"Asha","total":840.75,"paid":true,"note":null})")},
      {"empty", Json::object()},
      {"own-id", data(R"({"name":"x","id":"inner"})")},
      {"own-id-later", data(R"({"a":1,"id":5})")},
      {"nested-ids", data(R"({"items":[{"id":"svc-1"},[1,{"id":2}]],"meta":{"id":"m"}})")},
      {"id-in-texts", data(R"({"note":"\",\"id\":\"fake","x":"{\"id\":1}","y":"\\"})")},
      {"escapes", data(R"({"s":"line\nbreak\ttab\u0001 \\ \"q\" \u2028 é 💇 \ud800"})")},
      {"numbers",
       data(R"({"big":1e21,"small":1e-7,"huge":12345678901234567890,"neg":-0.0,"f":0.1})")},
      {"quote\"id\\", data(R"({"a":"b"})")},
      {"\xEF\xBD\xA1", data(R"({"order":"after the emoji in UTF-16"})")},
      {"\xF0\x9F\x98\x80", data(R"({"order":"before U+FF61 in UTF-16"})")},
      {"a-list", data("[1,2]")},
      {"a-text", Json("text")},
  };
  // With equal stamps the ids decide the order. The last two odd ids tell encodings apart: in
  // UTF-8 bytes EF sorts before F0, but in UTF-16 the emoji starts with D83D and comes before
  // FF61.
  for (const auto& [id, value] : rows) store_->put("customers", {id, value, kStamp, kStamp});
  // Written last but created first, so the order of insertion and the order of creation differ.
  store_->put("customers", {"earliest", data(R"({"k":"v"})"), "2025-01-01T00:00:00.000Z", kStamp});

  const auto answer = get("/api/data/customers");
  ASSERT_EQ(answer.status, 200);
  // Compares the texts, not parsed values, so a difference in escaping, number format or field
  // order fails as well.
  EXPECT_EQ(api::answerBody(answer), answerReadAgain(*store_, "customers"));
  EXPECT_EQ(api::answerBody(get("/api/data/services")), R"({"rows":[]})");
}

TEST_F(TableAnswersTest, AnUnchangedTableAnswers304UntilAWriteTouchesIt) {
  post("/api/data/customers", {{"id", "c1"}, {"name", "Asha"}});
  const auto first = get("/api/data/customers");
  ASSERT_EQ(first.status, 200);
  const std::string etag = first.etag;
  ASSERT_TRUE(etag.starts_with('"') && etag.ends_with('"')) << etag;

  // Four headers that must match: the tag itself, its weak form, the tag within a list, and the
  // star that matches whatever the version is.
  for (const std::string& header : {etag, "W/" + etag, R"("other", )" + etag, std::string("*")}) {
    const auto again = get("/api/data/customers", header);
    EXPECT_EQ(again.status, 304) << header;
    EXPECT_EQ(api::answerBody(again), "");
    EXPECT_EQ(again.etag, etag);
  }
  EXPECT_EQ(get("/api/data/customers", R"("other")").status, 200);

  post("/api/data/services", {{"id", "s1"}, {"name", "Cut"}});
  EXPECT_EQ(get("/api/data/customers", etag).status, 304) << "a write of another table";

  post("/api/data/customers", {{"id", "c2"}, {"name", "Bina"}});
  const auto changed = get("/api/data/customers", etag);
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.etag, etag);
  EXPECT_EQ(api::answerBody(changed), answerReadAgain(*store_, "customers"));

  // Access is checked first: a tag never stands in for a session.
  EXPECT_EQ(get("/api/data/customers", changed.etag, "").status, 401);
}

TEST_F(TableAnswersTest, ASingletonAnswerCarriesAnETagToo) {
  const auto first = get("/api/data/settings");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(api::answerBody(first), R"({"row":{}})");
  EXPECT_EQ(get("/api/data/settings", first.etag).status, 304);
  handleLocalRequest({"PUT", "/api/data/settings", R"({"salonName":"Lotus"})", token_});
  // The tag from before the write is out of date, so the full row is sent instead of a 304.
  EXPECT_EQ(api::answerBody(get("/api/data/settings", first.etag)),
            R"({"row":{"salonName":"Lotus"}})");
}

TEST_F(TableAnswersTest, AWriteOfAnotherProcessOnTheSameDatabaseMovesTheTag) {
  const auto etag = get("/api/data/customers").etag;
  // A second store on the same file writes as another process would, through its own connection.
  open()->put("customers", {"c9", {{"name", "From elsewhere"}}, kStamp, kStamp});
  // `store_` did not make this write itself, so a version counted in its own memory would still
  // match the old tag and wrongly give 304.
  const auto answer = get("/api/data/customers", etag);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(api::answerBody(answer), R"({"rows":[{"id":"c9","name":"From elsewhere"}]})");
}

// Turns `"ab-3"` with its quotes into `ab-3`, the form `changedSince` takes. The tag must have its
// quotes: on an empty one `substr` throws, and a weak prefix would be cut wrongly.
std::string unquoted(const std::string& etag) { return etag.substr(1, etag.size() - 2); }

// Throws when the answer has no `rows`, as with the empty body of a 304 or an answer that holds
// just changes.
Json rowsOf(const api::ApiResponse& answer) {
  return util::parseJson(api::answerBody(answer)).value().at("rows");
}

// The page's merge: drop the removed ids, replace in place the changed rows still held, append
// the others in answer order.
Json merged(Json rows, const Json& changes) {
  Json out = Json::array();
  for (auto& row : rows) {
    if (std::ranges::find(changes.at("removed"), row.at("id")) == changes.at("removed").end()) {
      out.push_back(std::move(row));
    }
  }
  // With c1, c2 and c3 held, c1 removed, and c2 and c4 changed, the result is c2 in its old place,
  // c3, then c4 at the end.
  for (const auto& row : changes.at("changed")) {
    const auto held =
        std::ranges::find_if(out, [&](const Json& r) { return r["id"] == row["id"]; });
    if (held != out.end()) {
      *held = row;
    } else {
      out.push_back(row);
    }
  }
  return out;
}

TEST_F(TableAnswersTest, ChangedSinceAnswersOnlyWhatChangedWrittenAsTheListWritesIt) {
  for (const char* id : {"c1", "c2", "c3"}) post("/api/data/customers", {{"id", id}, {"n", 1}});
  const auto before = get("/api/data/customers");
  const std::string since = unquoted(before.etag);

  post("/api/data/customers", {{"id", "c4"}, {"note", "line\nbreak \u2028 \U0001F487"}});
  handleLocalRequest({"PUT", "/api/data/customers", R"({"id":"c2","n":2.5e-7})", token_});
  handleLocalRequest({"DELETE", "/api/data/customers?id=c1", std::nullopt, token_});
  const auto whole = get("/api/data/customers");

  const auto changes = get("/api/data/customers?changedSince=" + since, before.etag);
  ASSERT_EQ(changes.status, 200);
  EXPECT_EQ(changes.etag, whole.etag);
  const Json wholeRows = rowsOf(whole);
  // The whole list is now c2, c3, c4, so indexes 0 and 2 pick the edited and the added row. c3 was
  // not touched and must be left out, while the deleted c1 is named by id alone.
  const Json expected = {{"changed", {wholeRows[0], wholeRows[2]}}, {"removed", {"c1"}}};
  EXPECT_EQ(api::answerBody(changes), util::toJson(expected));
  // The merge must give the same rows in the same order as a full read, because the page then
  // holds them under the full list's tag.
  EXPECT_EQ(merged(rowsOf(before), expected), wholeRows);

  // The version the page holds is the table's: nothing to send.
  const auto same = get("/api/data/customers?changedSince=" + unquoted(whole.etag));
  EXPECT_EQ(same.status, 304);
  EXPECT_EQ(same.etag, whole.etag);
  EXPECT_EQ(get("/api/data/customers?changedSince=" + unquoted(whole.etag), whole.etag).status,
            304);
}

TEST_F(TableAnswersTest, ChangedSinceAnswersTheWholeTableWhenChangesWouldNotDo) {
  post("/api/data/customers", {{"id", "c1"}, {"n", 1}});
  const auto held = get("/api/data/customers");
  const std::string since = unquoted(held.etag);
  // A version is an identity and a number joined by the last dash. Keeping the real identity lets
  // the cases below spoil the number alone.
  const std::string identity = since.substr(0, since.rfind('-'));
  // Made after the page's version, but sorting before the row it holds.
  store_->put("customers", {"c0", {{"n", 0}}, "2020-01-01T00:00:00.000Z", kStamp});
  const auto whole = get("/api/data/customers");
  ASSERT_EQ(rowsOf(whole).size(), 2u);

  // `since` is a valid version, but a page holding c1 would append c0 after it, while the list has
  // c0 first. The others are empty, malformed, of a foreign identity, beyond the current number,
  // or written with a leading zero. None is an error: the whole table is the answer.
  for (const std::string& version :
       {since, std::string(), std::string("nonsense"), std::string("feedfacefeedface-1"),
        identity + "-999999", identity + "-01"}) {
    const auto answer = get("/api/data/customers?changedSince=" + version, held.etag);
    EXPECT_EQ(answer.status, 200) << version;
    EXPECT_EQ(answer.etag, whole.etag) << version;
    EXPECT_EQ(api::answerBody(answer), api::answerBody(whole)) << version;
  }

  // A restore, through clearing the store, leaves nothing the page's version can build on.
  const auto beforeClear = get("/api/data/customers");
  // Clearing the store removes the users too, so the owner's record is kept aside and put back for
  // the session to belong to someone.
  const auto owner = store_->get("users", "user-owner").value();
  store_->clearAll();
  store_->put("users", owner);
  // Created later than the rows before it, so its place in the order would allow an append. The
  // whole list must come because of the clearing alone.
  store_->put("customers", {"c9", {{"n", 9}}, "2030-01-01T00:00:00.000Z", kStamp});
  EXPECT_EQ(api::answerBody(get("/api/data/customers?changedSince=" + unquoted(beforeClear.etag))),
            R"({"rows":[{"id":"c9","n":9}]})");
}

TEST_F(TableAnswersTest, SingletonsAndCallersWithoutASessionIgnoreChangedSince) {
  handleLocalRequest({"PUT", "/api/data/settings", R"({"salonName":"Lotus"})", token_});
  const auto settings = get("/api/data/settings");
  handleLocalRequest({"PUT", "/api/data/settings", R"({"salonName":"Lotus Salon"})", token_});
  const auto changed = get("/api/data/settings?changedSince=" + unquoted(settings.etag));
  EXPECT_EQ(api::answerBody(changed), R"({"row":{"salonName":"Lotus Salon"}})");
  EXPECT_EQ(changed.etag, get("/api/data/settings").etag);

  // Tables a caller without a session may read: the same answer with the query as without.
  for (const std::string table : {"feedback", "services"}) {
    store_->put(table, {"r1", {{"name", "One"}, {"rating", 5}}, kStamp, kStamp});
    const auto first = get("/api/data/" + table, "", "");
    // The later stamp puts r2 after r1, so the order of rows gives no reason to refuse a list of
    // changes. What is tested is the missing session.
    store_->put(table,
                {"r2", {{"name", "Two"}, {"rating", 4}}, "2026-01-01T00:00:00.000Z", kStamp});
    const auto plain = get("/api/data/" + table, "", "");
    // Cuts the tag before `-public` where it has that ending. Without it `find` gives `npos`, and
    // `substr` keeps the whole version.
    const auto asked = get("/api/data/" + table + "?changedSince=" +
                               unquoted(first.etag).substr(0, unquoted(first.etag).find("-public")),
                           "", "");
    EXPECT_EQ(asked.status, plain.status) << table;
    EXPECT_EQ(api::answerBody(asked), api::answerBody(plain)) << table;
    EXPECT_EQ(asked.etag, plain.etag) << table;
  }
}

// A gallery of photos read by several screens at once is held once, not once per reader.
TEST_F(TableAnswersTest, ReadersOfOneVersionShareOneText) {
  // One and a half pieces per photo, so three photos come to at least four and a half and cannot
  // fit into a single piece.
  const std::string photo(3 * api::AnswerText::PIECE_BYTES / 2, 'A');
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(post("/api/data/gallery_images",
                   Json{{"id", "img-" + std::to_string(i)}, {"imageUrl", photo}})
                  .status,
              200);
  }
  // Both answers stay alive up to the comparison, since a text is shared just as long as some
  // reader holds it. The pointers are compared, as equal contents would not prove sharing.
  const auto first = get("/api/data/gallery_images");
  const auto anonymous = get("/api/data/gallery_images", "", "");
  ASSERT_TRUE(first.sharedText);
  EXPECT_EQ(anonymous.sharedText, first.sharedText);
  EXPECT_EQ(anonymous.etag, first.etag);
  // Written in pieces, together the list as it always was.
  EXPECT_GT(first.sharedText->pieces().size(), 1u);
  EXPECT_EQ(api::answerBody(first), answerReadAgain(*store_, "gallery_images"));

  // A write moves the version: the next reader gets the new rows.
  ASSERT_EQ(post("/api/data/gallery_images", Json{{"id", "img-9"}, {"imageUrl", "x"}}).status, 200);
  auto later = get("/api/data/gallery_images");
  // `first` still holds the old text, so its address cannot have been reused for the new one and
  // the comparison is meaningful.
  EXPECT_NE(later.sharedText, first.sharedText);
  EXPECT_NE(later.etag, first.etag);
  EXPECT_EQ(api::answerBody(later), answerReadAgain(*store_, "gallery_images"));

  // Nothing is kept once no reader holds the text.
  const std::weak_ptr<const api::AnswerText> gone = later.sharedText;
  // `later` is the one reader of the new text. If the backend kept an owning pointer of its own,
  // the weak pointer would not expire here.
  later.sharedText.reset();
  EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace velmora::backend
