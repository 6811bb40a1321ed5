// What the program finds in its data folder at start, and how each fault ends: started, started
// with a fault the page offers a way out of, or refused with a sentence. Nothing is ever lost.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "core/auth/session.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/device_secret.hpp"
#include "core/store/folder_lock.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/store_start.hpp"
#include "core/store/write_lock.hpp"
#include "tests/store/full_disk_vfs.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::store {
namespace {

namespace fs = std::filesystem;

// Every record in these tests carries this one stamp in both of its time fields, so no check here
// depends on the clock.
constexpr const char* kStartStamp = "2024-03-01T09:00:00.000Z";

// Reads in binary so that two results compare byte for byte. A path that cannot be opened gives an
// empty string rather than an error.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes `count` bytes in place from offset `at` and leaves the rest alone. Opening with both in
// and out keeps the content, where out alone would cut the file to nothing; the file must already
// exist.
void overwrite(const fs::path& file, std::streamoff at, std::size_t count, char with) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(at);
  const std::string junk(count, with);
  out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// The name must begin with `prefix`: rfind may match at position 0 only. Callers know just the
// beginning of a set-aside file's name.
bool anyNamed(const fs::path& folder, const std::string& prefix) {
  return std::any_of(fs::directory_iterator(folder), fs::directory_iterator(),
                     [&](const fs::directory_entry& entry) {
                       return entry.path().filename().string().rfind(prefix, 0) == 0;
                     });
}

// How one start ended.
struct Outcome {
  // Set after both the store and the session table opened, so it is true beside a fault as well;
  // only a refusal leaves it false.
  bool started = false;
  std::optional<StoreFaultKind> fault;
  std::string refusal;  // the sentence of a refused start
};

// The program's start: the record store first, then the session table.
Outcome startUp(const fs::path& folder) {
  Outcome outcome;
  setDataFolder(folder);
  try {
    auto started = openStoreAtStart(folder);
    // A fault does not stop the start: it is noted and the session table is opened all the same.
    // Only the kind is kept, and setStoreFault is not called here; a test that needs the fault
    // registered does that itself.
    if (started.fault) outcome.fault = started.fault->kind;
    setStore(std::move(started.store));
    auth::openSessionTable(folder);
    outcome.started = true;
  } catch (const StartRefused& refused) {
    // Only StartRefused counts as an outcome. Any other exception passes through and fails the
    // test.
    outcome.refusal = refused.what();
  }
  return outcome;
}

// Undoes startUp in reverse and clears the registered fault, all of it state that outlives a
// single test. It also runs when nothing is open, since tests call it themselves and TearDown
// calls it again.
void shutDown() {
  auth::closeSessionTable();
  setStore(nullptr);
  setStoreFault(std::nullopt);
}

// A salon that has been used: a few hundred records over many pages, a session table, a key.
void useSalon(const fs::path& folder) {
  ASSERT_TRUE(startUp(folder).started);
  // 400 names of 300 bytes are 120,000 bytes, more than 29 pages of 4096, so the damage done later
  // at pages 20 to 23 falls inside the file.
  const std::string text(300, 'x');
  withWriteLock([&] {
    for (int i = 0; i < 400; ++i) {
      getStore()->put("customers", StoredRecord{"c" + std::to_string(i), Json{{"name", text}},
                                                kStartStamp, kStartStamp});
    }
  });
  (void)sealForDevice("backup password");
  // The files must be closed before a test damages them. The last close of an SQLite file also
  // moves its write-ahead log into it, so the damage hits the records themselves.
  shutDown();
}

// TearDown runs even after an ASSERT has ended a test early, so no store or fault leaks into the
// next test. The folder is a member and therefore outlives the closing of the files in it.
class StoreStartTest : public ::testing::Test {
 protected:
  void TearDown() override { shutDown(); }
  [[nodiscard]] fs::path file() const { return folder_.path() / RECORD_DB_FILE; }
  testing::TempFolder folder_;
};

TEST_F(StoreStartTest, EveryFaultOfTheDataFolderEndsInItsOutcomeWithNothingLost) {
  struct Case {
    const char* name;
    // Runs on the closed files of a used salon, between its shutdown and the start under test.
    std::function<void(const fs::path& folder)> damage;
    bool started;
    std::optional<StoreFaultKind> fault;
    std::string refusalStart;  // the refused start's sentence begins so
  };
  const auto db = [](const fs::path& folder) { return folder / RECORD_DB_FILE; };
  // The damaged pages start at byte 81,920 and leave the header whole, while the header case
  // spoils just the 100 bytes SQLite keeps there. Faults of sessions.db expect neither a fault nor
  // a refusal: losing remembered sign-ins must not keep the records from opening.
  const Case cases[] = {
      {"in order", [](const fs::path&) {}, true, std::nullopt, ""},
      {"pages damaged", [&](const fs::path& f) { overwrite(db(f), 4096 * 20, 4096 * 4, '\x5a'); },
       true, StoreFaultKind::damaged, ""},
      {"header damaged", [&](const fs::path& f) { overwrite(db(f), 0, 100, '\x01'); }, true,
       StoreFaultKind::damaged, ""},
      {"truncated", [&](const fs::path& f) { fs::resize_file(db(f), fs::file_size(db(f)) / 2); },
       true, StoreFaultKind::damaged, ""},
      {"zero bytes beside the salon's other files",
       [&](const fs::path& f) { fs::resize_file(db(f), 0); }, true, StoreFaultKind::empty, ""},
      {"a folder in its place",
       [&](const fs::path& f) {
         fs::remove(db(f));
         fs::create_directory(db(f));
       },
       false, std::nullopt, "Velmora cannot start: its data file "},
      {"sessions.db damaged",
       [](const fs::path& f) { overwrite(f / "sessions.db", 0, 100, '\x01'); }, true, std::nullopt,
       ""},
      {"sessions.db a folder",
       [](const fs::path& f) {
         fs::remove(f / "sessions.db");
         // The folder has something in it, so removing it like a plain file would fail.
         fs::create_directories(f / "sessions.db" / "inside");
       },
       true, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    useSalon(folder.path());
    c.damage(folder.path());
    const bool fileWasThere = fs::is_regular_file(db(folder.path()));
    // Taken after the damage and before the start, so a difference later can come only from the
    // start itself. A folder in the file's place has no bytes to compare.
    const std::string before = fileWasThere ? bytesOf(db(folder.path())) : "";

    const Outcome outcome = startUp(folder.path());
    EXPECT_EQ(outcome.started, c.started);
    EXPECT_EQ(outcome.fault, c.fault);
    // An empty refusalStart matches any text; for those cases the check of `started` above
    // decides.
    EXPECT_EQ(outcome.refusal.rfind(c.refusalStart, 0), 0u) << outcome.refusal;
    if (!c.refusalStart.empty()) {
      EXPECT_NE(outcome.refusal.find(db(folder.path()).string()), std::string::npos);
    }
    if (outcome.fault) {
      // Neither written to nor taken for a new salon: the file is as the damage left it.
      EXPECT_EQ(bytesOf(db(folder.path())), before);
      EXPECT_THROW(getStore(), StoreError);
      // Background work finds no store and does nothing; it never ends the program.
      EXPECT_FALSE(findStore());
      EXPECT_NO_THROW(releaseIdleStoreMemory());
    } else if (outcome.started) {
      // Reached by the undamaged case and both sessions.db cases: all 400 records must still be
      // there.
      EXPECT_EQ(getStore()->all("customers").size(), 400u);
    }
    // Closes the files before this round's folder goes and clears the shared state for the next
    // case.
    shutDown();
  }
}

TEST_F(StoreStartTest, AZeroByteFileAloneIsANewSalon) {
  // Beside the lock that every start takes before it opens the file.
  const auto lock = FolderLock::acquire(folder_.path());
  // The lock is held throughout the start below, which must accept it from the same process.
  ASSERT_TRUE(lock);
  std::ofstream(folder_.path() / FOLDER_RAISE_FILE) << "1\n";
  // Opening for output creates the file and nothing is written, so it has zero bytes. In the table
  // above the same empty file counts as a fault, because a used salon's other files lie beside it.
  std::ofstream{file()}.flush();
  const Outcome outcome = startUp(folder_.path());
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.fault);
  EXPECT_TRUE(getStore()->tables().empty());
}

TEST_F(StoreStartTest, ADamagedSessionTableIsSetAsideForANewOne) {
  useSalon(folder_.path());
  const std::string damaged(4096, '\x01');
  // Replaces the whole table, not just its header, so nothing of the old one can be read.
  std::ofstream(folder_.path() / "sessions.db", std::ios::binary | std::ios::trunc) << damaged;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(startUp(folder_.path()).started);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("sessions.db could not be used"), std::string::npos) << said;
  EXPECT_NE(said.find("set aside as sessions.db.damaged-"), std::string::npos) << said;
  EXPECT_TRUE(anyNamed(folder_.path(), "sessions.db.damaged-"));
  // The new table works: a remembered sign-in can be kept again.
  EXPECT_EQ(bytesOf(folder_.path() / "sessions.db").substr(0, 15), "SQLite format 3");
}

