#include "core/backup/backup_text_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "backup_fixture.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_open.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/restore.hpp"
#include "core/util/utf16.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kReaderPassword = "Lunessa-2026";
constexpr const char* kOwnerRow = R"({"id":"u","data":{"role":"owner"}})";

// The plain text handed out `piece` bytes at a time, so that every read ends somewhere else.
PlainSource sourceOf(const std::string& text, std::size_t piece) {
  return [&text, piece, at = std::size_t{0}](char* out, std::size_t capacity) mutable {
    const std::size_t size = std::min({piece, capacity, text.size() - at});
    std::copy_n(text.data() + at, size, out);
    at += size;
    return size;
  };
}

// All that the checks, the summary and the restore take from an outline and its rows.
Json seen(const BackupOutline& outline, const Json& rows) {
  std::string check = "passes";
  try {
    checkOutline(outline);
  } catch (const BackupError& error) {
    check = error.what();
  }
  // A name that is no table name fails the checks where it first stands, whatever follows.
  Json tables = Json::array();
  for (const TableOutline& table : outline.tableList) {
    if (!table.validName) continue;
    tables.push_back({table.name, table.validName, table.isList, table.recordsWellFormed,
                      table.size, table.hasOwner, table.skipped});
  }
  std::map<std::string, Json> counts;
  for (const auto& [name, count] : outline.counts) {
    counts[name] = {count.isNumber, count.sane, count.value};
  }
  return {{"check", check},
          {"tables", tables},
          {"rows", rows},
          {"counts", counts},
          {"salonName", outline.salonName},
          {"createdAt", outline.createdAt}};
}

Json rowJson(const RestoredRow& row) {
  const auto stamp = [](const std::string* text) { return text ? Json(*text) : Json(nullptr); };
  return {row.table, row.id, row.dataText, stamp(row.createdAt), stamp(row.updatedAt)};
}

// What reading the text as a stream finds, pieces of `piece` bytes at a time.
Json readAsStream(const std::string& text, std::size_t piece) {
  std::vector<std::pair<std::size_t, Json>> rows;
  const BackupOutline outline = readBackupText(sourceOf(text, piece), [&](const RestoredRow& row) {
    rows.emplace_back(row.list, rowJson(row));
  });
  Json kept = Json::array();
  for (auto& [list, row] : rows) {
    if (outline.tableOfList.at(list) != BackupOutline::REPLACED) kept.push_back(std::move(row));
  }
  return seen(outline, kept);
}

// What the whole text, parsed as decryptBackup parses it, gives.
Json readWhole(const Json& doc) {
  Json rows = Json::array();
  const BackupOutline outline =
      outlineOf(doc, [&](const RestoredRow& row) { rows.push_back(rowJson(row)); });
  return seen(outline, rows);
}

std::string document(const std::string& tables, const std::string& head = "") {
  return R"({"format":"velmora-backup","version":1)" + head + R"(,"tables":{"users":[)" +
         kOwnerRow + "]" + tables + "}}";
}

// A row whose texts, as keys and as values, hold each character a JSON string escapes at
// each place of their first words, and none at all.
std::string escapesEverywhere() {
  Json data = Json::object();
  int n = 0;
  for (const std::string escaped : {"\"", "\\", "\x01", "\n", "\x1f"}) {
    for (std::size_t at = 0; at <= 17; ++at) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{5}, std::size_t{9}}) {
        std::string text = std::string(at, 'a') + escaped + std::string(after, 'b');
        data[text] = text;
        data["plain" + std::to_string(n++)] = std::string(at + after, 'c') + "\x7f\xC3\xA9";
      }
    }
  }
  return document(R"(,"customers":[{"id":"c-1","data":)" + util::toJson(data) + "}]");
}

