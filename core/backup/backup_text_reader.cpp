#include "core/backup/backup_text_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/backup/restore_rules.hpp"
#include "core/util/percent.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kNotJson = "The backup's content is not valid JSON.";
// As decryptBackup: the document, tables, list and record around a row's data, and one more.
constexpr std::size_t kMaxDepth = util::kMaxJsonDepth + 5;
constexpr std::size_t kPiece = std::size_t{1} << 20;
// The longest escape looked at in one go: a surrogate pair, "\\uD83D\\uDE00".
constexpr std::size_t kLongestEscape = 12;
// Longer record ids are never accepted, so they need not be kept.
constexpr std::size_t kLongestId = 100;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a number's text is already the shortest one that reads back as its double, as
// util::appendJsonNumber writes it: plain notation, no zero at either end, and at most 15
// significant digits, which a double always keeps apart from every other such text.
bool isShortestDecimal(std::string_view text) {
  constexpr std::size_t kKeptDigits = 15;
  // Below 1e-6 the shortest text has an exponent.
  constexpr std::size_t kMostLeadingZeros = 5;
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t whole = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  const std::size_t wholeDigits = i - whole;
  if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0')) return false;
  if (i == text.size() || text[i] != '.') return false;
  const std::size_t fraction = ++i;
  while (i < text.size() && isDigit(text[i])) ++i;
  if (i != text.size() || i == fraction || text.back() == '0') return false;
  if (text[whole] != '0') return wholeDigits + (text.size() - fraction) <= kKeptDigits;
  std::size_t zeros = 0;
  while (text[fraction + zeros] == '0') ++zeros;
  return zeros <= kMostLeadingZeros && text.size() - fraction - zeros <= kKeptDigits;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code unit of a "\\uXXXX" escape starting at pos, or -1 when there is none.
int escapedUnit(const std::string& text, std::size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    const int digit = util::hexDigitValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Where text can be cut without splitting a UTF-8 sequence: before its last lead byte when
// that may still wait for continuation bytes.
std::size_t utf8Cut(std::string_view text) {
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const char c = text[text.size() - back];
    if (isContinuation(c)) continue;
    return static_cast<unsigned char>(c) < 0x80 ? text.size() - back + 1 : text.size() - back;
  }
  return text.size();
}

// The plain text read from the source on a second thread, a piece ahead of the JSON reader, and
// cut where no UTF-8 sequence is split; the thread also tells which pieces are well-formed
// already. Its pieces are made here once, so that the thread allocates nothing and no memory
// stays with it. What the source throws is thrown in its place, after the pieces before it; the
// thread is stopped and joined when this goes, however the read ends.
class ReadAhead {
 public:
  struct Piece {
    std::string_view text;
    bool wellFormed = false;
    bool last = false;  // the source has ended
  };

  explicit ReadAhead(const PlainSource& source) : source_(source) {
    for (Buffer& buffer : buffers_) buffer.bytes = std::make_unique<char[]>(kCarried + kPiece);
    worker_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() {
    worker_.request_stop();
    worker_.join();
  }

  // The next piece, valid until the next call. Not called again after the last.
  Piece next() {
    std::unique_lock lock(mutex_);
    if (taken_ > released_) {
      ++released_;
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return taken_ < filled_ || failure_; });
    if (taken_ == filled_) std::rethrow_exception(failure_);
    return buffers_[taken_++ % kBuffers].piece;
  }

 private:
  // One the JSON reader reads while the next is filled: decrypting a piece takes a small part
  // of the time reading it does.
  static constexpr std::size_t kBuffers = 2;
  // The end of a UTF-8 sequence left over from the piece before: its lead and three more.
  static constexpr std::size_t kCarried = 4;

  struct Buffer {
    std::unique_ptr<char[]> bytes;
    Piece piece;
  };

  void run(const std::stop_token& stop) {
    try {
      std::array<char, kCarried> carried{};
      std::size_t carriedSize = 0;
      for (bool last = false; !last;) {
        Buffer* buffer = nullptr;
        {
          std::unique_lock lock(mutex_);
          if (!changed_.wait(lock, stop, [this] { return filled_ - released_ < kBuffers; })) return;
          buffer = &buffers_[filled_ % kBuffers];
        }
        char* bytes = buffer->bytes.get();
        std::memcpy(bytes, carried.data(), carriedSize);
        const std::size_t got = source_(bytes + carriedSize, kPiece);
        last = got == 0;
        const std::string_view read(bytes, carriedSize + got);
        const std::size_t cut = last ? read.size() : utf8Cut(read);
        carriedSize = read.size() - cut;
        std::memcpy(carried.data(), bytes + cut, carriedSize);
        buffer->piece = {read.substr(0, cut), util::isWellFormedUtf8(read.substr(0, cut)), last};
        {
          const std::lock_guard lock(mutex_);
          ++filled_;
        }
        changed_.notify_all();
      }
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
      }
      changed_.notify_all();
    }
  }

  const PlainSource& source_;  // only the worker calls it
  std::array<Buffer, kBuffers> buffers_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::size_t filled_ = 0;    // pieces the worker filled
  std::size_t taken_ = 0;     // pieces the reader took
  std::size_t released_ = 0;  // pieces the reader is done with
  std::exception_ptr failure_;
  std::jthread worker_;
};

