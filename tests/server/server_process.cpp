/*
 * Starts the server as a child process with its standard output on a pipe and its standard error
 * in a file, then reads one line from the pipe to learn where it listens. host() and port() parse
 * that line, while signal(), running() and wait() act on the child's process id. running() and
 * wait() can both reap the child and then set a shared flag, which tells the destructor whether it
 * still has to kill and reap.
 */
#include "tests/server/server_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velmora::server::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X's in place, so the string must be writable and holds the real
  // name afterwards.
  std::string pattern = (fs::temp_directory_path() / "velmora-server-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
  static int counter = 0;
  // The process id separates test programs running side by side, the counter the servers within
  // one program.
  errorFile_ = fs::temp_directory_path() / ("velmora-server-stderr-" + std::to_string(getpid()) +
                                            "-" + std::to_string(counter++) + ".txt");
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv{VELMORA_SERVER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  // These pointers reach into the strings of argv, which must stay unchanged until the spawn.
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  const int rc = posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy of the write end open, the read below would never see the end of the pipe if
  // the child ended without a line.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start velmora-server");
  }
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
  close(out[0]);
}

ServerProcess::~ServerProcess() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    wait();
  }
  std::error_code ignored;
  fs::remove(errorFile_, ignored);
}

std::string ServerProcess::host() const {
  const auto start = firstLine_.find("//");
  const auto colon = firstLine_.rfind(':');
  if (start == std::string::npos || colon == std::string::npos) return {};
  return firstLine_.substr(start + 2, colon - start - 2);
}

int ServerProcess::port() const {
  const auto colon = firstLine_.rfind(':');
  return colon == std::string::npos ? -1 : std::atoi(firstLine_.c_str() + colon + 1);
}

void ServerProcess::signal(int sig) const { kill(pid_, sig); }

bool ServerProcess::running() {
  if (ended_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  ended_ = true;
  return false;
}

int ServerProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL (9) gives 137.
  return 128 + WTERMSIG(status);
}

std::string ServerProcess::errorOutput() const {
  std::ifstream in(errorFile_);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace velmora::server::testing
