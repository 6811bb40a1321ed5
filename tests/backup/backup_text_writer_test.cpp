// A backup made record by record into the staging folder: the same text the whole document
// writes, whatever the store hands over and however large it is.
#include "core/backup/backup_text_writer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <tuple>

#include "backup_fixture.hpp"
#include "core/backup/backup_document.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/backup_open.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/restore.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

using testing::MemoryStoreTest;
using testing::record;

constexpr const char* kWriterPassword = "Tulip-9921";
// Noon UTC on 31 January 2025, in milliseconds since the Unix epoch.
constexpr std::int64_t kJan31NoonMs = 1738324800000;

// Binary mode keeps the bytes as they are on disk, since the text is compared exactly.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hands each table's first record over, then starts again from the top, as the SQLite store
// does when it finds its rows out of order.
class RestartingStore final : public store::MemoryStore {
 public:
  // For rows b1 and b2 the caller gets b1, a restart, then b1 and b2. It has to discard what it
  // took before the restart, or b1 would be written and counted twice. An empty table causes
  // neither a row nor a restart.
  void eachText(std::string_view table,
                const std::function<void(const store::RecordTextView&)>& each,
                const std::function<void()>& restart) override {
    const auto texts = allTexts(table);
    if (!texts.empty()) {
      each({texts[0].id, texts[0].createdAt, texts[0].data, texts[0].updatedAt});
      restart();
    }
    for (const auto& text : texts) each({text.id, text.createdAt, text.data, text.updatedAt});
  }
};

class BackupTextWriterTest : public MemoryStoreTest {
 protected:
  // The plain text of a backup of the installed store, made the streaming way.
  static std::string madeText() {
    // `made` has to outlive the decryption, because its file is removed from the staging folder
    // along with it.
    const auto made = makeBackupFile(kWriterPassword);
    const auto plain = StagedFile::create("plain-test");
    decryptBackupFile(made.file->path(), kWriterPassword, plain->path());
    return readFile(plain->path());
  }
  // The streamed backup and the whole document are built one after the other, so the clock stands
  // still to keep the time from making their texts differ.
  util::ScopedFakeClock clock_{kJan31NoonMs};
};

