#include "core/backup/backup_text_reader.hpp"

#include <fstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kNotJson = "The backup's content is not valid JSON.";
// As decryptBackup: the document, tables, list and record around a row's data, and one more.
constexpr int kMaxDepth = util::kMaxJsonDepth + 5;
constexpr std::size_t kPiece = std::size_t{1} << 20;
// The longest escape looked at in one go: a surrogate pair, "\\uD83D\\uDE00".
constexpr std::size_t kLongestEscape = 12;

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\\uXXXX" escape starting at pos, or -1 when there is none.
int escapedUnit(const std::string& text, std::size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The file's text made ready for the JSON reader piece by piece: the same repairs and nesting
// limit that util::parseJson applies to a whole text.
class PreparedText final : public std::streambuf {
 public:
  explicit PreparedText(const std::filesystem::path& file) : in_(file, std::ios::binary) {
    if (!in_) throw std::runtime_error(kNotJson);
  }

 protected:
  int_type underflow() override {
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!fill()) return traits_type::eof();
    setg(ready_.data(), ready_.data(), ready_.data() + ready_.size());
    return traits_type::to_int_type(ready_.front());
  }

 private:
  bool fill() {
    ready_.clear();
    while (ready_.empty()) {
      if (atEnd_ && raw_.empty() && text_.empty()) return false;
      if (!atEnd_) {
        const std::size_t had = raw_.size();
        raw_.resize(had + kPiece);
        in_.read(raw_.data() + had, static_cast<std::streamsize>(kPiece));
        raw_.resize(had + static_cast<std::size_t>(in_.gcount()));
        if (!in_) atEnd_ = true;
      }
      text_ += util::wellFormedUtf8(std::string_view(raw_).substr(0, utf8Cut()));
      raw_.erase(0, utf8Cut());
      prepare();
    }
    return true;
  }

  // Where raw_ can be cut without splitting a UTF-8 sequence: before its last lead byte when
  // that may still wait for continuation bytes.
  [[nodiscard]] std::size_t utf8Cut() const {
    if (atEnd_) return raw_.size();
    for (std::size_t back = 1; back <= 4 && back <= raw_.size(); ++back) {
      const char c = raw_[raw_.size() - back];
      if (isContinuation(c)) continue;
      return static_cast<unsigned char>(c) < 0x80 ? raw_.size() - back + 1 : raw_.size() - back;
    }
    return raw_.size();
  }

  // Moves what is ready from text_ to ready_, keeping back the last few bytes of an escape that
  // may go on in the next piece.
  void prepare() {
    std::size_t i = 0;
    while (i < text_.size() && (atEnd_ || text_.size() - i >= kLongestEscape)) {
      const char c = text_[i];
      if (!inString_) {
        if (c == '"') {
          inString_ = true;
        } else if (c == '[' || c == '{') {
          if (++depth_ > kMaxDepth) throw std::runtime_error(kNotJson);
        } else if (c == ']' || c == '}') {
          --depth_;
        }
        ++i;
      } else if (c == '"') {
        inString_ = false;
        ++i;
      } else if (c != '\\') {
        ++i;
      } else {
        const int unit = escapedUnit(text_, i);
        if (unit < 0) {
          i += 2;  // any other escape, "\\\\" included, is two characters
        } else if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text_, i + 6))) {
          i += 12;
        } else {
          if (isHighSurrogate(unit) || isLowSurrogate(unit)) text_.replace(i + 2, 4, "fffd");
          i += 6;
        }
      }
    }
    i = std::min(i, text_.size());
    ready_.assign(text_, 0, i);
    text_.erase(0, i);
  }

  std::ifstream in_;
  std::string raw_;    // read, not yet made well-formed UTF-8
  std::string text_;   // well-formed, not yet looked through
  std::string ready_;  // handed to the reader
  bool atEnd_ = false;
  bool inString_ = false;
  int depth_ = 0;
};

// Follows the reader's events: keeps the document's head, hands each record of a table's list
// to the sink and drops it there.
class OutlineBuilder {
 public:
  explicit OutlineBuilder(const RecordSink& sink) : sink_(sink) {}

  bool onEvent(int depth, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    if (depth == 0) {
      if (event == Event::object_start) topIsObject_ = true;
      return true;
    }
    // Not a document: its content is never built.
    if (!topIsObject_) return depth > 1;
    if (depth == 1) {
      if (event == Event::key) {
        member_ = parsed.get<std::string>();
        // Members the program does not read are not kept, so they cost no memory.
        return isKnownMember(member_);
      }
      if (member_ == "tables") {
        if (event == Event::array_start) outline_.tablesIsList = true;
        if (event == Event::object_start || event == Event::array_start) inTables_ = true;
        if (event == Event::object_end || event == Event::array_end) inTables_ = false;
      }
      return true;
    }
    if (!inTables_) return true;
    if (outline_.tablesIsList) {
      if (depth == 2 && isValueEnd(event)) outline_.tablesListHoldsItems = true;
      return depth > 2 || !isValueEnd(event);
    }
    if (depth == 2) return onTableEvent(event, parsed);
    if (depth == 3 && inList_ && isValueEnd(event)) {
      TableOutline& table = outline_.tables.back();
      ++table.size;
      if (!isWellFormedRecord(parsed)) {
        table.recordsWellFormed = false;
      } else {
        if (isOwnerRecord(table.name, parsed)) outline_.hasOwner = true;
        if (sink_) sink_(table.name, parsed);
      }
      return false;
    }
    return true;
  }

  BackupOutline take(Json head) {
    outline_.head = std::move(head);
    return std::move(outline_);
  }

 private:
  static bool isKnownMember(std::string_view member) {
    return member == "format" || member == "version" || member == "createdAt" ||
           member == "salonName" || member == "counts" || member == "tables";
  }

  static bool isValueEnd(Json::parse_event_t event) {
    using Event = Json::parse_event_t;
    return event == Event::value || event == Event::object_end || event == Event::array_end;
  }

  // A table's name and its value, which the head keeps only as an empty list.
  bool onTableEvent(Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    if (event == Event::key) {
      outline_.tables.push_back(TableOutline{parsed.get<std::string>()});
      return true;
    }
    if (event == Event::array_start) {
      outline_.tables.back().isList = true;
      inList_ = true;
      return true;
    }
    if (event == Event::array_end) {
      inList_ = false;
      return true;
    }
    // Any other value in place of a list fails the checks; it is never built.
    return false;
  }

  const RecordSink& sink_;
  BackupOutline outline_;
  std::string member_;
  bool topIsObject_ = false;
  bool inTables_ = false;
  bool inList_ = false;
};

}  // namespace

BackupOutline readBackupText(const std::filesystem::path& file, const RecordSink& sink) {
  PreparedText text(file);
  std::istream in(&text);
  OutlineBuilder builder(sink);
  Json head;
  try {
    head = Json::parse(in, [&builder](int depth, Json::parse_event_t event, Json& parsed) {
      return builder.onEvent(depth, event, parsed);
    });
  } catch (const Json::exception&) {
    throw std::runtime_error(kNotJson);
  }
  return builder.take(std::move(head));
}

}  // namespace velmora::backup
