/*
 * Reads this process's executable path and arguments from /proc and can spawn the same command
 * through GLib. The two steps meet in a ProcessCommand. A caller can therefore take the snapshot
 * early and launch it much later.
 */
#include "host/shell/relaunch.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <glib.h>

namespace velmora::host::shell {

ProcessCommand currentProcessCommand() {
  ProcessCommand command;
  std::error_code error;
  command.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  // Arguments are separated by NUL bytes: "app\0-x\0" gives "app" and "-x", and an empty argument
  // between two NULs is kept. A last piece without a NUL is taken to the end.
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    command.arguments.push_back(all.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // An unreadable or empty cmdline still has to yield an argv[0] for launch.
  if (command.arguments.empty()) command.arguments.push_back(command.executable);
  return command;
}

void launch(const ProcessCommand& command) {
  // With G_SPAWN_FILE_AND_ARGV_ZERO the first entry is the file to run, the rest its argv.
  std::vector<char*> argv{const_cast<char*>(command.executable.c_str())};
  for (const auto& argument : command.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  GError* error = nullptr;
  // The new process gets no descriptor of this one beyond the standard three.
  if (g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_FILE_AND_ARGV_ZERO, nullptr, nullptr,
                    nullptr, &error) == FALSE) {
    std::fprintf(stderr, "velmora: could not start again: %s\n",
                 error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

}  // namespace velmora::host::shell
