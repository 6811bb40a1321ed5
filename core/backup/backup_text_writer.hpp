#pragma once

#include <filesystem>

#include "core/backup/backup_crypto.hpp"
#include "core/store/record_store.hpp"

namespace velmora::backup {

// The plain text of a backup of `store`, made one record at a time: the same text as
// util::toJson(buildBackupDocument()) at the same instant. Each table is read once, without the
// write lock, and its records go to `scratch` (a file of the staging folder) as they come, so
// that the counts written before the tables agree with them. Store errors pass through.
class BackupTextWriter {
 public:
  BackupTextWriter(store::RecordStore& store, std::filesystem::path scratch);

  // Hands the text to `sink` in bounded pieces: the head, then the tables read back from the
  // scratch file.
  void writeTo(const PlainSink& sink) const;
  // The settings singleton's salonName when it is text, else null.
  [[nodiscard]] const Json& salonName() const { return salonName_; }

 private:
  std::filesystem::path scratch_;
  Json salonName_;
  std::string head_;  // the document up to and including `"tables":`
};

}  // namespace velmora::backup
