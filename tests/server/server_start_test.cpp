/*
 * Runs the server with command lines it has to refuse and checks the exit code and the message on
 * standard error, then starts it once with valid arguments. The refusals are a table of parameters
 * fed to a single test body, which replaces placeholders by paths in a fresh folder before each
 * start. The valid start checks the announced address, a clean stop on SIGINT and the database
 * file left behind.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/server_process.hpp"

namespace velmora::server::testing {
namespace {

struct Start {
  std::vector<std::string> args;  // "{dir}" stands for a fresh data folder
  int exitCode;
  std::string message;  // part of the standard error
};

// googletest finds this by argument-dependent lookup and shows a failing case by its arguments
// instead of its raw bytes.
void PrintTo(const Start& s, std::ostream* os) {
  for (const auto& a : s.args) *os << a << ' ';
}

class ServerStart : public ::testing::TestWithParam<Start> {};

TEST_P(ServerStart, RefusesWhatItCannotServeSafely) {
  TempFolder folder;
  std::vector<std::string> args = GetParam().args;
  for (auto& a : args) {
    if (a == "{dir}") a = folder.path().string();
    // Puts a plain file where the data folder belongs, so no database can be opened beneath it.
    if (a == "{file}") {
      a = (folder.path() / "plain-file").string();
      std::ofstream(a) << "not a folder";
    }
  }
  ServerProcess server(args);
  // The constructor returns once the child's output ends, so an empty line means it stopped
  // without announcing an address.
  EXPECT_EQ(server.firstLine(), "");
  // Waiting first ensures that the message is completely written before errorOutput() reads the
  // file.
  EXPECT_EQ(server.wait(), GetParam().exitCode);
  EXPECT_NE(server.errorOutput().find(GetParam().message), std::string::npos)
      << server.errorOutput();
}

// Exit code 2 goes with arguments that are refused, 1 with a database that fails to open. The port
// case uses 65536 because 65535 is the largest a port can be.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerStart,
    ::testing::Values(
        Start{{"--listen", "0.0.0.0:0", "--data-dir", "{dir}"},
              2,
              "0.0.0.0 is not a loopback address"},
        Start{{"--listen", "192.168.1.20:8080", "--data-dir", "{dir}"},
              2,
              "192.168.1.20 is not a loopback address"},
        Start{{"--listen", "[::]:0", "--data-dir", "{dir}"}, 2, "[::] is not a loopback address"},
        Start{{"--listen", "[::ffff:127.0.0.1]:0", "--data-dir", "{dir}"},
              2,
              "is not a loopback address"},
        Start{{"--listen", "localhost:0", "--data-dir", "{dir}"},
              2,
              "localhost is not a loopback address"},
        Start{{"--listen", "127.0.0.1", "--data-dir", "{dir}"}, 2, "ADDRESS:PORT"},
        Start{{"--listen", "127.0.0.1:65536", "--data-dir", "{dir}"}, 2, "ADDRESS:PORT"},
        Start{{"--listen", "127.0.0.1:0"}, 2, "--data-dir is missing"},
        Start{{"--data-dir", "{dir}"}, 2, "--listen is missing"},
        Start{{"--listen", "127.0.0.1:0", "--data-dir", "{dir}", "--verbose"},
              2,
              "unknown argument --verbose"},
        // A database that cannot be opened ends the start instead of running without one.
        Start{{"--listen", "127.0.0.1:0", "--data-dir", "{file}"}, 1, "cannot open the database"}));

TEST(ServerStart, ListensOnAnyLoopbackAddressAndStopsOnSigint) {
  TempFolder folder;
  // Port 0 lets the system pick a free port, so the real one is known only from the first line.
  ServerProcess server({"--listen", "127.0.0.2:0", "--data-dir", folder.path().string()});
  EXPECT_TRUE(server.firstLine().starts_with("Listening on http://127.0.0.2:"))
      << server.firstLine() << server.errorOutput();
  EXPECT_GT(server.port(), 0);
  server.signal(SIGINT);
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "velmora.db"));
}

}  // namespace
}  // namespace velmora::server::testing