TEST_F(StoreStartTest, AStartAfreshKeepsTheOldFileAndOpensANewStore) {
  useSalon(folder_.path());
  overwrite(file(), 0, 100, '\x01');
  const std::string damaged = bytesOf(file());
  // Calls the opening step directly instead of startUp, since setStoreFault needs the whole fault
  // and Outcome keeps only its kind.
  auto started = openStoreAtStart(folder_.path());
  ASSERT_TRUE(started.fault);
  setStoreFault(started.fault);

  const auto moved = startAfresh(folder_.path());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->rfind("velmora.db.damaged-", 0), 0u) << *moved;
  // The answer is a bare name inside the data folder, and the file under it must hold the damaged
  // bytes unchanged.
  EXPECT_EQ(bytesOf(folder_.path() / *moved), damaged);
  // startAfresh itself clears the fault and puts the new store in place; the test does neither.
  EXPECT_FALSE(storeFault());
  EXPECT_TRUE(getStore()->tables().empty());
  getStore()->put("customers", StoredRecord{"c1", Json::object(), kStartStamp, kStartStamp});
  // Only once: a second request finds nothing to set aside.
  EXPECT_FALSE(startAfresh(folder_.path()));
  // The refused second request left the new store and its one record alone.
  EXPECT_EQ(getStore()->all("customers").size(), 1u);
}