// The plain text made ready for the JSON reader piece by piece: the repairs util::parseJson
// applies to a whole text (malformed UTF-8 and lone surrogate escapes become U+FFFD).
class RepairedText {
 public:
  explicit RepairedText(ReadAhead& source) : source_(source) {}

  // The next piece, valid until the next call; false at the end.
  bool next(std::string_view& piece) {
    text_.erase(0, handedOut_);
    handedOut_ = 0;
    while (handedOut_ == 0) {
      if (atEnd_ && text_.empty()) return false;
      if (!atEnd_) {
        const ReadAhead::Piece read = source_.next();
        if (read.wellFormed) {
          text_ += read.text;
        } else {
          text_ += util::wellFormedUtf8(read.text);
        }
        atEnd_ = read.last;
      }
      handedOut_ = repairEscapes();
      if (atEnd_ && handedOut_ == 0 && text_.empty()) return false;
    }
    piece = std::string_view(text_).substr(0, handedOut_);
    return true;
  }

 private:
  // Rewrites each lone surrogate escape of text_ as "\\ufffd" (same length, in place), and
  // answers how much of it is ready: all but an escape that may go on in the next piece. Only
  // backslashes are looked at: outside a string one is no JSON anyway.
  std::size_t repairEscapes() {
    const std::size_t size = text_.size();
    std::size_t i = 0;
    while (i < size) {
      const void* found = std::memchr(text_.data() + i, '\\', size - i);
      if (found == nullptr) return size;
      i = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
      if (!atEnd_ && size - i < kLongestEscape) return i;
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
    return size;
  }

  ReadAhead& source_;
  std::string text_;  // well-formed: the piece handed out, then what waits for the next one
  std::size_t handedOut_ = 0;
  bool atEnd_ = false;
};

// The repaired text as the JSON reader's input, one character at a time out of the current
// piece: one test a character, where an iterator pair takes two.
class TextInput {
 public:
  using char_type = char;
  using int_type = std::char_traits<char>::int_type;

  explicit TextInput(RepairedText& text) : text_(&text) {}

  int_type get_character() {
    if (at_ == end_ && !load()) return std::char_traits<char>::eof();
    return std::char_traits<char>::to_int_type(*at_++);
  }

 private:
  bool load() {
    std::string_view piece;
    if (!text_->next(piece)) return false;
    at_ = piece.data();
    end_ = at_ + piece.size();
    return true;
  }

  RepairedText* text_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
};

// The compact text util::toJson writes for a value, made from the reader's events without
// building the value: a member named twice keeps its first place and its last value, and array
// index keys come first, as on a parsed value. Past `budget` bytes it stops and forgets.
class CanonicalText {
 public:
  void begin(bool write, std::size_t budget) {
    writing_ = write;
    complete_ = false;
    budget_ = budget;
    depth_ = 0;
    out_.clear();
  }
  void stop() {
    writing_ = false;
    complete_ = false;
  }
  [[nodiscard]] bool complete() const { return complete_; }
  [[nodiscard]] std::string_view text() const { return out_; }