// A row whose texts hold the UTF-8 sequences at the edges of well-formed, and just past them.
std::string utf8Edges() {
  const char* const wellFormed[] = {"\xC2\x80",     "\xDF\xBF",         "\xE0\xA0\x80",
                                    "\xED\x9F\xBF", "\xEE\x80\x80",     "\xEF\xBF\xBF",
                                    "\xEF\xBF\xBD", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"};
  const char* const overlongOrSurrogate[] = {"\xC0\x80",     "\xC1\xBF",         "\xE0\x80\x80",
                                             "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
                                             "\xED\xA0\x80", "\xED\xBF\xBF"};
  const char* const otherMalformed[] = {
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80", "\xBF", "\xFE", "\xFF",
      "\xE2\x82",         "\xF0\x9F\x98"};
  std::string text;
  const auto add = [&text](const char* sequence) {
    text += std::string("ab") + sequence + "cdefghij";
  };
  std::for_each(std::begin(wellFormed), std::end(wellFormed), add);
  std::for_each(std::begin(overlongOrSurrogate), std::end(overlongOrSurrogate), add);
  std::for_each(std::begin(otherMalformed), std::end(otherMalformed), add);
  // The value also ends in a sequence cut short.
  return document(R"(,"customers":[{"id":"c-1","data":{")" + text + R"(":")" + text +
                  "\xE2\x82\"}}]");
}

