/*
 * Keeps rows in a binary file laid out as the rows, one zero byte, the plan as JSON and, in the
 * last eight bytes, the position where that JSON starts. The writer gathers rows in memory between
 * writes, and finish() has to be its last call because only that adds the plan and its position.
 * The reader works from the end: it finds the plan first, then goes back to the start and hands on
 * one row after another, taking each table name from the plan.
 */
#include "core/backup/restore_rows.hpp"

#include <cstdint>
#include <cstring>

#include "core/backup/backup_staging.hpp"
#include "core/util/json.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kOpenAgain = "Open the backup again before restoring.";
constexpr std::size_t kBuffer = std::size_t{1} << 20;
// Part of every row's flags: a row with both time stamps has 0x13 and one with neither 0x10. The
// reader refuses a head that lacks this bit or has one beyond these three.
constexpr std::uint64_t kRow = 0x10;
constexpr std::uint64_t kHasCreatedAt = 1;
constexpr std::uint64_t kHasUpdatedAt = 2;

// The fixed part of a row; its id, data, createdAt and updatedAt follow.
struct RowHead {
  std::uint64_t flags;  // kRow, and which time stamps the record has as text
  std::uint64_t list;
  std::uint64_t idSize;
  std::uint64_t dataSize;
  // Zero for a missing stamp and for an empty one alike; the flags tell the two apart.
  std::uint64_t createdAtSize;
  std::uint64_t updatedAtSize;
};

// A replaced list is written as null, so the marker's own number never reaches the file. With one
// table "bills" that skipped 2 rows, and two lists of which the first was replaced, tables is
// [["bills",2]] and lists is [null,0].
Json planJson(const RestorePlan& plan) {
  Json tables = Json::array();
  for (const PlannedTable& table : plan.tables) tables.push_back({table.name, table.skipped});
  Json lists = Json::array();
  for (const std::size_t table : plan.tableOfList) {
    lists.push_back(table == BackupOutline::REPLACED ? Json(nullptr) : Json(table));
  }
  return Json{{"tables", std::move(tables)}, {"lists", std::move(lists)}};
}

RestorePlan planFrom(const Json& json) {
  RestorePlan plan;
  for (const Json& table : json.at("tables")) {
    plan.tables.push_back({table.at(0).get<std::string>(), table.at(1).get<std::size_t>()});
  }
  for (const Json& list : json.at("lists")) {
    plan.tableOfList.push_back(list.is_null() ? BackupOutline::REPLACED : list.get<std::size_t>());
  }
  return plan;
}

}  // namespace

RestorePlan planOf(const BackupOutline& outline) {
  RestorePlan plan;
  for (const TableOutline& table : outline.tableList)
    plan.tables.push_back({table.name, table.skipped});
  plan.tableOfList = outline.tableOfList;
  return plan;
}

RestoreRowsWriter::RestoreRowsWriter(const std::filesystem::path& file) {
  pending_.reserve(kBuffer);
  out_.open(file, std::ios::binary | std::ios::trunc);
  check();
}

void RestoreRowsWriter::check() {
  if (!out_) throw BackupError(cannotSaveSentence());
}

void RestoreRowsWriter::flush() {
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
  check();
}

void RestoreRowsWriter::add(const RestoredRow& row) {
  RowHead head{};
  head.flags = kRow | (row.createdAt != nullptr ? kHasCreatedAt : 0) |
               (row.updatedAt != nullptr ? kHasUpdatedAt : 0);
  head.list = row.list;
  head.idSize = row.id.size();
  head.dataSize = row.dataText.size();
  head.createdAtSize = row.createdAt != nullptr ? row.createdAt->size() : 0;
  head.updatedAtSize = row.updatedAt != nullptr ? row.updatedAt->size() : 0;
  // Rows are gathered here and written a piece at a time: a stream write for each part of
  // each row costs more than the copy.
  pending_.append(reinterpret_cast<const char*>(&head), sizeof head);
  pending_ += row.id;
  pending_ += row.dataText;
  if (row.createdAt != nullptr) pending_ += *row.createdAt;
  if (row.updatedAt != nullptr) pending_ += *row.updatedAt;
  // Counts the bytes still pending too, so finish() can place the plan without asking the stream.
  // A 10-byte id, 100 bytes of data and one 24-byte stamp add 48 + 10 + 100 + 24 = 182.
  written_ += sizeof head + head.idSize + head.dataSize + head.createdAtSize + head.updatedAtSize;
  // Checked after the whole row is in, so the buffer may grow past its reserve by one row.
  if (pending_.size() >= kBuffer) flush();
}

