// Files of the core against a second, independent implementation of the same layout (the web's
// own crypto API, run by node), in both directions.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/restore.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

using testing::MemoryStoreTest;
using testing::record;

// Without the variable the path is relative, so the test must then be started from the source
// folder.
std::string script() {
  const char* source = std::getenv("VELMORA_SOURCE_DIR");
  if (source == nullptr) source = ".";
  return std::string(source) + "/tests/backup/webcrypto_backup.mjs";
}

// popen hands its text to a shell, so each argument is wrapped in single quotes. A quote inside
// closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs node with the script and arguments; answers its exit status and standard output.
std::pair<int, std::string> runNode(const std::vector<std::string>& args) {
  std::string command = "node " + quoted(script());
  for (const auto& arg : args) command += " " + quoted(arg);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, {}};
  std::string out;
  char buffer[4096];
  // Reads to the end of the output before pclose, so node is not left stuck on a full pipe.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The first value is the wait status from pclose, not the bare exit code. 0 still means a normal
  // exit with code 0, which is what the tests compare with.
  return {::pclose(pipe), out};
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string goldenText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WebCryptoGoldenTest : public MemoryStoreTest {
 protected:
  void SetUp() override {
    MemoryStoreTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a missing node gives this
    // message and not a puzzling mismatch.
    ASSERT_EQ(std::system("node --version > /dev/null 2>&1"), 0) << "node is needed for this test";
  }
  testing::TempFolder folder_;
};

TEST_F(WebCryptoGoldenTest, CoreFileDecryptsToItsDocumentText) {
  // The three records hold values that JSON writers tend to write differently: quotes, characters
  // beyond ASCII, control characters, U+2028, 1e21 and 0.1.
  store().put("settings", record("singleton", {{"salonName", "Caf\u00e9 \U0001F600 \"Rose\""}}));
  store().put("users", record("user-1", {{"role", "owner"}, {"note", "line\nbreak\t\u2028"}}));
  store().put("bills", record("bill-1", {{"total", 1e21}, {"tax", 0.1}, {"items", Json::array()}}));
  const BackupFile file = buildBackupFile("s\u00e9same \U0001F511");
  const auto path = folder_.path() / file.name;
  writeFile(path,
            std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));

  const auto [status, plain] = runNode({"decrypt", path.string(), "s\u00e9same \U0001F511"});
  ASSERT_EQ(status, 0);
  // Compares the decrypted text itself and not parsed values, so a difference in escaping, number
  // format or key order fails here.
  EXPECT_EQ(plain, util::toJson(file.doc));
}

TEST_F(WebCryptoGoldenTest, ForeignFileRestoresInTheCore) {
  const std::string doc =
      R"({"format":"velmora-backup","version":1,"createdAt":"2025-01-31T12:00:00.000Z",
    "salonName":"Glow","counts":{"users":1,"services":2},
    "tables":{"users":[{"id":"user-1","data":{"role":"owner","name":"R\u00e9ka"},
                        "createdAt":"2025-01-01T00:00:00.000Z","updatedAt":"2025-01-02T00:00:00.000Z"}],
              "services":[{"id":"svc-1","data":{"name":"Cut","price":300}},
                          {"id":"svc-2","data":{"name":"Colour","price":1200.5},"createdAt":null}]}})";
  const auto jsonPath = folder_.path() / "doc.json";
  const auto filePath = folder_.path() / "glow.vlbackup";
  writeFile(jsonPath, doc);
  // Five characters: the page refuses that when writing, never when reading.
  ASSERT_EQ(runNode({"encrypt", jsonPath.string(), "abcde", filePath.string()}).first, 0);
  const std::string bytes = goldenText(filePath);

  util::ScopedFakeClock clock(1738324800000);  // 2025-01-31T12:00:00.000Z
  const BackupDocument read = decryptBackup(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "abcde");
  EXPECT_EQ(restoreBackup(read), (std::vector<TableCount>{{"users", 1}, {"services", 2}}));

  const std::string now = "2025-01-31T12:00:00.000Z";
  // Between them the two services lack three dates and have one null, and all four come out as the
  // time of the restore.
  EXPECT_EQ(store().all("services"),
            (std::vector<store::StoredRecord>{
                record("svc-1", {{"name", "Cut"}, {"price", 300}}, now, now),
                record("svc-2", {{"name", "Colour"}, {"price", 1200.5}}, now, now)}));
  EXPECT_EQ(store().all("users").at(0).data["name"], "R\u00e9ka");
}

}  // namespace
}  // namespace velmora::backup