  void open(bool isObject) {
    if (!writing_) return;
    beforeValue();
    if (depth_ == open_.size()) open_.emplace_back();
    Open& opened = open_[depth_++];
    opened.isObject = isObject;
    opened.first = true;
    opened.reorder = false;
    opened.seen = 0;
    opened.at = out_.size();
    opened.members.clear();
    opened.keys.clear();
    out_ += isObject ? '{' : '[';
    checkBudget();
  }

  void key(const std::string& name) {
    if (!writing_) return;
    Open& object = open_[depth_ - 1];
    if (!object.first) out_ += ',';
    object.first = false;
    const std::size_t keyAt = out_.size();
    util::appendJsonString(out_, name);
    if (!object.reorder) object.reorder = util::arrayIndexOf(name) || isRepeated(object, keyAt);
    out_ += ':';
    object.members.push_back({keyAt, out_.size()});
    checkBudget();
  }

  void close() {
    if (!writing_) return;
    Open& closed = open_[--depth_];
    if (!closed.isObject) {
      out_ += ']';
    } else if (closed.reorder) {
      rewrite(closed);
    } else {
      out_ += '}';
    }
    complete_ = depth_ == 0;
    if (complete_) writing_ = false;
    checkBudget();
  }

  void null() { literal("null"); }
  void boolean(bool value) { literal(value ? "true" : "false"); }
  void number(double value) {
    if (!writing_) return;
    beforeValue();
    util::appendJsonNumber(out_, value);
    checkBudget();
  }
  // A number the reader found with a fraction or an exponent, and its text.
  void decimal(double value, std::string_view text) {
    if (!writing_) return;
    if (!isShortestDecimal(text)) {
      number(value);
      return;
    }
    beforeValue();
    out_ += text;
    checkBudget();
  }
  // A whole number below 2^53 is its own shortest text; larger ones round as a double does.
  template <class Integer>
  void integer(Integer value) {
    if (!writing_) return;
    constexpr Integer kExact = Integer{1} << 53;
    bool exact = value < kExact;
    if constexpr (std::is_signed_v<Integer>) exact = exact && value > -kExact;
    if (!exact) {
      number(static_cast<double>(value));
      return;
    }
    beforeValue();
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out_.append(digits, written.ptr);
    checkBudget();
  }
  void string(const std::string& value) {
    if (!writing_) return;
    beforeValue();
    util::appendJsonString(out_, value);
    checkBudget();
  }

 private:
  struct Member {
    std::size_t keyAt;    // the key's opening quote
    std::size_t valueAt;  // just after the colon
  };
  struct Open {
    bool isObject = false;
    bool first = true;
    bool reorder = false;    // a key repeats or is an array index: rewrite() puts it right
    std::uint64_t seen = 0;  // a bit for each key written, by its length and ends
    std::size_t at = 0;
    std::vector<Member> members;
    std::unordered_set<std::string> keys;  // the written keys, once an object grows past a few
  };
  static constexpr std::size_t kScanLimit = 16;

  void literal(std::string_view text) {
    if (!writing_) return;
    beforeValue();
    out_ += text;
    checkBudget();
  }

  void beforeValue() {
    if (depth_ == 0) return;
    Open& list = open_[depth_ - 1];
    if (list.isObject) return;  // key() wrote the comma
    if (!list.first) out_ += ',';
    list.first = false;
  }

  [[nodiscard]] std::string_view keyOf(const Member& member) const {
    return std::string_view(out_).substr(member.keyAt, member.valueAt - 1 - member.keyAt);
  }

