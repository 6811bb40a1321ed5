#include "core/api/row_text.hpp"

#include <string.h>

#include <limits>
#include <string>

#include "core/util/json.hpp"

namespace velmora::api {

// A row as the page sees it: the id, then the fields of the data.
Json rowOf(std::string_view id, const Json& data) {
  Json row = Json::object();
  row["id"] = std::string(id);
  if (data.is_object()) util::assignMembers(row, data);
  return row;
}

namespace {

// Whether the compact object text `data` has a member "id" of its own, which would take the
// place of the row's id.
bool hasOwnId(std::string_view data) {
  constexpr std::string_view kKey = R"("id":)";
  // Most rows hold no such text at all; memmem rules them out far faster than a find that
  // stops at every quote.
  if (::memmem(data.data(), data.size(), kKey.data(), kKey.size()) == nullptr) return false;
  int depth = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '"') {
      for (++i; i < data.size() && data[i] != '"'; ++i) {
        if (data[i] == '\\') ++i;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
    if (depth == 1 && (c == '{' || c == ',') && data.substr(i + 1, kKey.size()) == kKey) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Appends the row of one record. The stored text came from our own writer, so splicing the id
// in front of its members gives the same bytes as reading and writing it again would.
void appendRow(std::string& out, const store::RecordTextView& record, std::string_view table) {
  const std::string_view data = record.data;
  if (data.size() < 2 || data.front() != '{' || data.back() != '}' || hasOwnId(data)) {
    const auto parsed = util::parseJson(data, std::numeric_limits<int>::max());
    if (!parsed) {
      throw store::StoreError("The stored record " + std::string(table) + "/" +
                              std::string(record.id) + " could not be read.");
    }
    out += util::toJson(rowOf(record.id, *parsed));
    return;
  }
  out += R"({"id":)";
  util::appendJsonString(out, record.id);
  if (data.size() > 2) out += ',';
  out.append(data.substr(1));
}

}  // namespace velmora::api