TEST_F(BackupTextWriterTest, WritesTheDocumentsTextForEveryKindOfStore) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, store::StoredRecord>> rows;
  };
  const std::string big(700'000, 'Q');  // a few of them make the text span several pieces
  const Case cases[] = {
      {"an empty store", {}},
      {"a salon name",
       {{"settings", record("singleton", {{"salonName", "Hair & Co. \"\u00e9\""}})}}},
      {"a name that is no text", {{"settings", record("singleton", {{"salonName", 7}})}}},
      {"a name outside the singleton", {{"settings", record("other", {{"salonName", "X"}})}}},
      {"device-local meta only",
       {{"_meta", record("backup-settings", {{"password", "secret"}})},
        {"_meta", record("drive-token", {{"accessToken", "a"}})}}},
      {"kept and device-local meta",
       {{"_meta", record("bill-counter-2025", {{"next", 3}})},
        {"_meta", record("booking-credentials", {{"key", "k"}})}}},
      {"ids, dates and data that need escapes",
       {{"customers", record("c\"1\u2028", {{"note", "line\nbreak\t\U0001F600"}, {"n", 1e21}},
                             "2025-01-01\\", "u\u0001")},
        {"customers", record("c2", Json::array({1, 2.5, nullptr}))}}},
      {"records larger than a piece",
       {{"gallery_images", record("img-1", {{"src", big}})},
        {"gallery_images", record("img-2", {{"src", big}})},
        {"gallery_images", record("img-3", {{"src", big}})},
        {"users", record("u1", {{"role", "owner"}})}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // All cases share the fixture's store, so rows of the case before would otherwise end up in
    // this one's backup.
    store().clearAll();
    for (const auto& [table, row] : c.rows) store().put(table, row);
    // EXPECT_EQ would print both texts on a mismatch, which is over two million characters for the
    // case with three large images.
    EXPECT_TRUE(madeText() == util::toJson(buildBackupDocument()));
  }
}

TEST_F(BackupTextWriterTest, ATableHandedOverAgainIsWrittenOnce) {
  auto restarting = std::make_shared<RestartingStore>();
  restarting->put("bills", record("b1", {{"total", 1}}, "c1"));
  restarting->put("bills", record("b2", {{"total", 2}}, "c2"));
  restarting->put("settings", record("singleton", {{"salonName", "Glow"}}));
  // From here on both the streamed backup and buildBackupDocument read the restarting store
  // instead of the fixture's.
  store::setStore(restarting);
  const std::string text = madeText();
  EXPECT_TRUE(text == util::toJson(buildBackupDocument())) << text;
  // Three bill rows are handed over in all, b1 twice, so a count not reset at the restart would
  // say 3 here.
  EXPECT_NE(text.find(R"("counts":{"bills":2,"settings":1})"), std::string::npos) << text;
}

// Takes the rows through the whole round trip: make the file, open it, empty the store, restore,
// then compare with the rows noted at the start.
TEST_F(BackupTextWriterTest, AMultiPieceBackupOpensAndRestoresWhole) {
  const std::string photo(900'000, 'Z');
  store().put("users", record("u1", {{"role", "owner"}, {"active", true}}));
  for (int i = 0; i < 6; ++i) {
    store().put("gallery_images", record("img-" + std::to_string(i), {{"src", photo}}));
  }
  store().put("customers", record("c1", {{"name", "Asha"}}));
  // What a restore keeps of a salon row: its table, id and data.
  const auto rows = [this] {
    std::vector<std::tuple<std::string, std::string, Json>> out;
    for (const auto& [table, records] : testing::contentsOf(store())) {
      if (table == "_meta") continue;  // the restore marks itself there
      for (const auto& row : records) out.emplace_back(table, row.id, row.data);
    }
    return out;
  };
  const auto before = rows();

  // The made file goes away when this lambda returns, so the restore below has only the file that
  // `opened` holds.
  const KeptFile opened = [] {
    const auto made = makeBackupFile(kWriterPassword);
    // The six photos alone come to 5,400,000 bytes, just above the 5,242,880 checked here, so the
    // backup cannot have lost one of them.
    EXPECT_GT(std::filesystem::file_size(made.file->path()), std::size_t{5} << 20);
    return openBackupFile(made.file->path(), kWriterPassword);
  }();
  // One user, six images and one customer.
  EXPECT_EQ(opened.summary["recordTotal"], 8);
  EXPECT_EQ(opened.summary["customers"], 1);

  // With the store emptied, each row found afterwards must have come from the restore.
  store().clearAll();
  const auto restored =
      restoreBackupFileIf(opened.file->path(), [](store::RecordStore&) { return true; });
  // Stops the test here if nothing was restored, because the next line dereferences the result.
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->skipped.empty());
  EXPECT_TRUE(rows() == before);
}

TEST_F(BackupTextWriterTest, NothingButTheMadeFileStaysInTheStagingFolder) {
  store().put("users", record("u1", {{"role", "owner"}}));
  // Lists the folder anew at each call, so the same check serves while the file is held, after its
  // release and after a refusal.
  const auto files = [] {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(stagingFolder())) {
      found.push_back(entry.path());
    }
    return found;
  };
  {
    const auto made = makeBackupFile(kWriterPassword);
    // Comparing the full list, not just looking for the file, also catches a working file left
    // beside it.
    EXPECT_EQ(files(), std::vector<std::filesystem::path>{made.file->path()});
  }
  // Leaving the scope destroyed `made`, and its file has to go with it.
  EXPECT_TRUE(files().empty());
  EXPECT_THROW(makeBackupFile("short"), BackupError);
  EXPECT_TRUE(files().empty()) << "a refused password leaves nothing behind";
}

}  // namespace
}  // namespace velmora::backup
