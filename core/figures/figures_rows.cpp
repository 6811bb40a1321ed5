#include "core/figures/figures_rows.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <span>

#include <double-conversion/double-conversion.h>

#include "core/util/json.hpp"
#include "core/util/percent.hpp"
#include "core/util/utf16.hpp"

namespace velmora::figures {
namespace {

// One member of the data object, as far as the decoders tell values apart.
// Read in place: a text is a piece of the data text, or of `held` when it had to be decoded.
struct Member {
  enum class Kind : std::uint8_t { absent, text, number, other };
  Kind kind = Kind::absent;
  std::string_view text;  // Kind::text
  double number = 0;      // Kind::number, always finite
  std::string held;

  void reset() {
    kind = Kind::absent;
    text = {};
    number = 0;
  }
};

enum class Outcome : std::uint8_t { row, noRow, malformed };

double parsedNumber(std::string_view digits) {
  static const double_conversion::StringToDoubleConverter kConverter(
      double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0,
      std::numeric_limits<double>::quiet_NaN(), nullptr, nullptr);
  int used = 0;
  return kConverter.StringToDouble(digits.data(), static_cast<int>(digits.size()), &used);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A JSON number's text as the nearest double. Up to 15 digits without an exponent (every amount
// the page writes), the digits and the power of ten are both exact as doubles and one division
// rounds them correctly (Clinger's fast path); anything longer goes to the full conversion.
double numberOf(std::string_view digits) {
  constexpr int kFastDigits = 15;
  constexpr std::array<double, kFastDigits + 1> kPowersOfTen = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int count = 0;
  int fraction = 0;
  bool inFraction = false;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c == '.') {
      inFraction = true;
      continue;
    }
    if (!isDigit(c) || ++count > kFastDigits) return parsedNumber(digits);
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    if (inFraction) ++fraction;
  }
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  return negative ? -value : value;
}

// Walks a JSON text the store wrote, reading the members asked for and stepping over the rest
// without building them. The text is the store's own compact JSON, so a nested value is
// stepped over by its brackets and strings alone. Anything it does not expect is malformed: the
// caller then reads the text with the full parser.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  void skipSpace() {
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }
  [[nodiscard]] bool atEnd() const { return at_ == end_; }
  [[nodiscard]] char peek() const { return at_ < end_ ? *at_ : '\0'; }
  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  // A string at the current place. `view` is its text: a piece of the JSON text itself when the
  // string has no escapes, else `buffer` holding it decoded.
  bool readString(std::string_view& view, std::string& buffer) {
    if (!take('"')) return false;
    const char* const start = at_;
    while (at_ < end_ && *at_ != '"' && *at_ != '\\') ++at_;
    if (at_ == end_) return false;
    if (*at_ == '"') {
      view = std::string_view(start, static_cast<std::size_t>(at_ - start));
      ++at_;
      return true;
    }
    buffer.assign(start, at_);
    while (at_ < end_) {
      const char c = *at_++;
      if (c == '"') {
        view = buffer;
        return true;
      }
      if (c != '\\') {
        buffer += c;
        continue;
      }
      if (!readEscape(buffer)) return false;
    }
    return false;
  }

  // A number at the current place, as JSON writes it.
  bool readNumber(double& value) {
    const char* const start = at_;
    if (!skipNumber()) return false;
    value = numberOf(std::string_view(start, static_cast<std::size_t>(at_ - start)));
    return true;
  }

  bool skipValue() {
    switch (peek()) {
      case '"':
        return skipString();
      case '{':
      case '[':
        return skipContainer();
      case 't':
        return skipWord("true");
      case 'f':
        return skipWord("false");
      case 'n':
        return skipWord("null");
      default:
        return skipNumber();
    }
  }

 private:
  bool skipString() {
    ++at_;
    while (at_ < end_) {
      const char c = *at_++;
      if (c == '"') return true;
      if (c == '\\') {
        if (at_ == end_) return false;
        ++at_;
      }
    }
    return false;
  }

  bool skipDigits() {
    if (at_ == end_ || !isDigit(*at_)) return false;
    while (at_ < end_ && isDigit(*at_)) ++at_;
    return true;
  }

  bool skipNumber() {
    take('-');
    if (!take('0') && !skipDigits()) return false;
    if (take('.') && !skipDigits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!skipDigits()) return false;
    }
    return true;
  }

  bool skipWord(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  bool skipContainer() {
    int depth = 0;
    while (at_ < end_) {
      const char c = *at_;
      if (c == '"') {
        if (!skipString()) return false;
        continue;
      }
      ++at_;
      if (c == '{' || c == '[') {
        if (++depth > util::kMaxJsonDepth) return false;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return true;
      }
    }
    return false;
  }

  bool readEscape(std::string& out) {
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    int unit = 0;
    if (!readHex(unit)) return false;
    constexpr char32_t kReplacement = 0xFFFD;  // as util::parseJson reads a lone surrogate
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const char* const back = at_;
      int low = 0;
      if (take('\\') && take('u') && readHex(low) && low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(low) - 0xDC00));
        return true;
      }
      at_ = back;
      appendUtf8(out, kReplacement);
      return true;
    }
    appendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : static_cast<char32_t>(unit));
    return true;
  }

  bool readHex(int& unit) {
    if (end_ - at_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = util::hexDigitValue(*at_++);
      if (digit < 0) return false;
      unit = unit * 16 + digit;
    }
    return true;
  }

  const char* at_;
  const char* end_;
};

