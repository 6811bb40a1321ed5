/*
 * Tests opening an encrypted backup into a staged plain text file, receiving an upload piece by
 * piece, and the lists that keep both for a while. Most tests encrypt a document, write it to the
 * test's folder and compare the summary or the refusal from openBackupFile. An upload goes through
 * receiveBackupFile, whose answer carries the handle that receivedBackups looks up. The lists and
 * the opening turn are shared by the whole process, so each test has to leave them free for the
 * next.
 */
#include "core/backup/backup_open.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>

#include "backup_fixture.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_text_reader.hpp"
#include "core/store/data_folder.hpp"
#include "core/util/clock.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kPassword = "Lunessa-2026";

class BackupOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store::setDataFolder(folder_.path());
    store::setStore(std::make_shared<store::MemoryStore>());
  }
  void TearDown() override {
    // The kept entries own staged files, so they are dropped while folder_ still exists, and the
    // next test starts counting from zero.
    openedBackups().clear();
    receivedBackups().clear();
    store::setStore(nullptr);
  }
  std::filesystem::path writeFile(const std::string& name, const Bytes& bytes) {
    const auto path = folder_.path() / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the path is returned. An existing file is overwritten, which lets loops reuse one name.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  [[nodiscard]] std::size_t stagedFiles() const {
    const auto folder = stagingFolder();
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  testing::TempFolder folder_;
};

// Null counts leave the member out altogether, as opposed to writing a null.
Json documentWith(Json tables, Json counts = nullptr) {
  Json doc{{"format", "velmora-backup"},
           {"version", 1},
           {"createdAt", "2026-03-01T09:30:00.000Z"},
           {"salonName", "Lunessa"}};
  if (!counts.is_null()) doc["counts"] = std::move(counts);
  doc["tables"] = std::move(tables);
  return doc;
}

// Nearly every document here needs this row, since one without an owner is refused.
const Json kOwner = {{"id", "user-1"}, {"data", {{"role", "owner"}}}};

TEST_F(BackupOpenTest, OpensAFileIntoAStagedPlainTextAndSummarisesIt) {
  // The total is 3, one user and two customers; the _meta count of 4 has no table behind it and
  // adds nothing. The row whose id looks like a path still counts as a customer but is reported as
  // skipped.
  const Json doc = documentWith(
      {{"users", Json::array({kOwner})},
       {"customers", Json::array({{{"id", "c-1"}, {"data", {{"name", "Mira"}}}},
                                  {{"id", "../../etc/passwd"}, {"data", Json::object()}}})}},
      {{"users", 1}, {"customers", 2}, {"_meta", 4}});
  const auto file = writeFile("a.vlbackup", encryptBackup(doc, kPassword));

  const KeptFile opened = openBackupFile(file, kPassword);
  EXPECT_EQ(opened.summary["recordTotal"], 3);
  EXPECT_EQ(opened.summary["customers"], 2);
  EXPECT_EQ(opened.summary["salonName"], "Lunessa");
  EXPECT_EQ(opened.summary["skipped"], Json::parse(R"([{"table":"customers","count":1}])"));
  EXPECT_TRUE(std::filesystem::exists(opened.file->path()));

  // A refused file leaves no plain text behind.
  const std::size_t before = stagedFiles();
  EXPECT_THROW(openBackupFile(file, "wrong password"), BackupError);
  EXPECT_EQ(stagedFiles(), before);
}

// The text is read while it is decrypted: a damaged file is told as damaged, never as text that
// is no JSON or a document that fails its checks, wherever the damage is.
TEST_F(BackupOpenTest, TellsADamagedFileBeforeWhatItsTextHolds) {
  const Bytes whole = encryptBackup(
      documentWith({{"users", Json::array({kOwner})},
                    {"customers", Json::array({{{"id", "c-1"}, {"data", {{"n", 1}}}}})}}),
      kPassword);
  // Where the ciphertext starts, 5 + 16 + 12 = 33 bytes into the file.
  const std::size_t text = BACKUP_MAGIC.size() + BACKUP_SALT_BYTES + BACKUP_IV_BYTES;
  struct Case {
    const char* why;
    std::size_t flip;  // the byte changed, or npos
    std::size_t cut;   // bytes taken off the end
  };
  // The tag fills the last 16 bytes, so 40 from the end is 24 bytes before the end of the text,
  // within the customer row.
  const Case cases[] = {
      {"the first byte of the text", text, 0},
      {"a byte inside a row", whole.size() - 40, 0},
      {"the tag", whole.size() - 1, 0},
      {"the last byte cut off", std::string::npos, 1},
      {"the tag cut off", std::string::npos, BACKUP_TAG_BYTES},
  };
  for (const Case& c : cases) {
    Bytes bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.cut));
    if (c.flip != std::string::npos) bytes[c.flip] ^= 0x20;
    const auto file = writeFile("damaged.vlbackup", bytes);
    try {
      openBackupFile(file, kPassword);
      ADD_FAILURE() << c.why << ": opened";
    } catch (const BackupError& error) {
      EXPECT_STREQ(error.what(), "Wrong backup password, or the file is damaged.") << c.why;
    }
    // The input lies outside the staging folder, so anything counted here would be plain text left
    // from the refused opening.
    EXPECT_EQ(stagedFiles(), 0u) << c.why;
  }
}

