#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/updater/test_signer.hpp"

namespace velmora::updater::testing {

// A descriptor of the test process without close-on-exec, which an installer must not get.
inline constexpr int kOpenDescriptor = 200;

// A stand-in installer that writes down how it was started: its session, standard input, whether
// it inherited kOpenDescriptor, and its arguments.
inline Bytes fakeInstaller(const std::filesystem::path& record) {
  const auto fd = std::to_string(kOpenDescriptor);
  return bytesOf(
      "#!/bin/sh\n{\n"
      "  echo \"session $(cut -d' ' -f6 /proc/$$/stat) pid $$\"\n"
      "  echo \"stdin $(readlink /proc/$$/fd/0)\"\n"
      "  if [ -e /proc/$$/fd/" +
      fd + " ]; then echo \"inherited " + fd +
      "\"; fi\n"
      "  for a in \"$@\"; do echo \"arg $a\"; done\n"
      "} > '" +
      record.string() + "'\n");
}

// Keeps kOpenDescriptor open, without close-on-exec, for the life of the object.
class OpenDescriptor {
 public:
  OpenDescriptor() {
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, kOpenDescriptor);
    ::close(fd);
  }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  ~OpenDescriptor() { ::close(kOpenDescriptor); }
};

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for the installer to end; answers its exit status.
inline int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace velmora::updater::testing