TEST(BackupTextReader, ReadsAsTheWholeParsedDocumentReads) {
  std::string wide;
  for (int i = 0; i < 40; ++i)
    wide += R"("k)" + std::to_string(i % 23) + R"(":)" + std::to_string(i) + ",";
  // Wide objects, each naming one of its keys again.
  std::string wider;
  for (int again = 0; again < 40; ++again) {
    wider += R"({"id":"c-)" + std::to_string(again) + R"(","data":{)";
    for (int i = 0; i < 40; ++i)
      wider += R"("m)" + std::to_string(i) + R"(":)" + std::to_string(i) + ",";
    wider += R"("m)" + std::to_string(again) + R"(":"again"}},)";
  }
  const std::string texts[] = {
      // Data as the store keeps it: compact, members named twice at their first place with their
      // last value, array index keys first, numbers as the page writes them.
      document(R"(,"customers":[{"id":"c-1","data":{"b":1,"a":2,"b":{"x":[1,2],"x":3}}}])"),
      document(
          R"(,"customers":[{"id":"c-1","data":{"b":1,"10":2,"2":3,"01":4,"4294967295":5,"1":6}}])"),
      document(R"(,"customers":[{"id":"c-1","data":{)" + wide + R"("k5":"last"}}])"),
      document(
          R"(,"customers":[{"id":"c-1","data" : { "n" : "\u0041\/\ud800x\uD83D\uDE00\u001F" ,)"
          R"( "m" : [ 1.0 , 1e2 , -0 , 1E-7 , 12345678901234567890 , -5 , true , null ] } }])"),
      document(R"(,"customers":[{"id":"c-1","data":{"deep":[[[{"a":1,"a":[{"b":2,"b":3}]}]]]}}])"),
      document(R"(,"customers":[)" + wider + kOwnerRow + "]"),
      document(R"(,"customers":[{"id":"c-1","data":{"":1,"a":2,"":{"":3,"":4}}}])"),
      escapesEverywhere(),
      utf8Edges(),
      // Numbers about the edges of the texts that are already their shortest: 15 and 16
      // significant digits, 1e-6, zeros at either end, 2^53 and 64 bits.
      document(
          R"(,"customers":[{"id":"c-1","data":{"n":[0.5,-0.5,300.5,0.1,2.25,-12.125,)"
          R"(0.000001,-0.0000015,0.0000001,0.00000123,123456789012345.6,12345678901234.5,)"
          R"(0.123456789012345,0.1234567890123456,72.14177763170661,8.942328059832469,0.30000000000000004,1.50,100.0,0.0,-0.0,)"
          R"(1.5e1,2.5E-3,1e21,1.7976931348623157e308,5e-324,9007199254740991,)"
          R"(9007199254740992,9007199254740993,-9007199254740991,-9007199254740992,)"
          R"(-9007199254740993,-9223372036854775808,18446744073709551615,18446744073709551616,)"
          R"(0,-0,-1,10,123456789012345678]}}])"),
      // Record envelopes: other members dropped, time stamps only as text, the last of each.
      document(
          R"(,"bills":[{"id":"b-1","x":{"id":1},"data":{"t":1},"createdAt":5,"updatedAt":"u"},)"
          R"({"id":"b-2","data":{"t":1},"data":{"t":2},"createdAt":"c","createdAt":null}])"),
      document(R"(,"bills":[{"id":"b-1","id":2,"data":{}}])"),
      document(R"(,"bills":[{"id":"b-1","data":[1]},{"id":"../x","data":{}},{"id":"","data":{}}])"),
      document(R"(,"bills":[1,{"id":"b-1"}],"zz":[{"id":"z","data":{}}])"),
      document(R"(,"settings":[{"id":"singleton","data":{}},{"id":"other","data":{}}])"),
      document(R"(,"_meta":[{"id":"backup-settings","data":{}},{"id":"bill-counter","data":{}}])"),
      // Tables and members named twice.
      document(R"(,"bills":[1],"staff":[],"bills":[{"id":"b-1","data":{}}])",
               R"(,"counts":{"bills":1})"),
      document(R"(,"bills":[{"id":"b-1","data":{}}],"bills":[])", R"(,"counts":{"bills":1})"),
      document(R"(,"Bills":[],"Bills":[],"bills":[])"),
      R"({"format":"velmora-backup","tables":{"bills":[1]},"tables":{"users":[)" +
          std::string(kOwnerRow) + "]}}",
      R"({"format":"velmora-backup","tables":{"users":[)" + std::string(kOwnerRow) +
          R"(]},"tables":[]})",
      R"({"tables":{"users":[)" + std::string(kOwnerRow) +
          R"(]},"format":"velmora-backup","format":1})",
      document("", R"(,"counts":{"users":2,"users":1,"bills":"x","_meta":-1})"),
      document("", R"(,"counts":{"users":1},"counts":[1])"),
      document("", R"(,"counts":{"customers":1.5})"),
      // Owners: only an account whose last role is "owner", in a table named users.
      R"({"format":"velmora-backup","tables":{"users":[{"id":"u","data":{"role":"owner","role":"staff"}}]}})",
      R"({"format":"velmora-backup","tables":{"users":[{"id":"u","data":{"role":["owner"],"n":{"role":"owner"}}}]}})",
      R"({"format":"velmora-backup","tables":{"users":[{"id":"u","data":{"role":"staff"},"data":{"role":"owner"}}]}})",
      // The head.
      document("", R"(,"version":"2.0")"),
      document("", R"(,"version":[2],"salonName":{"a":1},"createdAt":7)"),
      document("", R"(,"salonName":"Café )" + std::string(300, 'x') + "\""),
      R"([1,2])",
      R"("velmora-backup")",
      R"({"format":"velmora-backup","tables":null})",
      R"({"format":"velmora-backup","tables":[[]]})",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 300));
    const auto doc = util::parseJson(util::wellFormedUtf8(text), util::kMaxJsonDepth + 5);
    ASSERT_TRUE(doc);
    const Json whole = readWhole(*doc);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      EXPECT_EQ(readAsStream(text, piece), whole) << "in pieces of " << piece;
    }
  }
}

TEST(BackupTextReader, RefusesTextThatIsNoJsonOrNestsTooDeep) {
  const auto nested = [](int depth) {
    return document(R"(,"customers":[{"id":"c","data":{"a":)" + std::string(depth, '[') + "1" +
                    std::string(depth, ']') + "}}]");
  };
  // The document, tables, list, record and data take five levels, and a row's data may nest as
  // deep as the local API lets it.
  const std::string good = nested(util::kMaxJsonDepth);
  ASSERT_TRUE(util::parseJson(good, util::kMaxJsonDepth + 5));
  EXPECT_NO_THROW(readBackupText(sourceOf(good, 4096)));
  for (const std::string& text :
       {nested(util::kMaxJsonDepth + 1), document(",}"), std::string(R"({"format":1e400})"),
        document(R"(,"customers":[{"id":"c","data":{"a":"\x01"}}])"), std::string()}) {
    SCOPED_TRACE(text.substr(0, 120));
    EXPECT_THROW(readBackupText(sourceOf(text, 4096)), std::runtime_error);
  }
}