// The value at the scanner's place, stepped over; false when it is malformed.
bool readMember(Scanner& scanner, Member& member) {
  member.reset();
  const char c = scanner.peek();
  if (c == '"') {
    if (!scanner.readString(member.text, member.held)) return false;
    member.kind = Member::Kind::text;
    return true;
  }
  if (c == '-' || isDigit(c)) {
    double value = 0;
    if (!scanner.readNumber(value)) return false;
    // JSON.parse reads a number too large as Infinity, which no decoder takes.
    member.kind = std::isfinite(value) ? Member::Kind::number : Member::Kind::other;
    member.number = member.kind == Member::Kind::number ? value : 0;
    return true;
  }
  member.kind = Member::Kind::other;
  return scanner.skipValue();
}

// The members of `names` in `out` (each absent when the data has none), the data read as the
// text the store wrote. A member named twice takes its last value, as JSON.parse reads it.
Outcome scanMembers(std::string_view data, std::span<const std::string_view> names,
                    std::span<Member> out) {
  Scanner scanner(data);
  scanner.skipSpace();
  if (scanner.peek() != '{') return Outcome::malformed;
  scanner.take('{');
  scanner.skipSpace();
  bool idIsText = true;
  std::string keyBuffer;
  if (!scanner.take('}')) {
    for (;;) {
      std::string_view key;
      if (!scanner.readString(key, keyBuffer)) return Outcome::malformed;
      scanner.skipSpace();
      if (!scanner.take(':')) return Outcome::malformed;
      scanner.skipSpace();
      std::size_t found = names.size();
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
          found = i;
          break;
        }
      }
      if (found < names.size()) {
        if (!readMember(scanner, out[found])) return Outcome::malformed;
      } else if (key == "id") {
        idIsText = scanner.peek() == '"';
        if (!scanner.skipValue()) return Outcome::malformed;
      } else if (!scanner.skipValue()) {
        return Outcome::malformed;
      }
      scanner.skipSpace();
      if (scanner.take('}')) break;
      if (!scanner.take(',')) return Outcome::malformed;
      scanner.skipSpace();
    }
  }
  scanner.skipSpace();
  if (!scanner.atEnd()) return Outcome::malformed;
  return idIsText ? Outcome::row : Outcome::noRow;
}

