#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

// Backup files on their way in or out: received, decrypted or waiting for the save dialog. They
// live in one folder inside the data folder, so that they are on the same disk as the store and
// never in a place other users can read.
namespace velmora::backup {

// A file of the staging folder, removed with the last owner. Never copied.
class StagedFile {
 public:
  // A new, empty file named "<kind>-<random>"; throws BackupError when it cannot be made.
  static std::shared_ptr<StagedFile> create(std::string_view kind);

  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  explicit StagedFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// The staging folder; made on first use, and emptied then of what an earlier run left behind.
std::filesystem::path stagingFolder();

}  // namespace velmora::backup
