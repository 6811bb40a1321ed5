// What a second start, a crash and a damaged data file leave the server to: one program per data
// folder and per port, nothing staged kept across a crash, and a fault screen that stays up.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/folder_lock.hpp"
#include "tests/server/raw_http.hpp"
#include "tests/server/server_process.hpp"

namespace velmora::server::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> serverArgs(const fs::path& folder, int port = 0) {
  return {"--listen", "127.0.0.1:" + std::to_string(port), "--data-dir", folder.string()};
}

RawResponse post(const ServerProcess& server, const std::string& path) {
  return exchange(server.port(),
                  "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                      "\r\nX-Velmora-Api: 1\r\nContent-Length: 0\r\n\r\n");
}

RawResponse get(const ServerProcess& server, const std::string& path) {
  return exchange(server.port(),
                  "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                      "\r\nX-Velmora-Api: 1\r\n\r\n");
}

TEST(OneProgram, ASecondServerCannotShareTheFolderOrThePort) {
  TempFolder first;
  TempFolder second;
  ServerProcess running(serverArgs(first.path()));
  ASSERT_GT(running.port(), 0) << running.errorOutput();
  EXPECT_EQ(store::FolderLock::holderOf(first.path()), store::SERVER_HOLDER);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {"the same folder", serverArgs(first.path()),
       "velmora-server: " + std::string(store::ALREADY_RUNNING)},
      {"the same port", serverArgs(second.path(), running.port()), "is the port in use?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerProcess later(c.args);
    EXPECT_EQ(later.firstLine(), "");
    EXPECT_EQ(later.wait(), 1);
    EXPECT_NE(later.errorOutput().find(c.said), std::string::npos) << later.errorOutput();
  }
  // Every request still reaches the first server, which knows its own sessions.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(get(running, "/api/auth/status").status, 200);
}

// The desktop program holds its data folder with the same lock.
TEST(OneProgram, AServerCannotStartOnTheFolderOfARunningDesktopProgram) {
  TempFolder folder;
  auto desktop = store::FolderLock::acquire(folder.path());
  ASSERT_TRUE(desktop);
  {
    ServerProcess later(serverArgs(folder.path()));
    EXPECT_EQ(later.wait(), 1);
    EXPECT_NE(later.errorOutput().find(store::ALREADY_RUNNING), std::string::npos)
        << later.errorOutput();
  }
  desktop->release();
  ServerProcess after(serverArgs(folder.path()));
  EXPECT_TRUE(after.firstLine().starts_with("Listening on ")) << after.errorOutput();
}

TEST(OneProgram, AStartAfterACrashTakesTheFolderAndKeepsNothingStaged) {
  TempFolder folder;
  {
    ServerProcess crashed(serverArgs(folder.path()));
    ASSERT_GT(crashed.port(), 0) << crashed.errorOutput();
    // What a crash during a backup leaves: the plain tables and the sealed file.
    const fs::path staging = folder.path() / "backup-staging";
    fs::create_directories(staging);
    for (const char* name : {"tables-a1", "plain-a1", "made-a1", "received-b2"}) {
      std::ofstream(staging / name) << "the salon's data";
    }
    crashed.signal(SIGKILL);
    EXPECT_EQ(crashed.wait(), 128 + SIGKILL);
  }
  ServerProcess next(serverArgs(folder.path()));
  ASSERT_TRUE(next.firstLine().starts_with("Listening on ")) << next.errorOutput();
  // Emptied before the first line, so before any request could be served.
  EXPECT_FALSE(fs::exists(folder.path() / "backup-staging"));
  EXPECT_EQ(get(next, "/api/auth/status").status, 200);
}

TEST(OneProgram, ADamagedDataFileStaysOnItsFaultScreenPastTheQuietTimeAndTheWayOutWorks) {
  TempFolder folder;
  std::ofstream(folder.path() / "velmora.db", std::ios::binary) << std::string(8192, '\x01');
  ServerProcess server(serverArgs(folder.path()));
  ASSERT_GT(server.port(), 0) << server.errorOutput();
  EXPECT_EQ(get(server, "/api/auth/status").status, 503);

  // The quiet-time work runs 2 s after the last answer; give it twice that, then some.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until && server.running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(server.running()) << server.errorOutput();
  EXPECT_EQ(get(server, "/api/auth/status").status, 503);

  const RawResponse afresh = post(server, "/api/store/fresh-start");
  EXPECT_EQ(afresh.status, 200) << afresh.body;
  EXPECT_NE(afresh.body.find("velmora.db.damaged-"), std::string::npos) << afresh.body;
  EXPECT_EQ(get(server, "/api/auth/status").status, 200);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
}

}  // namespace
}  // namespace velmora::server::testing
