/*
 * Runs the updater against an HTTPS test server that offers a manifest and a signed fake
 * installer. The fixture's fields describe a good update, and the route handlers read them anew on
 * each request, so a test changes a field first and then calls check(). A found update is passed
 * on by its rid to be downloaded, verified, stored and started, and a record written by the
 * installer shows whether and how it ran. Failures are told apart by the text of the UpdateError.
 */
#include "host/plugins/updater/updater.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/util/json.hpp"
#include "host/plugins/updater/update_error.hpp"
#include "tests/updater/fake_installer.hpp"
#include "tests/updater/test_signer.hpp"
#include "tests/updater/update_server.hpp"

namespace velmora::updater {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class UpdaterRun : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id and test name keep test processes that run side by side out of each other's
    // folders. Clearing the folder first removes what an earlier run with the same id may have
    // left.
    dir_ = fs::path(::testing::TempDir()) /
           ("updater-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    record_ = dir_ / "installer-record";
    installer_ = testing::fakeInstaller(record_);
    // The signature covers installer_ while the route sends servedInstaller_, so a test can alter
    // the download and leave the signed bytes as they were.
    servedInstaller_ = installer_;
    signature_ = key_.sign(installer_);

    server_.routes().Get("/updates/windows.json",
                         [this](const httplib::Request&, httplib::Response& res) {
                           res.status = manifestStatus_;
                           res.set_content(manifestText(), "application/json");
                         });
    server_.routes().Get("/files/setup", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(asText(servedInstaller_), "application/octet-stream");
    });
    // Announces the whole installer, sends half of it and hangs up.
    server_.routes().Get("/files/cut", [this](const httplib::Request&, httplib::Response& res) {
      const std::string body = asText(installer_);
      // The provider runs after this handler has returned, so it holds its own copy of the body.
      // The full size goes into the announced length, which is how the client can tell that half
      // is missing.
      res.set_content_provider(body.size(), "application/octet-stream",
                               [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write(body.data(), body.size() / 2);
                                 return false;
                               });
    });
    server_.start();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Built from the fields at the time of the call. A test that has not changed them since the
  // check gets the same manifest the server sent.
  std::string manifestText() const {
    Json entry{{"url", server_.url(downloadPath_)}, {"signature", signature_}};
    Json manifest{{"version", version_},
                  {"notes", "Faster bills"},
                  {"pub_date", "2025-01-02T03:04:05Z"},
                  {"platforms", {{platform_, entry}}}};
    return util::toJson(manifest);
  }

  UpdaterConfig config() const {
    UpdaterConfig config;
    config.endpoints = {server_.url("/updates/windows.json")};
    config.publicKey = key_.publicKey();
    config.currentVersion = "1.0.4";
    config.downloadFolder = dir_ / "downloads";
    // Makes the client accept the test server's certificate; without it both the check and the
    // download fail.
    config.http.caFile = server_.caFile();
    return config;
  }

  // True when the installer never ran and no file, whole or partial, stayed behind. The folder may
  // not exist at all if the update failed early, and is_empty would throw on a missing path, so
  // that is asked first.
  [[nodiscard]] bool nothingStored() const {
    if (fs::exists(record_)) return false;
    if (!fs::exists(dir_ / "downloads")) return true;
    return fs::is_empty(dir_ / "downloads");
  }

  testing::TestKey key_;
  testing::UpdateServer server_;
  fs::path dir_;
  fs::path record_;
  Bytes installer_;
  Bytes servedInstaller_;
  std::string signature_;
  // Newer than the 1.0.4 in config(), so an untouched fixture offers an update.
  std::string version_ = "1.0.5";
  std::string platform_ = std::string(currentPlatformKey());
  std::string downloadPath_ = "/files/setup";
  int manifestStatus_ = 200;
};

TEST_F(UpdaterRun, FindsDownloadsVerifiesAndStartsTheInstaller) {
  Updater updater(config());
  const auto found = updater.check();
  ASSERT_TRUE(found);
  const auto described = found->describe();
  EXPECT_EQ(described["rid"], found->rid);
  EXPECT_EQ(described["currentVersion"], "1.0.4");
  EXPECT_EQ(described["version"], "1.0.5");
  EXPECT_EQ(described["date"], "2025-01-02T03:04:05Z");
  EXPECT_EQ(described["body"], "Faster bills");
  EXPECT_EQ(described["rawJson"], *util::parseJson(manifestText()));

  std::vector<std::string> events;
  std::size_t received = 0;
  DownloadEvents report;
  report.started = [&](std::optional<std::uint64_t> length) {
    events.push_back("started " + (length ? std::to_string(*length) : "?"));
  };
  report.progress = [&](std::size_t bytes) {
    // The number of chunks is not fixed, so a run of progress calls is kept as one entry. back()
    // needs an entry to look at, so started has to be reported before the first chunk.
    if (events.back() != "progress") events.push_back("progress");
    received += bytes;
  };
  report.finished = [&] { events.push_back("finished"); };

  const testing::OpenDescriptor open;
  const auto started = updater.downloadAndInstall(found->rid, report);
  // The installer must have exited before its record is read, or the text could still be
  // incomplete.
  EXPECT_EQ(testing::waitFor(started.pid), 0);

  EXPECT_EQ(events, (std::vector<std::string>{"started " + std::to_string(installer_.size()),
                                              "progress", "finished"}));
  EXPECT_EQ(received, installer_.size());
  const auto pid = std::to_string(started.pid);
  // Equal session and process ids mean the installer leads a session of its own, detached from the
  // test's. The whole text is compared, so an extra argument would fail too.
  EXPECT_EQ(testing::readText(record_),
            "session " + pid + " pid " + pid + "\nstdin /dev/null\narg /P\n");

  // Stored as verified, where only this user can reach it.
  EXPECT_EQ(started.file.parent_path(), dir_ / "downloads");
  EXPECT_EQ(testing::bytesOf(testing::readText(started.file)), installer_);
  struct stat info {};
  ASSERT_EQ(::stat(started.file.c_str(), &info), 0);
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so none of those
  // may be set either. The owner's execute bit is needed to start the file.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((dir_ / "downloads").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  // Installed updates leave the table.
  EXPECT_THROW(updater.downloadAndInstall(found->rid, {}), UpdateError);
}

