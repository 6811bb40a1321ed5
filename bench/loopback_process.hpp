// What the loopback benchmarks share: a velmora-server started as a child process on a free
// port, a plain connection to it (the server suites' own), and its memory as /proc tells it.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/server/loopback_socket.hpp"

namespace velmora::bench {

using server::testing::Socket;

// A figure of /proc/PID/status in kB: "VmRSS" (all resident memory, the database file's mapped
// pages included), "RssAnon" (the process's own memory) or "Threads" (a count, not kB).
inline long statusKb(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

inline long residentKb(pid_t pid) { return statusKb(pid, "VmRSS"); }
inline long anonymousKb(pid_t pid) { return statusKb(pid, "RssAnon"); }
inline long threads(pid_t pid) { return statusKb(pid, "Threads"); }

inline std::string mb(long kb) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f MB", static_cast<double>(kb) / 1024.0);
  return text.data();
}

struct Server {
  pid_t pid = -1;
  int port = 0;
};

// Starts `program` on a free loopback port with `dataDir` and waits for its "Listening on" line.
inline Server startServer(const std::string& program, const std::filesystem::path& dataDir) {
  std::array<int, 2> out{};
  if (pipe(out.data()) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--data-dir",
          dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const auto colon = line.rfind(':');
  if (!line.starts_with("Listening on ") || colon == std::string::npos) {
    throw std::runtime_error("the server did not start: " + line);
  }
  return {pid, std::stoi(line.substr(colon + 1))};
}

}  // namespace velmora::bench
