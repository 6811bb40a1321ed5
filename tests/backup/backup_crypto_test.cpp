/*
 * Tests the encrypted backup format: its byte layout, the round trip, the refusals and the repair
 * of malformed text. Files normally come from encryptBackup; sealFile instead wraps arbitrary
 * plain bytes with the same pieces, so decryptBackup can be given content that encryptBackup
 * refuses or would not write. refusalOf turns a refusal into its message, which lets the tables of
 * cases compare plain strings.
 */
#include "core/backup/backup_crypto.hpp"

#include <gtest/gtest.h>

#include "core/util/json.hpp"
#include "core/util/random.hpp"

namespace velmora::backup {
namespace {

const std::string kCryptoPassword = "correct horse";

// The escapes matter: after parsing, the name and note hold non-ASCII text, a surrogate pair, a
// quote, a backslash and a newline, so a round trip exercises them all. The owner row is needed to
// pass the check made after decrypting.
BackupDocument smallDocument() {
  return Json::parse(
      R"({"format":"velmora-backup","version":1,"createdAt":"2025-01-31T12:00:00.000Z",
    "salonName":"Caf\u00e9 \ud83d\ude00","counts":{"users":1},
    "tables":{"users":[{"id":"u1","data":{"role":"owner","note":"a\"b\\c\n"},
      "createdAt":"2025-01-01T00:00:00.000Z","updatedAt":"2025-01-01T00:00:00.000Z"}]}})");
}

// A file around any plain bytes, as another writer might make it; no password rule applies.
Bytes sealFile(std::string_view plain, std::string_view password) {
  const Bytes salt = util::randomBytes(BACKUP_SALT_BYTES);
  const Bytes iv = util::randomBytes(BACKUP_IV_BYTES);
  // The salt used for the key must be the one written into the file, because the reader derives
  // the key again from those bytes.
  const Bytes sealed = deriveBackupKey(password, salt).seal(iv, plain);
  Bytes file(BACKUP_MAGIC.begin(), BACKUP_MAGIC.end());
  file.insert(file.end(), salt.begin(), salt.end());
  file.insert(file.end(), iv.begin(), iv.end());
  file.insert(file.end(), sealed.begin(), sealed.end());
  return file;
}

// Only BackupError is caught, so another kind of exception fails the calling test. "accepted"
// matches none of the expected messages.
std::string refusalOf(std::span<const std::uint8_t> file, std::string_view password) {
  try {
    decryptBackup(file, password);
  } catch (const BackupError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(BackupCrypto, FileIsMagicSaltIvCiphertextAndTagAndReadsBack) {
  const BackupDocument doc = smallDocument();
  const Bytes first = encryptBackup(doc, kCryptoPassword);
  const Bytes second = encryptBackup(doc, kCryptoPassword);

  // 49 is 5 bytes of magic, 16 of salt, 12 of IV and 16 of tag; the ciphertext is as long as the
  // JSON text. Asserted, since the slices below rely on that length.
  ASSERT_EQ(first.size(), 49 + util::toJson(doc).size());
  EXPECT_EQ(std::string(first.begin(), first.begin() + 5), "VLBK1");
  // A fresh salt and IV every time, so nothing after the magic repeats.
  EXPECT_FALSE(std::equal(first.begin() + 5, first.begin() + 21, second.begin() + 5));
  EXPECT_FALSE(std::equal(first.begin() + 21, first.begin() + 33, second.begin() + 21));
  EXPECT_EQ(util::toJson(decryptBackup(first, kCryptoPassword)), util::toJson(doc));
  EXPECT_EQ(util::toJson(decryptBackup(second, kCryptoPassword)), util::toJson(doc));
}

TEST(BackupCrypto, RefusesDamagedOrForeignFiles) {
  const Bytes good = encryptBackup(smallDocument(), kCryptoPassword);
  const std::string notBackup = "This is not a Velmora backup file.";
  const std::string wrong = "Wrong backup password, or the file is damaged.";

  struct Case {
    const char* name;
    Bytes file;
    std::string password;
    std::string expected;
  };
  // Changes one bit in a copy, so good stays intact for the next case.
  const auto flipped = [&](std::size_t at) {
    Bytes file = good;
    file[at] ^= 0x01;
    return file;
  };
  Bytes foreign = good;
  foreign[0] = 'X';
  // 48 bytes is one short of the smallest possible file, so it is refused as no backup at all.
  // Offsets 5, 21 and 33 are the first bytes of the salt, the IV and the ciphertext. From there
  // on, damage and a wrong password share one message.
  const std::vector<Case> cases = {
      {"48 bytes", Bytes(good.begin(), good.begin() + 48), kCryptoPassword, notBackup},
      {"first byte not V", foreign, kCryptoPassword, notBackup},
      {"salt changed", flipped(5), kCryptoPassword, wrong},
      {"IV changed", flipped(21), kCryptoPassword, wrong},
      {"ciphertext changed", flipped(33), kCryptoPassword, wrong},
      {"tag changed", flipped(good.size() - 1), kCryptoPassword, wrong},
      {"last byte cut", Bytes(good.begin(), good.end() - 1), kCryptoPassword, wrong},
      {"wrong password", good, "correct horsE", wrong},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf(c.file, c.password), c.expected) << c.name;
  }
}

TEST(BackupCrypto, RowNestedAsDeepAsTheApiAllowsReadsBack) {
  // The deepest row body the local API accepts, stored as a record's data.
  std::string body;
  for (int i = 0; i < util::kMaxJsonDepth; ++i) body += "[";
  for (int i = 0; i < util::kMaxJsonDepth; ++i) body += "]";
  // Swapping the outermost array for an object keeps the depth at exactly the limit: with a limit
  // of 3, "[[[]]]" becomes {"v":[[]]}, still three levels.
  const auto deepest = util::parseJson("{\"v\":" + body.substr(1, body.size() - 2) + "}");
  ASSERT_TRUE(deepest.has_value());
  Json data = *deepest;
  // This data replaces the owner's own, so the role has to be set again or the document would be
  // refused for having no owner.
  data["role"] = "owner";
  BackupDocument doc = smallDocument();
  doc["tables"]["users"][0]["data"] = data;
  const Bytes file = encryptBackup(doc, kCryptoPassword);
  // Inside the document the row sits four levels deeper, under the document, tables, the users
  // list and the record, so decryptBackup has to allow more than kMaxJsonDepth.
  EXPECT_EQ(decryptBackup(file, kCryptoPassword)["tables"]["users"][0]["data"], data);
}

TEST(BackupCrypto, PasswordRuleAppliesToEncryptingOnly) {
  // The second password is 3 letters plus a surrogate pair, 5 units but 7 bytes in UTF-8, so
  // counting bytes would wrongly let it through.
  for (const std::string password : {"abcde", "abc\U0001F600"}) {  // 5 UTF-16 code units each
    try {
      encryptBackup(smallDocument(), password);
      ADD_FAILURE() << password;
    } catch (const BackupError& error) {
      EXPECT_STREQ(error.what(), "The backup password must be at least 6 characters.");
    }
  }
  // encryptBackup would refuse this password, hence sealFile; a file that already exists must
  // still open with it.
  const Bytes file = sealFile(util::toJson(smallDocument()), "abcde");
  EXPECT_EQ(decryptBackup(file, "abcde")["salonName"], smallDocument()["salonName"]);
}

TEST(BackupCrypto, PlainTextThatIsNoJsonIsNotABackupError) {
  for (const std::string plain : {"", "not json"}) {
    const Bytes file = sealFile(plain, kCryptoPassword);
    EXPECT_EQ(file.size(), 49 + plain.size());
    // The BackupError handler has to come first: a handler for a base class placed above it would
    // take the error and hide the failure.
    try {
      decryptBackup(file, kCryptoPassword);
      ADD_FAILURE() << "accepted '" << plain << "'";
    } catch (const BackupError&) {
      ADD_FAILURE() << "BackupError for '" << plain << "'";
    } catch (const std::runtime_error&) {
    }
  }
}

TEST(BackupCrypto, DecryptedDocumentIsCheckedAndMalformedUtf8Replaced) {
  // These tables hold no owner either, yet the version message is expected, so the version is
  // checked before the owner.
  const Bytes newer =
      sealFile(R"({"format":"velmora-backup","version":2,"tables":{}})", kCryptoPassword);
  EXPECT_EQ(refusalOf(newer, kCryptoPassword),
            "This backup was made by a newer version of the app. Update the app first.");

  // raw bytes inside a text, and what the page's decoder reads from them
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xFFz", "a\uFFFDz"},
      {"a\xE2\x82z", "a\uFFFDz"},  // a cut three-byte sequence is one replacement
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", "\uFFFD\U0001F600"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate is three bad bytes
      {"\xC0\xAF", "\uFFFD\uFFFD"},
  };
  std::string samples;
  Json expected = Json::array();
  for (const auto& [raw, read] : cases) {
    // The JSON is joined by hand so that the malformed bytes reach the file unchanged; serialising
    // them through Json would not keep them as they are.
    samples += (samples.empty() ? "\"" : ",\"") + raw + "\"";
    expected.push_back(read);
  }
  const std::string plain = R"({"format":"velmora-backup","samples":[)" + samples +
                            R"(],"tables":{"users":[{"id":"u","data":{"role":"owner"}}]}})";
  EXPECT_EQ(decryptBackup(sealFile(plain, kCryptoPassword), kCryptoPassword)["samples"], expected);
}

}  // namespace
}  // namespace velmora::backup