TEST_F(UpdaterRun, OffersNothingThatIsNotNewer) {
  // Same, older, same but for build metadata, and a pre-release, which ranks below its own
  // release. Each gives an empty result, not an error.
  for (const char* version : {"1.0.4", "1.0.3", "1.0.4+rebuild", "1.0.4-rc.1"}) {
    version_ = version;
    EXPECT_FALSE(Updater(config()).check()) << version;
  }
}

TEST_F(UpdaterRun, ACheckThatCannotUseTheManifestFails) {
  // Returns a text even when nothing is thrown, so a check that wrongly succeeds shows up as a
  // plain mismatch.
  const auto failure = [this] {
    try {
      Updater(config()).check();
    } catch (const UpdateError& error) {
      return std::string(error.what());
    }
    return std::string("no failure");
  };
  platform_ = "windows-x86_64";
  EXPECT_EQ(failure(), "The update manifest offers nothing for this platform (" +
                           std::string(currentPlatformKey()) + ").");
  // Back to a platform the manifest does offer. The body is then usable, and only the status can
  // be the reason for the refusal.
  platform_ = std::string(currentPlatformKey());
  manifestStatus_ = 500;
  EXPECT_EQ(failure(), "The update server answered with status 500.");
}

TEST_F(UpdaterRun, InstallsNothingThatDoesNotVerifyOrArriveWhole) {
  struct Case {
    const char* name;
    // Spoils one thing in an otherwise good update. Flipping a bit keeps the length, so only the
    // signature can reveal it; a fresh key gives a sound signature from the wrong signer.
    std::function<void(UpdaterRun&)> arrange;
    const char* message;
  };
  const std::vector<Case> cases{
      {"a changed byte", [](UpdaterRun& t) { t.servedInstaller_.back() ^= 0x20; },
       "The update's signature does not match the download."},
      {"another signer",
       [](UpdaterRun& t) { t.signature_ = testing::TestKey().sign(t.installer_); },
       "The update was signed with a key this program does not trust."},
      {"a download cut short", [](UpdaterRun& t) { t.downloadPath_ = "/files/cut"; },
       "The download stopped before it was complete."},
      {"a missing file", [](UpdaterRun& t) { t.downloadPath_ = "/files/gone"; },
       "The update server answered the download with status 404."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so each starts from good values again. Otherwise the changed
    // byte of the first case would still be served in the second.
    servedInstaller_ = installer_;
    signature_ = key_.sign(installer_);
    downloadPath_ = "/files/setup";
    c.arrange(*this);
    Updater updater(config());
    const auto found = updater.check();
    // The manifest itself is fine in each case, so the fault may only surface in
    // downloadAndInstall.
    ASSERT_TRUE(found);
    try {
      updater.downloadAndInstall(found->rid, {});
      ADD_FAILURE() << "installed";
    } catch (const UpdateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_TRUE(nothingStored());
  }
}

TEST_F(UpdaterRun, RefusesAServerWhoseAuthorityIsNotTrusted) {
  auto untrusting = config();
  untrusting.http.caFile.reset();
  try {
    Updater(untrusting).check();
    ADD_FAILURE() << "checked";
  } catch (const UpdateError& error) {
    EXPECT_THAT(error.what(),
                ::testing::AllOf(::testing::StartsWith("The update server could not be reached: "),
                                 ::testing::HasSubstr("certificate")));
  }
  try {
    // Called directly, since a failed check yields no update to install. The download has to
    // verify the server by itself.
    download(server_.url("/files/setup"), untrusting.http, {});
    ADD_FAILURE() << "downloaded";
  } catch (const UpdateError& error) {
    EXPECT_THAT(error.what(),
                ::testing::AllOf(::testing::StartsWith("The update could not be downloaded: "),
                                 ::testing::HasSubstr("certificate")));
  }
}

TEST_F(UpdaterRun, DownloadsOnlyOverHttps) {
  for (const char* url : {"http://updates.example.test/setup", "ftp://127.0.0.1/setup"}) {
    try {
      download(url, {}, {});
      ADD_FAILURE() << url;
    } catch (const UpdateError& error) {
      // The exact message shows that the scheme was the reason, not a failed connection.
      EXPECT_STREQ(error.what(), "The update can only be downloaded over HTTPS.") << url;
    }
  }
}

}  // namespace
}  // namespace velmora::updater
