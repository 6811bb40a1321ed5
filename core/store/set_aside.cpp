#include "core/store/set_aside.hpp"

#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <system_error>

#include "core/store/record_store.hpp"

namespace velmora::store {
namespace {

namespace fs = std::filesystem;

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::array<char, 32> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
  return {text.data(), length};
}

bool anyExists(const fs::path& base) {
  std::error_code ignored;
  for (const auto* suffix : {"", "-wal", "-shm"}) {
    if (fs::exists(fs::symlink_status(base.string() + suffix, ignored))) return true;
  }
  return false;
}

// A name no earlier set-aside has taken, also when two happen within one second.
fs::path freeName(const fs::path& file, std::string_view why) {
  const std::string stem = file.string() + "." + std::string(why) + "-" + utcStamp();
  fs::path candidate = stem;
  for (int n = 2; anyExists(candidate); ++n) candidate = stem + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

fs::path setAside(const fs::path& file, std::string_view why) {
  const fs::path target = freeName(file, why);
  // The companions first: a WAL left behind beside a new database file would be read into it.
  for (const auto* suffix : {"-wal", "-shm", ""}) {
    const fs::path from = file.string() + suffix;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(from, error))) continue;
    fs::rename(from, target.string() + suffix, error);
    if (error) {
      throw StoreError("Could not set " + from.string() + " aside: " + error.message());
    }
  }
  return target;
}

}  // namespace velmora::store