TEST_F(BackupOpenTest, RefusesCountsNoListCouldHave) {
  // The customers table is absent, where an ordinary count would be ignored; these are refused
  // because no list can have such a length. 2 to the power of 60 is a whole positive number and
  // fails by its size alone.
  for (const Json& count : {Json(9176627963145224000.0), Json(-1), Json(1.5), Json(1e300),
                            Json(std::uint64_t{1} << 60)}) {
    SCOPED_TRACE(count.dump());
    const auto file = writeFile(
        "counts.vlbackup",
        encryptBackup(documentWith({{"users", Json::array({kOwner})}}, {{"customers", count}}),
                      kPassword));
    try {
      openBackupFile(file, kPassword);
      ADD_FAILURE() << "opened";
    } catch (const BackupError& error) {
      EXPECT_STREQ(error.what(), "The backup file is damaged.");
    }
  }
}

// The text is read in pieces of 1 MiB: every repair must come out as on the whole text, wherever
// a piece ends.
TEST_F(BackupOpenTest, ReadsTextInPiecesAsTheWholeTextReads) {
  const std::size_t piece = std::size_t{1} << 20;
  for (const std::string& tricky :
       {std::string("\\ud83d\\ude00"), std::string("\\ud800x"), std::string("\xC3\xA9"),
        std::string("\xF0\x9F\x98\x80"), std::string("\xE2\x82"), std::string("\xFF"),
        std::string("\\\\u0041")}) {
    // The tricky text starts shift bytes before the end of the first piece. The longest sample,
    // the escaped surrogate pair, has 12 bytes, so shifts 0 to 13 put the cut before it, at each
    // place inside it and just after it.
    for (std::size_t shift = 0; shift < 14; ++shift) {
      const std::string head =
          R"({"format":"velmora-backup","tables":{"users":[{"id":"u","data":{"role":"owner"}}],)"
          R"("gallery_images":[{"id":"g","data":{"n":")";
      // The filler brings the text to piece - shift bytes before the sample begins, which needs a
      // head much shorter than a piece.
      std::string text = head + std::string(piece - head.size() - shift, 'a') + tricky + "b\"}}]}}";
      const auto path = folder_.path() / "plain.json";
      std::ofstream(path, std::ios::binary) << text;
      std::string read;
      const BackupOutline outline = readBackupText(path, [&](const RestoredRow& row) {
        if (row.table == "gallery_images") read = row.dataText;
      });
      // The reference result: the whole text is repaired at once and then parsed. The extra depth
      // makes room for the levels around a row's data.
      const auto whole = util::parseJson(util::wellFormedUtf8(text), util::kMaxJsonDepth + 5);
      ASSERT_TRUE(whole);
      EXPECT_EQ(read, util::toJson((*whole)["tables"]["gallery_images"][0]["data"])) << shift;
      // users comes first in the text, so it is entry 0 of the outline.
      EXPECT_TRUE(outline.tableList.at(0).hasOwner);
    }
  }
}

TEST_F(BackupOpenTest, KeepsFewOpenedBackupsAndDropsThemOnTime) {
  util::ScopedFakeClock clock(1'000'000);
  std::vector<std::filesystem::path> files;
  std::vector<std::string> handles;
  // Four are more than the list keeps, so adding the later ones pushes out the oldest, and its
  // file goes with it.
  for (int i = 0; i < 4; ++i) {
    auto staged = StagedFile::create("plain");
    // The path is noted before the staged file is moved into the list, after which staged is
    // empty.
    files.push_back(staged->path());
    handles.push_back(openedBackups().keep(KeptFile{std::move(staged), {}}));
  }
  EXPECT_EQ(openedBackups().size(), KeptFiles::KEPT);
  EXPECT_FALSE(openedBackups().find(handles[0]));
  EXPECT_FALSE(std::filesystem::exists(files[0]));

  // All entries were kept at 1,000,000, so this is exactly KEPT_MS later: an entry is gone at the
  // limit, not only past it.
  clock.set(1'000'000 + KeptFiles::KEPT_MS);
  EXPECT_EQ(openedBackups().size(), 0u);
  for (const auto& file : files) EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BackupOpenTest, OneOpenAtATime) {
  // Held in a variable so that the turn stays taken while the upload below asks for it and is
  // answered 409 instead of waiting.
  const auto turn = tryOpeningTurn();
  ASSERT_TRUE(turn.owned());
  const auto answer = receiveBackupFile("", [](const BodySink& sink) { return sink("VLBK1", 5); });
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(answer.data["error"], ANOTHER_OPEN_RUNS);
}