// The same from the parsed data, for a text the scanner did not expect.
Outcome parsedMembers(std::string_view data, std::span<const std::string_view> names,
                      std::span<Member> out) {
  const auto parsed = util::parseJson(data);
  if (!parsed) return Outcome::noRow;
  for (auto& member : out) member.reset();
  // Data that is no object reaches the page as a row of the record's id alone.
  if (!parsed->is_object()) return Outcome::row;
  if (const auto id = parsed->find("id"); id != parsed->end() && !id->is_string()) {
    return Outcome::noRow;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto value = parsed->find(names[i]);
    if (value == parsed->end()) continue;
    if (value->is_string()) {
      out[i].kind = Member::Kind::text;
      out[i].held = value->get<std::string>();
      out[i].text = out[i].held;
    } else if (value->is_number() && std::isfinite(value->get<double>())) {
      out[i].kind = Member::Kind::number;
      out[i].number = value->get<double>();
    } else {
      out[i].kind = Member::Kind::other;
    }
  }
  return Outcome::row;
}

bool readMembers(std::string_view data, std::span<const std::string_view> names,
                 std::span<Member> out) {
  Outcome outcome = scanMembers(data, names, out);
  if (outcome == Outcome::malformed) outcome = parsedMembers(data, names, out);
  return outcome == Outcome::row;
}

// `text` of the decoders: a string, else empty.
std::string_view textOf(const Member& member) {
  return member.kind == Member::Kind::text ? member.text : std::string_view();
}

// `optionalText`: a string, else nothing.
std::optional<std::string> optionalTextOf(const Member& member) {
  if (member.kind != Member::Kind::text) return std::nullopt;
  return std::string(member.text);
}

// `optionalNumber`: a number or a numeric text, else nothing.
std::optional<double> optionalNumberOf(const Member& member) {
  if (member.kind == Member::Kind::number) return member.number;
  if (member.kind == Member::Kind::text) return numericText(member.text);
  return std::nullopt;
}

// `count`: the same, defaulting to 0.
double countOf(const Member& member) { return optionalNumberOf(member).value_or(0); }

AppointmentStatus statusOf(const Member& member) {
  if (member.kind != Member::Kind::text) return AppointmentStatus::pending;
  constexpr std::array<std::pair<std::string_view, AppointmentStatus>, 6> kStatuses{{
      {"pending", AppointmentStatus::pending},
      {"confirmed", AppointmentStatus::confirmed},
      {"in-progress", AppointmentStatus::inProgress},
      {"completed", AppointmentStatus::completed},
      {"cancelled", AppointmentStatus::cancelled},
      {"no-show", AppointmentStatus::noShow},
  }};
  for (const auto& [name, status] : kStatuses) {
    if (member.text == name) return status;
  }
  return AppointmentStatus::pending;
}

template <class Value, std::size_t N>
Value oneOfOr(const Member& member, const std::array<std::pair<std::string_view, Value>, N>& values,
              Value fallback) {
  if (member.kind != Member::Kind::text) return fallback;
  for (const auto& [name, value] : values) {
    if (member.text == name) return value;
  }
  return fallback;
}

constexpr std::array<std::pair<std::string_view, PaymentMethod>, 6> kMethodNames{{
    {"cash", PaymentMethod::cash},
    {"upi", PaymentMethod::upi},
    {"card", PaymentMethod::card},
    {"online", PaymentMethod::online},
    {"bank-transfer", PaymentMethod::bankTransfer},
    {"other", PaymentMethod::other},
}};

constexpr std::array<std::pair<std::string_view, PaymentStatus>, 4> kStatusNames{{
    {"paid", PaymentStatus::paid},
    {"pending", PaymentStatus::pending},
    {"partial", PaymentStatus::partial},
    {"refunded", PaymentStatus::refunded},
}};

}  // namespace

std::string_view nameOf(PaymentMethod method) {
  for (const auto& [name, value] : kMethodNames) {
    if (value == method) return name;
  }
  return "other";
}

std::optional<AppointmentRow> readAppointment(std::string_view data) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "status", "price", "date", "mobile", "stylist", "time", "clientName", "village", "district"};
  std::array<Member, kNames.size()> members;
  if (!readMembers(data, kNames, members)) return std::nullopt;
  AppointmentRow row;
  row.status = statusOf(members[0]);
  row.price = countOf(members[1]);
  row.date = textOf(members[2]);
  row.mobile = textOf(members[3]);
  row.stylist = textOf(members[4]);
  row.time = textOf(members[5]);
  row.clientName = textOf(members[6]);
  row.village = optionalTextOf(members[7]);
  row.district = optionalTextOf(members[8]);
  return row;
}

