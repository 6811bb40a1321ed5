#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::server::testing {

// A velmora-server process started by a test; killed, if still running, when destroyed.
class ServerProcess {
 public:
  // Starts the server with `args` and reads its first line of standard output (empty when it
  // ended without one). Standard error goes to a file, readable with errorOutput().
  explicit ServerProcess(const std::vector<std::string>& args);
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess();

  [[nodiscard]] const std::string& firstLine() const { return firstLine_; }
  // "127.0.0.1" and the port of "Listening on http://127.0.0.1:PORT".
  [[nodiscard]] std::string host() const;
  [[nodiscard]] int port() const;

  void signal(int sig) const;
  // Whether the process has not ended yet.
  [[nodiscard]] bool running();
  // Waits for the process to end; its exit code, or 128 + the signal that ended it.
  int wait();
  [[nodiscard]] std::string errorOutput() const;

 private:
  int pid_ = -1;
  bool ended_ = false;
  std::filesystem::path errorFile_;
  std::string firstLine_;
};

// A fresh folder under the system's temporary folder, removed when destroyed.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace velmora::server::testing