  // Whether the key just written at keyAt was written before in this object. Most keys are
  // told new by their bit alone.
  bool isRepeated(Open& object, std::size_t keyAt) {
    const std::string_view key = std::string_view(out_).substr(keyAt);
    const auto byte = [&key](std::size_t at) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(key[at]));
    };
    // The key is written with its quotes: only "" is shorter than three bytes.
    const std::uint64_t ends = key.size() < 3
                                   ? 0
                                   : key.size() | byte(1) << 8 | byte(2) << 16 |
                                         byte(key.size() - 2) << 24 | byte(key.size() - 3) << 32;
    const std::uint64_t bit = std::uint64_t{1} << ((ends * 0x9E3779B97F4A7C15) >> 58);
    const bool maybe = (object.seen & bit) != 0;
    object.seen |= bit;
    if (!maybe && object.keys.empty()) return false;
    if (object.members.size() < kScanLimit) {
      return std::any_of(object.members.begin(), object.members.end(),
                         [&](const Member& member) { return keyOf(member) == key; });
    }
    if (object.keys.empty()) {
      for (const Member& member : object.members) object.keys.emplace(keyOf(member));
    }
    return !object.keys.emplace(key).second;
  }

  // The object written again as toJson writes its parsed value.
  void rewrite(const Open& object) {
    const std::string written = out_.substr(object.at);
    const auto local = [&](std::size_t at) { return at - object.at; };
    struct Entry {
      std::string_view key;
      std::string_view value;
      std::optional<std::uint32_t> index;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> placeOf;
    for (std::size_t i = 0; i < object.members.size(); ++i) {
      const Member& member = object.members[i];
      const std::size_t end =
          i + 1 < object.members.size() ? object.members[i + 1].keyAt - 1 : out_.size();
      const std::string_view key =
          std::string_view(written).substr(local(member.keyAt), member.valueAt - 1 - member.keyAt);
      const std::string_view value =
          std::string_view(written).substr(local(member.valueAt), end - member.valueAt);
      const auto [place, added] = placeOf.try_emplace(key, entries.size());
      if (added) {
        entries.push_back({key, value, util::arrayIndexOf(key.substr(1, key.size() - 2))});
      } else {
        entries[place->second].value = value;
      }
    }
    std::stable_partition(entries.begin(), entries.end(),
                          [](const Entry& entry) { return entry.index.has_value(); });
    const auto indexed = std::find_if(entries.begin(), entries.end(),
                                      [](const Entry& entry) { return !entry.index; });
    std::sort(entries.begin(), indexed,
              [](const Entry& a, const Entry& b) { return *a.index < *b.index; });
    out_.resize(object.at);
    out_ += '{';
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) out_ += ',';
      out_ += entries[i].key;
      out_ += ':';
      out_ += entries[i].value;
    }
    out_ += '}';
  }

  void checkBudget() {
    if (out_.size() <= budget_) return;
    writing_ = false;
    complete_ = false;
    out_.clear();
    out_.shrink_to_fit();
    for (Open& opened : open_) {
      opened.members = {};
      opened.keys = {};
    }
  }

  bool writing_ = false;
  bool complete_ = false;
  std::size_t budget_ = 0;
  std::size_t depth_ = 0;
  std::vector<Open> open_;  // kept between records, so that their room is used again
  std::string out_;
};

// What the containers being read are, from the outside in.
enum class Frame : std::uint8_t {
  top,
  counts,
  tablesObject,
  tablesList,
  tableList,
  record,
  data,
  ignored
};

// Where the value about to be read goes.
enum class Slot : std::uint8_t {
  top,
  format,
  version,
  createdAt,
  salonName,
  counts,
  tables,
  ignored,
  count,
  table,
  tablesListItem,
  record,
  recordId,
  recordData,
  recordCreatedAt,
  recordUpdatedAt,
  data
};

Slot topSlotOf(std::string_view member) {
  if (member == "format") return Slot::format;
  if (member == "version") return Slot::version;
  if (member == "createdAt") return Slot::createdAt;
  if (member == "salonName") return Slot::salonName;
  if (member == "counts") return Slot::counts;
  if (member == "tables") return Slot::tables;
  return Slot::ignored;
}

Slot recordSlotOf(std::string_view member) {
  if (member == "id") return Slot::recordId;
  if (member == "data") return Slot::recordData;
  if (member == "createdAt") return Slot::recordCreatedAt;
  if (member == "updatedAt") return Slot::recordUpdatedAt;
  return Slot::ignored;
}

