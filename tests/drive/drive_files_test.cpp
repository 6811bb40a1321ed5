/*
 * Uploads, lists, prunes and downloads backups against a fake Drive that records each request and
 * keeps its files in a list. An upload reads a local file, sends it, then lists the folder and
 * deletes what lies beyond the newest ten, so one call makes several requests and can fail after
 * the file has arrived. Tests steer the fake by setting its files and status codes, then compare
 * its recorded requests with the exact text expected.
 */
#include "core/backup/drive_files.hpp"

#include <fstream>
#include <iterator>

#include "core/backup/drive_target.hpp"

#include "drive_fixture.hpp"

namespace velmora::backup {
namespace {

using testing::driveErrorOf;
using testing::DriveTest;
using testing::FakeFile;

// Newest first, as Drive lists them: f1 is from 2025-06-29, f12 from 2025-06-18. Up to 20 files
// the day keeps two digits; past that the dates would be malformed.
std::vector<FakeFile> folderOf(int count) {
  std::vector<FakeFile> files;
  for (int i = 1; i <= count; ++i) {
    files.push_back({"f" + std::to_string(i), "backup-" + std::to_string(i) + ".vlbackup",
                     "2025-06-" + std::to_string(30 - i) + "T10:00:00.000Z", "100", "x"});
  }
  return files;
}

class DriveFilesTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    connect();
  }

  // A file of the test's folder holding `content`.
  [[nodiscard]] std::filesystem::path fileWith(std::string_view content) const {
    // Named by length, so two contents of the same length share one file and the later replaces
    // the earlier.
    const auto path = folder_ / ("upload-" + std::to_string(content.size()));
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
  }