// An upload trickled by anybody before the first account must not keep everybody else out.
TEST_F(BackupOpenTest, AStalledUploadLosesTheTurnToTheNextOne) {
  util::ScopedFakeClock clock(5'000'000);
  std::promise<void> holding;
  std::promise<void> goOn;
  // Runs on its own thread, because this upload blocks halfway, between its two pieces, until goOn
  // is set.
  std::future<api::ApiResponse> stalled = std::async(std::launch::async, [&] {
    return receiveBackupFile("", [&](const BodySink& sink) {
      const bool first = sink("VLBK1", 5);
      holding.set_value();
      goOn.get_future().wait();
      return first && sink("more", 4);
    });
  });
  // Waits until the first piece has been taken, so the upload surely holds the turn before another
  // one asks.
  holding.get_future().wait();
  // While its bytes may still come, the turn stays its own.
  EXPECT_EQ(receiveBackupFile("", [](const BodySink& sink) { return sink("VLBK1", 5); }).status,
            409);
  // The fake clock has stood still since the first piece, so exactly STALLED_UPLOAD_MS have passed
  // without a new one, and that is enough to lose the turn.
  clock.set(5'000'000 + STALLED_UPLOAD_MS);
  const auto next = receiveBackupFile("", [](const BodySink& sink) { return sink("VLBK1", 5); });
  EXPECT_EQ(next.status, 200) << next.data.dump();
  // Released only after the other upload has finished, so the stalled one finds its turn gone when
  // it sends its second piece, and answers 408.
  goOn.set_value();
  const auto lost = stalled.get();
  EXPECT_EQ(lost.status, 408);
  // Only the second upload is kept; the one that lost its turn leaves no entry.
  EXPECT_EQ(receivedBackups().size(), 1u);

  // A turn held for opening (no upload) is never taken away.
  const auto opening = tryOpeningTurn();
  ASSERT_TRUE(opening.owned());
  clock.set(6'000'000);
  EXPECT_FALSE(tryOpeningTurn().owned());
}

TEST_F(BackupOpenTest, AnUploadTakesAtMostHalfTheFreeDisk) {
  // Half of 20 is 10. The pieces of 5 and 6 bytes make 11 and are refused at the second one, while
  // a single piece of exactly 10 is accepted below.
  assumeFreeDiskSpace(std::uint64_t{20});
  const std::string bytes(11, 'x');
  const auto answer = receiveBackupFile(
      "", [&](const BodySink& sink) { return sink(bytes.data(), 5) && sink(bytes.data(), 6); });
  EXPECT_EQ(answer.status, 507);
  EXPECT_EQ(answer.data["error"], NO_ROOM_FOR_UPLOAD);
  EXPECT_EQ(stagedFiles(), 0u);  // the part received is gone too
  EXPECT_EQ(
      receiveBackupFile("", [&](const BodySink& sink) { return sink(bytes.data(), 10); }).status,
      200);
  // The assumed value is not part of the fixture, so the test has to take it back itself or later
  // uploads would be measured against it.
  assumeFreeDiskSpace(std::nullopt);
}

TEST_F(BackupOpenTest, ReceivesAnUploadIntoTheStagingFolder) {
  const Bytes file = encryptBackup(documentWith({{"users", Json::array({kOwner})}}), kPassword);
  const auto answer = receiveBackupFile("", [&](const BodySink& sink) {
    // Sent in two pieces, as a connection delivers it.
    return sink(reinterpret_cast<const char*>(file.data()), 10) &&
           sink(reinterpret_cast<const char*>(file.data()) + 10, file.size() - 10);
  });
  ASSERT_EQ(answer.status, 200);
  const auto received = receivedBackups().find(answer.data["upload"].get<std::string>());
  ASSERT_TRUE(received);
  EXPECT_EQ(std::filesystem::file_size(received->file->path()), file.size());
  // Opening the received file shows that the two pieces were joined in order and without loss,
  // which the size alone would not.
  EXPECT_NO_THROW(openBackupFile(received->file->path(), kPassword));
}

}  // namespace
}  // namespace velmora::backup
