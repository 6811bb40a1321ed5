#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/backup/backup_outline.hpp"

// What the restore of an opened backup writes, kept in a file of the staging folder: each row as
// the store will keep it, in the document's order, then the document's tables. It is made once,
// while the backup's text is read and checked, so that the restore reads no JSON at all.
namespace velmora::backup {

// A table of the document and the well-formed rows a restore leaves out of it.
struct PlannedTable {
  std::string name;
  std::size_t skipped = 0;
};

// Every table of the document in its order, and for each list of the text the place in `tables`
// of the table it became (BackupOutline::REPLACED for a list a later one replaced).
struct RestorePlan {
  std::vector<PlannedTable> tables;
  std::vector<std::size_t> tableOfList;
};
RestorePlan planOf(const BackupOutline& outline);

class RestoreRowsWriter {
 public:
  // Throws BackupError when the file cannot be written.
  explicit RestoreRowsWriter(const std::filesystem::path& file);
  void add(const RestoredRow& row);
  // Ends the file with the plan; throws BackupError when it could not be written whole.
  void finish(const RestorePlan& plan);

 private:
  void check();
  void flush();
  std::string pending_;  // rows not handed to out_ yet
  std::ofstream out_;
  std::uint64_t written_ = 0;
};

// Reads a rows file: hands each row of a list that still counts to `sink`, in order, and answers
// the plan. Throws BackupError when the file is not one RestoreRowsWriter finished.
RestorePlan readRestoreRows(const std::filesystem::path& file, const RowSink& sink);

}  // namespace velmora::backup
