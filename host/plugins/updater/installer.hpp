#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::updater {

// Writes the verified bytes as a new file, 0700, in folder, which is made 0700 if missing and
// must be a real folder of this user (no link). Earlier downloads there are removed first.
// Answers the file's path. Throws UpdateError.
std::filesystem::path storePrivately(const std::filesystem::path& folder,
                                     std::span<const std::uint8_t> bytes);

// The installer's switches for an install mode: "passive" shows only the installer's progress.
std::vector<std::string> installerArguments(std::string_view installMode);

// Starts program with arguments, without a shell, in a session of its own, with standard input
// from /dev/null, no other descriptor of this process beyond standard output and error, and
// default signal handling. Answers its process id; throws UpdateError when it cannot start.
pid_t startDetached(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments);

}  // namespace velmora::updater
