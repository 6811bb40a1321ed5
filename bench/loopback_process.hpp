// What the loopback benchmarks share: a velmora-server started as a child process on a free
// port, a plain connection to it, and its memory as /proc tells it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::bench {

class Socket {
 public:
  explicit Socket(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot connect");
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(fd_); }

  // False once the server has stopped taking bytes.
  bool sendAll(std::string_view data) const {
    while (!data.empty()) {
      const auto n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // One answer: the head, then Content-Length bytes of body; what came when the server closed.
  [[nodiscard]] std::string answer() const {
    std::string out;
    std::array<char, 65'536> buf{};
    while (true) {
      const auto end = out.find("\r\n\r\n");
      if (end != std::string::npos) {
        const auto at = out.find("Content-Length: ");
        const std::size_t length =
            at != std::string::npos && at < end ? std::stoul(out.substr(at + 16)) : 0;
        if (out.size() >= end + 4 + length) return out;
      }
      const auto n = recv(fd_, buf.data(), buf.size(), 0);
      if (n <= 0) return out;
      out.append(buf.data(), static_cast<std::size_t>(n));
    }
  }
  // Reads and counts an answer's bytes without keeping them.
  [[nodiscard]] std::size_t drainAnswer() const {
    std::size_t total = 0;
    std::array<char, 65'536> buf{};
    while (true) {
      const auto n = recv(fd_, buf.data(), buf.size(), 0);
      if (n <= 0) return total;
      total += static_cast<std::size_t>(n);
    }
  }
  // Whether the server has answered it or closed it: either way it holds the connection no
  // longer.
  [[nodiscard]] bool letGo() const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  // Whether the server has closed it.
  [[nodiscard]] bool closedByServer() const {
    if (!letGo()) return false;
    char byte = 0;
    return recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
};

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