TEST_F(StoreStartTest, AFullDiskRefusesANewSalonAndLetsAUsedOneStartUntilItWrites) {
  useSalon(folder_.path());
  testing::TempFolder fresh;
  {
    const testing::FullDiskVfs full;
    // The "salon" folder does not exist yet, so this start has to create everything on a disk
    // without room.
    const Outcome newSalon = startUp(fresh.path() / "salon");
    EXPECT_FALSE(newSalon.started);
    EXPECT_EQ(newSalon.refusal, diskFullAtStart(fresh.path() / "salon"));
    shutDown();

    const Outcome used = startUp(folder_.path());
    ASSERT_TRUE(used.started);
    // Reading needs no space, so all 400 records are there; the first write is what fails, and
    // with DiskFullError.
    EXPECT_EQ(getStore()->all("customers").size(), 400u);
    EXPECT_THROW(
        getStore()->put("customers", StoredRecord{"new", Json::object(), kStartStamp, kStartStamp}),
        DiskFullError);
    shutDown();
  }
  {
    // No room even for the log's shared memory, which a clean exit removed: said as a full disk.
    const testing::FullDiskVfs full(testing::FullDiskVfs::SharedMemory::noRoom);
    const Outcome used = startUp(folder_.path());
    EXPECT_FALSE(used.started);
    EXPECT_EQ(used.refusal, diskFullAtStart(folder_.path()));
    shutDown();
  }
  // Space again: the salon is whole and takes writes.
  ASSERT_TRUE(startUp(folder_.path()).started);
  getStore()->put("customers", StoredRecord{"new", Json::object(), kStartStamp, kStartStamp});
  EXPECT_EQ(getStore()->all("customers").size(), 401u);
}