// A text a record may have. It is copied in, not moved, so that neither its room nor the JSON
// reader's is made again for each record.
struct MaybeText {
  std::string text;
  bool present = false;

  void assign(const std::string& value) {
    text.assign(value);
    present = true;
  }
  void reset() { present = false; }
  [[nodiscard]] const std::string* get() const { return present ? &text : nullptr; }
};

// One record of a table's list, as far as it has been read.
struct RecordFacts {
  enum class Data : std::uint8_t { none, object, list, other };

  bool idIsText = false;
  bool idKept = false;  // short enough to be kept in `id`
  std::string id;
  Data data = Data::none;
  bool ownerRole = false;  // data.role is "owner"
  MaybeText createdAt;
  MaybeText updatedAt;

  void reset() {
    idIsText = idKept = ownerRole = false;
    id.clear();
    data = Data::none;
    createdAt.reset();
    updatedAt.reset();
  }
};

// Follows the JSON reader's events (nlohmann's SAX interface) through the document: keeps the
// head's facts, outlines each table, and writes each record's data out as the store keeps it.
class OutlineReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit OutlineReader(const RowSink& sink) : sink_(sink) {}

  bool null() {
    const Slot slot = slotOfValue();
    if (slot == Slot::data) return dataScalar(false, [this] { data_.null(); });
    return scalar(slot, Json(nullptr));
  }
  bool boolean(bool value) {
    const Slot slot = slotOfValue();
    if (slot == Slot::data) return dataScalar(false, [&] { data_.boolean(value); });
    return scalar(slot, Json(value));
  }
  bool number_integer(number_integer_t value) {
    const Slot slot = slotOfValue();
    if (slot == Slot::data) return dataScalar(false, [&] { data_.integer(value); });
    return scalar(slot, Json(value));
  }
  bool number_unsigned(number_unsigned_t value) {
    const Slot slot = slotOfValue();
    if (slot == Slot::data) return dataScalar(false, [&] { data_.integer(value); });
    return scalar(slot, Json(value));
  }
  bool number_float(number_float_t value, const string_t& text) {
    const Slot slot = slotOfValue();
    if (slot == Slot::data) return dataScalar(false, [&] { data_.decimal(value, text); });
    return scalar(slot, Json(value));
  }
  bool string(string_t& value) {
    const Slot slot = slotOfValue();
    switch (slot) {
      case Slot::data:
        return dataScalar(roleKey_ && std::string_view(value) == "owner",
                          [&] { data_.string(value); });
      case Slot::recordId:
        record_.idIsText = true;
        record_.idKept = value.size() <= kLongestId;
        if (record_.idKept) {
          record_.id.assign(value);
        } else {
          record_.id.clear();
        }
        return true;
      case Slot::recordCreatedAt:
        record_.createdAt.assign(value);
        return true;
      case Slot::recordUpdatedAt:
        record_.updatedAt.assign(value);
        return true;
      default:
        return scalar(slot, Json(std::move(value)));
    }
  }
  bool binary(binary_t& /*value*/) { return false; }  // never in JSON text

  bool start_object(std::size_t /*size*/) { return open(true); }
  bool start_array(std::size_t /*size*/) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    switch (frames_.back()) {
      case Frame::top:
        keySlot_ = topSlotOf(name);
        break;
      case Frame::record:
        keySlot_ = recordSlotOf(name);
        break;
      case Frame::counts:
      case Frame::tablesObject:
        key_ = std::move(name);
        break;
      case Frame::data:
        roleKey_ = frames_.size() == dataRoot_ && record_.data == RecordFacts::Data::object &&
                   std::string_view(name) == "role";
        data_.key(name);
        break;
      default:
        break;
    }
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    return false;
  }

  BackupOutline take() { return std::move(outline_); }

 private:
  using Tables = BackupOutline::Tables;

  [[nodiscard]] Slot slotOfValue() const {
    if (frames_.empty()) return Slot::top;
    switch (frames_.back()) {
      case Frame::top:
      case Frame::record:
        return keySlot_;
      case Frame::counts:
        return Slot::count;
      case Frame::tablesObject:
        return Slot::table;
      case Frame::tablesList:
        return Slot::tablesListItem;
      case Frame::tableList:
        return Slot::record;
      case Frame::data:
        return Slot::data;
      case Frame::ignored:
        break;
    }
    return Slot::ignored;
  }

  TableOutline& currentTable() { return outline_.tableList[currentTable_]; }

  // A value inside a record's data; `ownerText` when it is the text "owner".
  template <class Write>
  bool dataScalar(bool ownerText, const Write& write) {
    if (roleKey_) {
      record_.ownerRole = ownerText;
      roleKey_ = false;
    }
    write();
    return true;
  }

  bool scalar(Slot slot, Json value) {
    switch (slot) {
      case Slot::top:
        outline_.isObject = false;
        break;
      case Slot::format:
        outline_.formatMatches =
            value.is_string() && value.get_ref<const std::string&>() == BACKUP_FORMAT;
        break;
      case Slot::version:
        outline_.newerVersion = isNewerVersion(value);
        break;
      case Slot::createdAt:
      case Slot::salonName:
        (slot == Slot::createdAt ? outline_.createdAt : outline_.salonName) =
            value.is_string() ? summaryText(value.get_ref<const std::string&>()) : Json(nullptr);
        break;
      case Slot::counts:
        outline_.countsIsObject = false;
        outline_.counts.clear();
        break;
      case Slot::tables:
        replaceTables(Tables::other);
        break;
      case Slot::count:
        outline_.counts.insert_or_assign(std::move(key_), countOutlineOf(value));
        break;
      case Slot::table:
        addTable(false);
        break;
      case Slot::tablesListItem:
        outline_.tablesListHoldsItems = true;
        break;
      case Slot::record:
        ++currentTable().size;
        currentTable().recordsWellFormed = false;
        break;
      case Slot::recordId:
        record_.idIsText = record_.idKept = false;
        break;
      case Slot::recordData:
        record_.data = RecordFacts::Data::other;
        data_.stop();
        break;
      case Slot::recordCreatedAt:
        record_.createdAt.reset();
        break;
      case Slot::recordUpdatedAt:
        record_.updatedAt.reset();
        break;
      case Slot::data:
      case Slot::ignored:
        break;
    }
    return true;
  }

  bool open(bool isObject) {
    if (frames_.size() >= kMaxDepth) return false;
    frames_.push_back(frameOf(slotOfValue(), isObject));
    return true;
  }

  Frame frameOf(Slot slot, bool isObject) {
    switch (slot) {
      case Slot::top:
        outline_.isObject = isObject;
        return isObject ? Frame::top : Frame::ignored;
      case Slot::counts:
        outline_.countsIsObject = isObject;
        outline_.counts.clear();
        return isObject ? Frame::counts : Frame::ignored;
      case Slot::tables:
        replaceTables(isObject ? Tables::object : Tables::list);
        return isObject ? Frame::tablesObject : Frame::tablesList;
      case Slot::table:
        addTable(!isObject);
        return isObject ? Frame::ignored : Frame::tableList;
      case Slot::record:
        ++currentTable().size;
        if (!isObject) {
          currentTable().recordsWellFormed = false;
          return Frame::ignored;
        }
        record_.reset();
        return Frame::record;
      case Slot::recordData: {
        record_.data = isObject ? RecordFacts::Data::object : RecordFacts::Data::list;
        record_.ownerRole = false;
        roleKey_ = false;
        // Only an object in a known table can be restored; nothing else needs its text.
        data_.begin(isObject && rules_.known(), 3 * rules_.rowLimit());
        data_.open(isObject);
        dataRoot_ = frames_.size() + 1;
        return Frame::data;
      }
      case Slot::data:
        if (roleKey_) {
          record_.ownerRole = false;
          roleKey_ = false;
        }
        data_.open(isObject);
        return Frame::data;
      default:
        // Anything else in a container's place is no value the checks take.
        scalar(slot, Json());
        return Frame::ignored;
    }
  }

  bool close() {
    const Frame closed = frames_.back();
    frames_.pop_back();
    if (closed == Frame::data) {
      data_.close();
    } else if (closed == Frame::record) {
      finishRecord();
    }
    return true;
  }

  // A later `tables` member replaces every list read so far.
  void replaceTables(Tables kind) {
    std::fill(outline_.tableOfList.begin(), outline_.tableOfList.end(), BackupOutline::REPLACED);
    outline_.tableList.clear();
    tableByName_.clear();
    outline_.tables = kind;
    outline_.tablesListHoldsItems = false;
  }

  // A member of the tables object, named key_. A table named again keeps its place and takes
  // the new list; a name that is no table name fails the checks where it first stands, so its
  // repetitions need not be found.
  void addTable(bool isList) {
    TableOutline table;
    table.validName = isTableName(key_);
    if (table.validName) table.name = key_;
    table.isList = isList;
    const std::size_t list = outline_.tableOfList.size();
    std::size_t place = outline_.tableList.size();
    if (table.validName) {
      const auto [known, added] = tableByName_.try_emplace(key_, Named{place, list});
      if (!added) {
        place = known->second.place;
        outline_.tableOfList[known->second.list] = BackupOutline::REPLACED;
        known->second.list = list;
      }
    }
    if (place == outline_.tableList.size()) {
      outline_.tableList.push_back(std::move(table));
    } else {
      outline_.tableList[place] = std::move(table);
    }
    outline_.tableOfList.push_back(place);
    currentTable_ = place;
    rules_ = TableRules(currentTable().name);
  }

  void finishRecord() {
    using Data = RecordFacts::Data;
    TableOutline& table = currentTable();
    if (!record_.idIsText || (record_.data != Data::object && record_.data != Data::list)) {
      table.recordsWellFormed = false;
      return;
    }
    if (table.name == "users" && record_.data == Data::object && record_.ownerRole) {
      table.hasOwner = true;
    }
    if (table.name == "_meta" && record_.idKept && isDeviceLocalMetaId(record_.id)) return;
    const bool restores = record_.data == Data::object && record_.idKept &&
                          rules_.restoresRowId(record_.id) && data_.complete() &&
                          rules_.isWithinRowLimit(data_.text());
    if (!restores) {
      ++table.skipped;
      return;
    }
    if (sink_) {
      sink_(RestoredRow{outline_.tableOfList.size() - 1, table.name, record_.id, data_.text(),
                        record_.createdAt.get(), record_.updatedAt.get()});
    }
  }

  struct Named {
    std::size_t place;  // in tableList
    std::size_t list;   // the latest list of that name, in tableOfList
  };

  const RowSink& sink_;
  BackupOutline outline_;
  std::vector<Frame> frames_;
  Slot keySlot_ = Slot::ignored;
  std::string key_;
  std::unordered_map<std::string, Named> tableByName_;
  std::size_t currentTable_ = 0;
  TableRules rules_;  // of the current table
  RecordFacts record_;
  CanonicalText data_;
  std::size_t dataRoot_ = 0;  // frames_.size() while the innermost container is a row's data
  bool roleKey_ = false;      // the value about to be read is that data's `role`
};

}  // namespace

BackupOutline readBackupText(const PlainSource& source, const RowSink& sink) {
  ReadAhead ahead(source);
  RepairedText text(ahead);
  OutlineReader reader(sink);
  // As Json::sax_parse, over an input of our own.
  nlohmann::detail::parser<Json, TextInput> parser{TextInput(text)};
  if (!parser.sax_parse(&reader)) {
    throw std::runtime_error(kNotJson);
  }
  return reader.take();
}

BackupOutline readBackupText(const std::filesystem::path& file, const RowSink& sink) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(kNotJson);
  return readBackupText(
      [&in](char* out, std::size_t capacity) {
        in.read(out, static_cast<std::streamsize>(capacity));
        return static_cast<std::size_t>(in.gcount());
      },
      sink);
}

}  // namespace velmora::backup