class CraftedBackupTest : public testing::MemoryStoreTest {
 protected:
  KeptFile open(const std::string& text) {
    const auto path = folder_.path() / "crafted.vlbackup";
    std::ofstream out(path, std::ios::binary);
    encryptBackupStream(
        kReaderPassword, [&text](const PlainSink& sink) { sink(text); }, out);
    out.close();
    return openBackupFile(path, kReaderPassword);
  }

  testing::TempFolder folder_;
};

std::string members(int count, const std::string& value) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += (i > 0 ? ",\"m" : "\"m") + std::to_string(i) + "\":" + value;
  return out;
}

// The text is made ready a few pieces ahead of the JSON reader: however the read ends, the
// error told is the one met first, and a wrong password or a damaged file is told as such.
TEST_F(CraftedBackupTest, EndsTheReadWhereverItFails) {
  std::string rows;
  for (int i = 0; i < 6'000; ++i) {
    rows += R"({"id":"c-)" + std::to_string(i) + R"(","data":{"note":")" + std::string(1'000, 'n') +
            "\"}},";
  }
  const std::string good = document(R"(,"customers":[)" + rows + kOwnerRow + "]");
  const std::string noJson = "x" + good;
  const std::string broken =
      document(R"(,"customers":[)" + rows + R"({"id":"c","data":{"a":}},)" + rows + "{}]");
  constexpr std::size_t kAtEnd = std::string::npos;
  constexpr std::size_t kFailsAt = std::size_t{3} << 20;
  constexpr const char* kNotJson = "The backup's content is not valid JSON.";
  // The rows read before the source fails: the owner, and each customer closed by then.
  std::size_t readBeforeFailing = 1;
  for (std::size_t at = 0; (at = good.find("}},", at)) < kFailsAt; ++at) ++readBeforeFailing;
  struct Case {
    const char* why;
    const std::string& text;
    std::size_t sourceFailsAt;
    bool sinkFails;
    const char* error;
    std::size_t rows;  // handed to the sink, the owner's first
  };
  const Case cases[] = {
      {"no JSON from the start", noJson, kAtEnd, false, kNotJson, 0},
      {"no JSON after a few pieces", broken, kAtEnd, false, kNotJson, 6'001},
      {"the source fails after a few pieces", good, kFailsAt, false, "source", readBeforeFailing},
      {"the sink fails", good, kAtEnd, true, "sink", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::size_t at = 0;
    const PlainSource source = [&](char* out, std::size_t capacity) {
      if (at >= c.sourceFailsAt) throw BackupError("source");
      const std::size_t size = std::min(capacity, c.text.size() - at);
      std::copy_n(c.text.data() + at, size, out);
      at += size;
      return size;
    };
    std::size_t rowsRead = 0;
    try {
      readBackupText(source, [&](const RestoredRow&) {
        ++rowsRead;
        if (c.sinkFails) throw BackupError("sink");
      });
      ADD_FAILURE() << "read to the end";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
    EXPECT_EQ(rowsRead, c.rows);
  }

  const auto path = folder_.path() / "large.vlbackup";
  std::ofstream out(path, std::ios::binary);
  encryptBackupStream(
      kReaderPassword, [&good](const PlainSink& sink) { sink(good); }, out);
  out.close();
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a byte changed halfway" : "a wrong password");
    if (damaged) {
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      const auto half = static_cast<std::streamoff>(good.size() / 2);
      file.seekg(half);
      const char byte = static_cast<char>(file.get() ^ 0x20);
      file.seekp(half);
      file.put(byte);
    }
    try {
      openBackupFile(path, damaged ? kReaderPassword : "wrong password");
      ADD_FAILURE() << "opened";
    } catch (const BackupError& error) {
      EXPECT_STREQ(error.what(), "Wrong backup password, or the file is damaged.");
    }
    EXPECT_TRUE(std::filesystem::is_empty(stagingFolder()));
  }
}

// Files no program of ours writes: many members where few belong, texts larger than any row.
// Each is read in one pass whatever its shape.
TEST_F(CraftedBackupTest, OpensOrRefusesCraftedFilesInOnePass) {
  constexpr int kMany = 80'000;
  const std::string wide = "{" + members(kMany, "1") + "}";
  {
    const KeptFile opened = open(document(R"(,"customers":[{"id":"c","data":)" + wide + "}]"));
    EXPECT_EQ(opened.summary["skipped"], Json::array());
  }
  {
    std::string counts = "{" + members(kMany, "1") + R"(,"customers":3})";
    const KeptFile opened = open(document("", R"(,"counts":)" + counts));
    EXPECT_EQ(opened.summary["recordTotal"], kMany + 3);
    EXPECT_EQ(opened.summary["customers"], 3);
  }
  {
    std::string tables;
    for (int i = 0; i < kMany; ++i) {
      std::string name = "t";
      for (int n = i; n > 0; n /= 26) name += static_cast<char>('a' + n % 26);
      tables += ",\"" + name + R"(":[{"id":"r","data":{}}])";
    }
    const KeptFile opened = open(document(tables));
    EXPECT_EQ(opened.summary["skipped"].size(), static_cast<std::size_t>(kMany));
  }
  {
    // A counts entry names no table of the file: ignored, but still summed.
    const KeptFile opened =
        open(document("", R"(,"counts":{"bills":)" + std::to_string(kMany) + "}"));
    EXPECT_EQ(opened.summary["bills"], kMany);
  }
}