// Root gives the files away and mounts the read-only disk; the sentences are the same for anyone.
TEST_F(StoreStartTest, AFolderOfAnotherUserOrOnAReadOnlyDiskIsRefusedNamingIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away and to mount";
  constexpr uid_t kSomeoneElse = 65534;
  struct Case {
    const char* name;
    // Has to return straight after its failing system call, because the loop reads errno to say
    // why the case was not run.
    std::function<bool(const fs::path& folder)> spoil;  // false when it cannot be done here
    std::string refusalStart;
  };
  const Case cases[] = {
      {"the folder belongs to another user",
       [](const fs::path& f) { return ::chown(f.c_str(), kSomeoneElse, kSomeoneElse) == 0; },
       "Velmora cannot use its data folder "},
      {"velmora.db belongs to another user",
       [](const fs::path& f) {
         return ::chown((f / RECORD_DB_FILE).c_str(), kSomeoneElse, kSomeoneElse) == 0;
       },
       "Velmora cannot use its data folder "},
      {"a read-only disk",
       [](const fs::path& f) {
         // Mounts an empty read-only disk over the folder, hiding the salon's files until it is
         // unmounted.
         return ::mount("velmora-test", f.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
       },
       "Velmora cannot save in its data folder "},
  };
  std::string notRun;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    useSalon(folder.path());
    if (!c.spoil(folder.path())) {
      notRun += std::string(c.name) + " (" + std::strerror(errno) + ") ";
      continue;
    }
    const Outcome outcome = startUp(folder.path());
    EXPECT_FALSE(outcome.started);
    // The sentence names the folder even where only velmora.db has another owner.
    EXPECT_EQ(outcome.refusal.rfind(c.refusalStart + folder.path().string() + ": ", 0), 0u)
        << outcome.refusal;
    ::umount2(folder.path().c_str(), MNT_DETACH);
    shutDown();
  }
  // A container may withhold mounting even from root.
  if (!notRun.empty()) GTEST_SKIP() << "not run here: " << notRun;
}

// Run as another user in a child process, since root may write anywhere.
TEST_F(StoreStartTest, AnOwnFolderThisUserMayNotWriteInIsRefusedNamingIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a child as another user";
  constexpr uid_t kSomeoneElse = 65534;
  const fs::path salon = folder_.path() / "salon";
  fs::create_directories(salon);
  // The parent changes hands too, so that the child can pass through it to reach the salon.
  ASSERT_EQ(::chown(folder_.path().c_str(), kSomeoneElse, kSomeoneElse), 0);
  ASSERT_EQ(::chown(salon.c_str(), kSomeoneElse, kSomeoneElse), 0);
  // The owner may list and enter but not write. As the child owns the folder, missing write access
  // is the only thing left to refuse.
  fs::permissions(salon, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit, since returning would run the rest of the test and the fixture's
  // cleanup a second time.
  if (child == 0) {
    ::close(said[0]);
    std::string refusal = "started";
    // The group goes first: once the user is no longer root, setgid would not be allowed.
    if (::setgid(kSomeoneElse) != 0 || ::setuid(kSomeoneElse) != 0) refusal = "no other user";
    try {
      if (refusal == "started") refuseUnusableFolder(salon);
    } catch (const StartRefused& refused) {
      refusal = refused.what();
    }
    (void)!::write(said[1], refusal.data(), refusal.size());
    ::_exit(0);
  }
  ::close(said[1]);
  std::string refusal;
  std::array<char, 512> buffer{};
  // read answers 0 only when every write end is closed, which is why the parent closed its own
  // above; otherwise this loop would never end.
  for (ssize_t n = 0; (n = ::read(said[0], buffer.data(), buffer.size())) > 0;) {
    refusal.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(said[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(refusal, "Velmora cannot save in its data folder " + salon.string() +
                         ": this user may not write in it. Give this user write access to the "
                         "folder, then start Velmora again.");
}

}  // namespace
}  // namespace velmora::store
