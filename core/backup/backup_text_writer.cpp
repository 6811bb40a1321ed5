#include "core/backup/backup_text_writer.hpp"

#include <fstream>
#include <vector>

#include "core/backup/backup_format.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"

namespace velmora::backup {
namespace {

constexpr std::size_t kWritePiece = std::size_t{1} << 20;

// The salon name as the settings singleton holds it; null when it is no text.
Json salonNameOf(std::string_view dataText) {
  const auto data = util::parseJson(dataText, util::kMaxJsonDepth + 1);
  if (!data || !data->is_object()) return nullptr;
  const auto name = data->find("salonName");
  return name != data->end() && name->is_string() ? *name : Json(nullptr);
}

// One record as the document holds it. The stored data text came from our own writer, so it
// goes in as it is.
void appendRecord(std::string& out, const store::RecordTextView& record) {
  out += R"({"id":)";
  util::appendJsonString(out, record.id);
  out += R"(,"data":)";
  out += record.data;
  out += R"(,"createdAt":)";
  util::appendJsonString(out, record.createdAt);
  out += R"(,"updatedAt":)";
  util::appendJsonString(out, record.updatedAt);
  out += '}';
}

}  // namespace

BackupTextWriter::BackupTextWriter(store::RecordStore& store, std::filesystem::path scratch)
    : scratch_(std::move(scratch)) {
  std::ofstream out(scratch_, std::ios::binary | std::ios::trunc);
  if (!out) throw BackupError(cannotSaveSentence());
  Json counts = Json::object();
  Json salonName = nullptr;
  bool salonNameFound = false;
  std::string text = "{";
  const auto flush = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw BackupError(cannotSaveSentence());
    text.clear();
  };
  bool firstTable = true;
  for (const std::string& table : store.tables()) {
    if (!firstTable) text += ',';
    firstTable = false;
    util::appendJsonString(text, table);
    text += ":[";
    flush();
    // Where the table's records start, for a store that hands them over again.
    const std::streamoff start = out.tellp();
    std::size_t count = 0;
    bool tableSalonFound = false;
    Json tableSalon = nullptr;
    store.eachText(
        table,
        [&](const store::RecordTextView& record) {
          if (table == "_meta" && isDeviceLocalMetaId(record.id)) return;
          if (count > 0) text += ',';
          ++count;
          appendRecord(text, record);
          // The first singleton names the salon, as the page reads it.
          if (table == "settings" && !tableSalonFound && record.id == "singleton") {
            tableSalonFound = true;
            tableSalon = salonNameOf(record.data);
          }
          if (text.size() >= kWritePiece) flush();
        },
        [&] {
          text.clear();
          out.seekp(start);
          count = 0;
          tableSalonFound = false;
          tableSalon = nullptr;
        });
    text += ']';
    counts[table] = count;
    if (tableSalonFound && !salonNameFound) {
      salonNameFound = true;
      salonName = std::move(tableSalon);
    }
  }
  text += '}';
  flush();
  const std::streamoff end = out.tellp();
  out.close();
  if (!out) throw BackupError(cannotSaveSentence());
  // A table handed over again may have been shorter the second time.
  std::error_code error;
  std::filesystem::resize_file(scratch_, static_cast<std::uintmax_t>(end), error);
  if (error) throw BackupError(cannotSaveSentence());

  Json head = Json::object();
  head["format"] = BACKUP_FORMAT;
  head["version"] = BACKUP_VERSION;
  head["createdAt"] = util::nowIso();
  head["salonName"] = salonName;
  salonName_ = std::move(salonName);
  head["counts"] = std::move(counts);
  head_ = util::toJson(head);
  head_.pop_back();  // the closing brace; the tables come first
  head_ += R"(,"tables":)";
}

void BackupTextWriter::writeTo(const PlainSink& sink) const {
  sink(head_);
  std::ifstream in(scratch_, std::ios::binary);
  if (!in) throw BackupError(cannotSaveSentence());
  std::vector<char> piece(kWritePiece);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto count = in.gcount();
    if (count > 0) sink(std::string_view(piece.data(), static_cast<std::size_t>(count)));
  }
  if (!in.eof()) throw BackupError(cannotSaveSentence());
  sink("}");
}

}  // namespace velmora::backup