std::optional<BillRow> readBill(std::string_view data) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "totalAmount",   "amountPaid",    "discount",  "date",        "mobile",
      "paymentMethod", "paymentStatus", "staffName", "customerName"};
  std::array<Member, kNames.size()> members;
  if (!readMembers(data, kNames, members)) return std::nullopt;
  BillRow row;
  row.totalAmount = countOf(members[0]);
  row.amountPaid = countOf(members[1]);
  row.discount = countOf(members[2]);
  row.date = textOf(members[3]);
  row.day = dayOf(row.date);
  row.mobile = textOf(members[4]);
  row.method = oneOfOr(members[5], kMethodNames, PaymentMethod::other);
  row.status = oneOfOr(members[6], kStatusNames, PaymentStatus::pending);
  row.staffName = textOf(members[7]);
  row.customerName = textOf(members[8]);
  return row;
}

std::optional<ExpenseRow> readExpense(std::string_view data) {
  static constexpr std::array<std::string_view, 3> kNames = {"amount", "date", "category"};
  std::array<Member, kNames.size()> members;
  if (!readMembers(data, kNames, members)) return std::nullopt;
  ExpenseRow row;
  row.amount = optionalNumberOf(members[0]);
  row.date = textOf(members[1]);
  row.category = textOf(members[2]);
  return row;
}

std::optional<CustomerRecord> readCustomer(std::string_view data) {
  static constexpr std::array<std::string_view, 4> kNames = {"name", "mobile", "district",
                                                             "village"};
  std::array<Member, kNames.size()> members;
  if (!readMembers(data, kNames, members)) return std::nullopt;
  return CustomerRecord{std::string(textOf(members[0])), std::string(textOf(members[1])),
                        optionalTextOf(members[2]), optionalTextOf(members[3])};
}

std::optional<double> numericText(std::string_view text) {
  // Trimmed by the same white space as the pattern's \s; what is left must be -?\d+(\.\d+)?.
  const std::string trimmed = util::webTrim(text);
  std::size_t i = 0;
  if (i < trimmed.size() && trimmed[i] == '-') ++i;
  const std::size_t digitsStart = i;
  while (i < trimmed.size() && isDigit(trimmed[i])) ++i;
  if (i == digitsStart) return std::nullopt;
  if (i < trimmed.size() && trimmed[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < trimmed.size() && isDigit(trimmed[i])) ++i;
    if (i == fractionStart) return std::nullopt;
  }
  if (i != trimmed.size()) return std::nullopt;
  // Number() of such a text: the nearest double, Infinity past the largest.
  return numberOf(trimmed);
}

std::string dayOf(std::string_view date) {
  constexpr std::size_t kUnits = 10;
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < date.size() && units < kUnits) {
    const auto lead = static_cast<unsigned char>(date[pos]);
    std::size_t bytes = 1;
    if (lead >= 0xF0) {
      bytes = 4;
    } else if (lead >= 0xE0) {
      bytes = 3;
    } else if (lead >= 0xC0) {
      bytes = 2;
    }
    if (pos + bytes > date.size()) bytes = 1;
    if (bytes == 4) {
      if (units + 2 > kUnits) {
        // Only the high surrogate of the pair is kept.
        const char32_t cp = ((lead & 0x07U) << 18) |
                            ((static_cast<unsigned char>(date[pos + 1]) & 0x3FU) << 12) |
                            ((static_cast<unsigned char>(date[pos + 2]) & 0x3FU) << 6) |
                            (static_cast<unsigned char>(date[pos + 3]) & 0x3FU);
        std::string day(date.substr(0, pos));
        appendUtf8(day, 0xD800 + ((cp - 0x10000) >> 10));
        return day;
      }
      units += 2;
    } else {
      units += 1;
    }
    pos += bytes;
  }
  return std::string(date.substr(0, pos));
}

}  // namespace velmora::figures