void RestoreRowsWriter::finish(const RestorePlan& plan) {
  const std::string text = util::toJson(planJson(plan));
  const std::uint8_t end = 0;
  pending_.append(reinterpret_cast<const char*>(&end), 1);
  pending_ += text;
  // Where the plan starts, last, so that a reader finds it first.
  const std::uint64_t planAt = written_ + 1;
  pending_.append(reinterpret_cast<const char*>(&planAt), sizeof planAt);
  flush();
  // Closing writes out what the stream still holds, so the check has to come after it to notice a
  // disk that filled up at the very end.
  out_.close();
  check();
}

RestorePlan readRestoreRows(const std::filesystem::path& file, const RowSink& sink) {
  std::vector<char> buffer(kBuffer);
  std::ifstream in;
  // Set before the file is opened, since some standard libraries ignore a buffer given later. The
  // buffer is declared before the stream and so outlives it.
  in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  in.open(file, std::ios::binary);
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(file, sizeError);
  std::uint64_t planAt = 0;
  // The order matters: the size is checked before it is used in a subtraction, which would wrap
  // around for a file under eight bytes. The last test does the same for the length of the plan's
  // text below.
  if (!in || sizeError || size < sizeof planAt + 1 ||
      !in.seekg(static_cast<std::streamoff>(size - sizeof planAt)) ||
      !in.read(reinterpret_cast<char*>(&planAt), sizeof planAt) || planAt > size - sizeof planAt) {
    throw BackupError(kOpenAgain);
  }
  std::string text(size - sizeof planAt - planAt, '\0');
  in.seekg(static_cast<std::streamoff>(planAt));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto json = util::parseJson(text);
  if (!in || !json) throw BackupError(kOpenAgain);
  const RestorePlan plan = planFrom(*json);

  in.seekg(0);
  std::string id;
  std::string data;
  std::string createdAt;
  std::string updatedAt;
  const auto readText = [&in](std::string& into, std::uint64_t length) {
    into.resize(length);
    in.read(into.data(), static_cast<std::streamsize>(length));
  };
  // Stops at the zero byte before the plan. With 182 bytes of rows the plan is at 183, so the loop
  // runs at 0 and ends at 182.
  for (std::uint64_t at = 0; at + 1 < planAt;) {
    RowHead head{};
    if (!in.read(reinterpret_cast<char*>(&head), sizeof head) ||
        (head.flags & ~(kHasCreatedAt | kHasUpdatedAt)) != kRow ||
        head.list >= plan.tableOfList.size()) {
      throw BackupError(kOpenAgain);
    }
    readText(id, head.idSize);
    readText(data, head.dataSize);
    readText(createdAt, head.createdAtSize);
    readText(updatedAt, head.updatedAtSize);
    if (!in) throw BackupError(kOpenAgain);
    at += sizeof head + head.idSize + head.dataSize + head.createdAtSize + head.updatedAtSize;
    const std::size_t table = plan.tableOfList[head.list];
    // The row has already been read in full, so the stream stands at the next head when it is
    // passed over.
    if (table == BackupOutline::REPLACED || table >= plan.tables.size()) continue;
    // The stamps are pointers to strings that the next row overwrites, so the sink must copy what
    // it wants to keep.
    sink(RestoredRow{head.list, plan.tables[table].name, id, data,
                     (head.flags & kHasCreatedAt) != 0 ? &createdAt : nullptr,
                     (head.flags & kHasUpdatedAt) != 0 ? &updatedAt : nullptr});
  }
  return plan;
}

}  // namespace velmora::backup