TEST_F(CraftedBackupTest, KeepsTheSummaryTextsShortAndNoRowLargerThanARow) {
  const std::string hugeName = std::string(8 << 20, 'n');
  // An emoji at the cut is two UTF-16 units: it is never split.
  const std::string cutName = std::string(198, 'a') + "\xF0\x9F\x98\x80" + "tail";
  const std::string bigRow =
      R"({"id":"c-big","data":{"notes":")" + std::string(5 << 20, 'x') + "\"}}";
  const std::string manyRows =
      R"({"id":"c-1","data":)" + ("{" + members(300'000, "[]") + "}") + "}";
  {
    const KeptFile opened =
        open(document(",\"customers\":[" + bigRow + "," + manyRows + "]",
                      R"(,"salonName":")" + hugeName + R"(","createdAt":")" + cutName + "\""));
    const std::string name = opened.summary["salonName"].get<std::string>();
    EXPECT_EQ(util::utf16Length(name), SUMMARY_TEXT_UNITS);
    EXPECT_TRUE(name.ends_with("\u2026"));
    EXPECT_EQ(opened.summary["createdAt"], std::string(198, 'a') + "\u2026");
    EXPECT_EQ(opened.summary["skipped"], Json::parse(R"([{"table":"customers","count":2}])"));
    // The rows the restore would write hold only the owner.
    EXPECT_LT(std::filesystem::file_size(opened.file->path()), std::size_t{4096});
  }
  const KeptFile opened = open(document("", R"(,"salonName":")" + std::string(200, 'n') + "\""));
  EXPECT_EQ(opened.summary["salonName"], std::string(200, 'n'));
}

// A table named twice is the last of its lists, as JSON.parse reads it; the restore writes
// none of the rows of the list it replaced.
TEST_F(CraftedBackupTest, RestoresTheLastListOfATableNamedTwice) {
  const KeptFile opened = open(document(R"(,"bills":[{"id":"b-1","data":{"n":1}}],"staff":[],)"
                                        R"("bills":[{"id":"b-2","data":{"n":2}}])"));
  const auto result =
      restoreBackupFileIf(opened.file->path(), [](store::RecordStore&) { return true; });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->counts, (std::vector<TableCount>{{"users", 1}, {"bills", 1}, {"staff", 0}}));
  EXPECT_FALSE(store().get("bills", "b-1"));
  EXPECT_EQ(store().get("bills", "b-2")->data, (Json{{"n", 2}}));
}

}  // namespace
}  // namespace velmora::backup
