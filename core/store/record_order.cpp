/*
 * Defines the one order of records, reads the numbers at the end of running-number and version
 * texts, and gives RecordStore its default operations. Those defaults rest on all(), put() and
 * tableVersion(), which a store must supply: eachTextAtVersion takes the version and calls
 * eachText, which goes through allTexts to all(). The lookups by field also read the whole table,
 * so a store with an index can override them.
 */
#include <algorithm>
#include <limits>

#include "core/store/record_store.hpp"
#include "core/store/table_changes.hpp"
#include "core/util/json.hpp"
#include "core/util/utf16.hpp"

namespace velmora::store {

namespace {

// Equal createdAt texts fall back to the id, so distinct ids keep a fixed order. UTF-16 order
// differs from UTF-8 byte order above U+FFFF: U+1F600 starts with the surrogate D83D and so sorts
// before U+FF5E, while its bytes sort after.
int compareOrder(std::string_view createdA, std::string_view idA, std::string_view createdB,
                 std::string_view idB) {
  if (int c = util::compareUtf16(createdA, createdB); c != 0) return c < 0 ? -1 : 1;
  int c = util::compareUtf16(idA, idB);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int compareRecords(const StoredRecord& a, const StoredRecord& b) {
  return compareOrder(a.createdAt, a.id, b.createdAt, b.id);
}

int compareRecords(const RecordText& a, const RecordText& b) {
  return compareOrder(a.createdAt, a.id, b.createdAt, b.id);
}

int compareRecords(const RecordTextView& a, const RecordTextView& b) {
  return compareOrder(a.createdAt, a.id, b.createdAt, b.id);
}

// Cuts the digits off the end, then checks what stands before them. For "A-2024-0042" and year
// "2024" the digits are "0042" and the rest ends in "-2024-", so the answer is 42. Leading zeros
// count towards the nine digits, and "A12024-7" gives 0 because the dash before the year is
// missing.
std::int64_t runningNumber(std::string_view text, std::string_view year) {
  constexpr std::size_t kMaxDigits = 9;
  std::size_t digitsStart = text.size();
  while (digitsStart > 0 && isDigit(text[digitsStart - 1])) --digitsStart;
  const std::size_t digits = text.size() - digitsStart;
  if (digits == 0 || digits > kMaxDigits) return 0;
  const std::string yearPart = std::string("-").append(year).append("-");
  if (!text.substr(0, digitsStart).ends_with(yearPart)) return 0;
  std::int64_t number = 0;
  for (const char c : text.substr(digitsStart)) number = number * 10 + (c - '0');
  return number;
}

std::vector<RecordText> RecordStore::allTexts(std::string_view table) {
  std::vector<RecordText> out;
  for (auto& record : all(table)) {
    out.push_back({std::move(record.id), std::move(record.createdAt), util::toJson(record.data),
                   std::move(record.updatedAt)});
  }
  return out;
}

void RecordStore::eachText(std::string_view table,
                           const std::function<void(const RecordTextView&)>& each,
                           const std::function<void()>& /*restart*/) {
  // The views point into this temporary list, so they are good only during the call.
  for (const auto& record : allTexts(table)) {
    each({record.id, record.createdAt, record.data, record.updatedAt});
  }
}

void RecordStore::putText(std::string_view table, const StoredRecord& record,
                          std::string_view dataText) {
  StoredRecord parsed{record.id, util::parseJson(dataText).value_or(Json::object()),
                      record.createdAt, record.updatedAt};
  put(table, parsed);
}

std::string RecordStore::eachTextAtVersion(std::string_view table,
                                           const std::function<void(const RecordTextView&)>& each,
                                           const std::function<void()>& restart) {
  // Taken before the records: records newer than their version only cost one more read later.
  std::string version = tableVersion(table);
  eachText(table, each, restart);
  return version;
}

std::optional<TableChanges> RecordStore::changesSince(std::string_view /*table*/,
                                                      std::string_view /*since*/) {
  return std::nullopt;
}

std::optional<std::int64_t> versionCounter(std::string_view version, std::string_view identity) {
  constexpr std::size_t kMaxDigits = 18;  // stays within int64
  // The length test comes first: it keeps the index of the dash in range and leaves at least one
  // character after it. With identity "m7", "m7-" is refused and "m7-12" gives 12.
  if (version.size() <= identity.size() + 1 || !version.starts_with(identity) ||
      version[identity.size()] != '-') {
    return std::nullopt;
  }
  const std::string_view digits = version.substr(identity.size() + 1);
  // Refusing leading zeros leaves each counter one spelling; a lone "0" is accepted.
  if (digits.size() > kMaxDigits || (digits.size() > 1 && digits.front() == '0')) {
    return std::nullopt;
  }
  std::int64_t counter = 0;
  for (const char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    counter = counter * 10 + (c - '0');
  }
  return counter;
}

std::int64_t RecordStore::highestRunningNumber(std::string_view table, std::string_view field,
                                               std::string_view year) {
  std::int64_t highest = 0;
  for (const auto& record : all(table)) {
    if (!record.data.is_object()) continue;
    const auto value = record.data.find(std::string(field));
    if (value != record.data.end() && value->is_string()) {
      // Compares numbers, not texts: "R-2024-12" beats "R-2024-0007". Texts of another year count
      // as 0 and change nothing.
      highest = std::max(highest, runningNumber(value->get_ref<const std::string&>(), year));
    }
  }
  return highest;
}

// The text was written by util::toJson, so it is read back without the input depth cap: a record
// the store accepted is always readable.
Json parseStoredData(std::string_view text, std::string_view table, std::string_view id) {
  auto data = util::parseJson(text, std::numeric_limits<int>::max());
  if (!data) {
    // The message names the record but leaves out its text, as errors may be logged.
    throw StoreError("The stored record " + std::string(table) + "/" + std::string(id) +
                     " could not be read.");
  }
  return std::move(*data);
}

// A member that is missing or not a string fails the match, so the number 5 does not equal the
// text "5". With no fields, any object matches.
bool holdsTexts(const Json& data, std::span<const FieldText> fields) {
  if (!data.is_object()) return false;
  return std::ranges::all_of(fields, [&](const FieldText& wanted) {
    const auto value = data.find(wanted.field);
    return value != data.end() && value->is_string() &&
           value->get_ref<const std::string&>() == wanted.text;
  });
}

std::vector<StoredRecord> RecordStore::recordsWithTexts(std::string_view table,
                                                        std::span<const FieldText> fields) {
  std::vector<StoredRecord> found;
  for (auto& record : all(table)) {
    // The record is moved only after the test has read its data; going front to back keeps the
    // order of all().
    if (holdsTexts(record.data, fields)) found.push_back(std::move(record));
  }
  return found;
}

}  // namespace velmora::store
