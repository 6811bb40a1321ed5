#pragma once

#include <filesystem>
#include <memory>
#include <string>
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

// What the user reads when a staged file could not be written, told right after the failed
// write: that the disk is full when it is, else "Could not save the backup file on this device."
std::string cannotSaveSentence();

// Removes the staging folder with whatever a crash left in it (plain copies of the salon's data
// among them). Each program calls it at start, before it serves anything.
void emptyStagingFolder();

}  // namespace velmora::backup
