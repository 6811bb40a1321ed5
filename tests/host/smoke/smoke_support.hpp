#pragma once

// What the smoke runs share: child processes, their temporary folders, the display.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace smoke {

using Clock = std::chrono::steady_clock;

// Polls without asserting on how long anything takes; the bound only stops a hang.
constexpr auto kPatience = std::chrono::seconds(60);

// A started process; waiting for it reaps it exactly once.
struct Child {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  // Answers whether the process has ended, without waiting.
  bool poll() {
    if (!ended && pid > 0 && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended;
  }
  // Answers whether the process ended before the deadline.
  bool waitEnd(Clock::time_point deadline) {
    while (!poll() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ended;
  }
  [[nodiscard]] bool exitedZero() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  [[nodiscard]] std::string statusText() const {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  void stop() {
    if (ended || pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ended = true;
  }
};

// A temporary folder, removed with everything in it. Never throws: the web view's helper
// processes can still be writing their caches for a moment after the program ended.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/velmora-smoke-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    for (int attempt = 0; attempt < 50 && !path_.empty(); ++attempt) {
      std::error_code error;
      std::filesystem::remove_all(path_, error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline bool fileExists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

inline bool leftWriteAheadFiles(const std::filesystem::path& folder) {
  return fileExists(folder / "velmora.db-wal") || fileExists(folder / "velmora.db-shm");
}

}  // namespace smoke