  // Uses the same path each time and leaves the file there, so a test can look at it after a
  // failed download.
  [[nodiscard]] std::string download(std::string_view id) const {
    const auto path = folder_ / "downloaded";
    downloadDriveBackup(id, path);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(DriveFilesTest, UploadSendsTheExactMultipartBodyReadFromTheFile) {
  // Larger than any piece curl asks for at once, and bytes that look like the frame's own.
  std::string content("VL\0\xff\r\n--", 8);
  // Grows the content to 3 MiB and 7 bytes. As 31 is odd, the values run through all 256 bytes,
  // zero and line ends included.
  for (int i = 0; content.size() < (std::size_t{3} << 20) + 7; ++i) {
    content += static_cast<char>(i * 31);
  }
  const auto file = fileWith(content);
  uploadDriveBackup("velmora-backup-2025-06-10.vlbackup", file);
  uploadDriveBackup("second.vlbackup", file);

  const auto uploads = fake_.seenAt("/upload/");
  ASSERT_EQ(uploads.size(), 2U);
  const auto& upload = uploads[0];
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.target, "/upload/drive/v3/files?uploadType=multipart");
  EXPECT_EQ(upload.authorization, "Bearer access-1");
  const std::string prefix = "multipart/related; boundary=";
  ASSERT_TRUE(upload.contentType.starts_with(prefix)) << upload.contentType;
  const std::string boundary = upload.contentType.substr(prefix.size());
  // "vl" and 48 hexadecimal digits; the search below starts at 2 to pass over those two letters.
  ASSERT_EQ(boundary.size(), 50U);
  EXPECT_TRUE(boundary.starts_with("vl"));
  EXPECT_EQ(boundary.find_first_not_of("0123456789abcdef", 2), std::string::npos);
  EXPECT_NE(uploads[1].contentType, upload.contentType) << "a boundary is never used twice";

  // Built by hand so each line end counts. The closing boundary has two more hyphens and no line
  // end after it.
  const std::string expected =
      "--" + boundary + "\r\n" + "content-type: application/json; charset=UTF-8\r\n" + "\r\n" +
      R"({"name":"velmora-backup-2025-06-10.vlbackup","parents":["appDataFolder"]})" + "\r\n--" +
      boundary + "\r\n" + "content-type: application/octet-stream\r\n" + "\r\n" + content +
      "\r\n--" + boundary + "--";
  EXPECT_EQ(upload.body.size(), expected.size());
  // Compared as a plain truth value, so a mismatch does not print megabytes of binary; the size
  // check above gives the readable hint.
  EXPECT_TRUE(upload.body == expected);
  EXPECT_TRUE(std::filesystem::exists(file)) << "the caller's file stays";
}

TEST_F(DriveFilesTest, AnUploadWhoseFileCannotBeReadSendsNothing) {
  // The missing file is noticed before any upload request goes out.
  EXPECT_THROW(uploadDriveBackup("gone.vlbackup", folder_ / "missing"), BackupError);
  EXPECT_TRUE(fake_.seenAt("/upload/").empty());
}

TEST_F(DriveFilesTest, ListingReadsTheFirstPageAsDriveOrdersIt) {
  EXPECT_TRUE(listDriveBackups().empty()) << "an empty folder";
  // A file without a size is listed with 0, and so is "12kB", which is not read as 12. An id with
  // a slash could not be used for a later request, so that row is left out.
  fake_.files = {{"f-1", "a.vlbackup", "2025-06-02T10:00:00.000Z", "2048", ""},
                 {"f_2", "b.vlbackup", "2025-06-01T10:00:00.000Z", std::nullopt, ""},
                 {"bad/id", "c.vlbackup", "2025-05-01T10:00:00.000Z", "1", ""},
                 {"f3", "d.vlbackup", "2025-04-01T10:00:00.000Z", "12kB", ""}};
  EXPECT_EQ(listDriveBackups(),
            (std::vector<DriveBackupFile>{{"f-1", "a.vlbackup", "2025-06-02T10:00:00.000Z", 2048},
                                          {"f_2", "b.vlbackup", "2025-06-01T10:00:00.000Z", 0},
                                          {"f3", "d.vlbackup", "2025-04-01T10:00:00.000Z", 0}}));
  // The last one, since the listing of the empty folder was recorded too.
  const auto listing = fake_.seenAt("/drive/v3/files").back();
  EXPECT_EQ(listing.method, "GET");
  EXPECT_EQ(listing.target,
            "/drive/v3/files?spaces=appDataFolder&orderBy=createdTime%20desc&pageSize=50"
            "&fields=files(id,name,createdTime,size)");
  EXPECT_EQ(listing.authorization, "Bearer access-1");
}

TEST_F(DriveFilesTest, UploadKeepsTheNewestTenAndSkipsADeleteThatFails) {
  // The new file and f1 to f9 make the ten that stay, which leaves f10, f11 and f12.
  fake_.files = folderOf(12);  // with the upload, 13
  fake_.failingDelete = "f11";
  uploadDriveBackup("new.vlbackup", fileWith("abc"));

  std::vector<std::string> deleted;
  for (const auto& request : fake_.seen()) {
    if (request.method == "DELETE") deleted.push_back(request.target);
  }
  // Positions 11 to 13 of the listing after the upload, in order; f10 is the tenth.
  EXPECT_EQ(deleted, (std::vector<std::string>{"/drive/v3/files/f10", "/drive/v3/files/f11",
                                               "/drive/v3/files/f12"}));
  // 13 files less the two deletes that worked. The failed f11 neither stops f12 from being deleted
  // nor fails the upload.
  ASSERT_EQ(fake_.files.size(), 11U);
  EXPECT_EQ(fake_.files.back().id, "f11");
}

TEST_F(DriveFilesTest, RefusalsCarryTheirSentences) {
  fake_.files = folderOf(3);
  fake_.listStatus = 500;
  const auto file = fileWith("x");
  EXPECT_EQ(driveErrorOf([&] { uploadDriveBackup("new.vlbackup", file); }),
            "Google Drive error (500)")
      << "the listing after the upload fails the upload";
  EXPECT_EQ(fake_.files.size(), 4U) << "the file itself is in Drive";

  // The listing is still set to fail with 500, so 403 shows that a refused upload ends before it.
  fake_.uploadStatus = 403;
  EXPECT_EQ(driveErrorOf([&] { uploadDriveBackup("new.vlbackup", file); }),
            "Google Drive error (403)");
  EXPECT_EQ(driveErrorOf([&] { (void)download("missing"); }), "Google Drive error (404)");
  // The target file is created, but the body of the 404 is not written into it.
  EXPECT_EQ(std::filesystem::file_size(folder_ / "downloaded"), 0U)
      << "no error page is left to be opened";

  // Nothing listens on that port. The endpoint stays replaced until the end of the scope, so this
  // check comes last.
  net::ScopedDriveEndpoint nobody("http://127.0.0.1:1");
  EXPECT_EQ(driveErrorOf([] { listDriveBackups(); }), "No internet connection.");
}

TEST_F(DriveFilesTest, DownloadWritesTheFileByteForByte) {
  std::string content("VLBK1\0\x80\xff\r\n", 10);
  // Keeps the ten bytes above and fills up to 2 MiB and 3 bytes. The listed size of "10" plays no
  // part in the download.
  content.resize((std::size_t{2} << 20) + 3, '\x7f');
  fake_.files = {{"file-A_1", "a.vlbackup", "", "10", content}};
  EXPECT_TRUE(download("file-A_1") == content);
  EXPECT_EQ(fake_.seen().back().target, "/drive/v3/files/file-A_1?alt=media");
}

TEST_F(DriveFilesTest, FileIdsOutsideDrivesAlphabetAreRefusedBeforeAnythingIsSent) {
  // Each of these would break or redirect the request path, or is too long: 200 characters pass
  // and 201 do not. The explicit length of 3 keeps the zero byte inside the string.
  const std::vector<std::string> ids{"",
                                     "../files",
                                     "a b",
                                     "a?alt=x",
                                     "id%2F",
                                     std::string(201, 'a'),
                                     std::string("a\0b", 3),
                                     "\xc3\xa9"};
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(isValidDriveFileId(id));
    try {
      downloadDriveBackup(id, folder_ / "downloaded");
      ADD_FAILURE() << "downloaded";
    } catch (const DriveError& error) {
      EXPECT_STREQ(error.what(), "That Google Drive file id is not valid.");
      // A bad id is the caller's mistake, so the route can answer it as a bad request and not as
      // trouble with Drive.
      EXPECT_EQ(error.answerStatus(), 400);
    }
  }
  // Checked although the fixture is connected: the refusal does not depend on a missing sign-in.
  EXPECT_TRUE(fake_.seen().empty());
  EXPECT_TRUE(isValidDriveFileId(std::string(200, 'a')));
}

}  // namespace
}  // namespace velmora::backup
