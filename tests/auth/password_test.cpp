/*
 * Tests the rules for choosing a PIN or password and the hashing that stores it. validatePassword
 * answers the message of the first rule a candidate breaks, or no value when it passes, and
 * isWeakPassword judges how easy a value is to guess. hashPassword and verifyPassword work on the
 * exact text, untrimmed, with bcrypt. Stored values that do not have the shape of a hash verify as
 * false, while a hash-shaped value with a revision or cost that is not accepted throws.
 */
#include "core/auth/password.hpp"

#include <gtest/gtest.h>

namespace velmora::auth {
namespace {

const char* const kTooShort = "PIN / password must be at least 4 characters.";
const char* const kTooLong = "PIN / password must be at most 72 characters.";
const char* const kLongPin =
    "A numeric PIN can be at most 8 digits \u2014 use letters for anything longer.";
const char* const kWeak = "That PIN / password is too easy to guess. Choose another.";
const char* const kSameAsId = "PIN / password cannot be the same as the user ID.";
const char* const kBadCharacter = "PIN / password cannot contain that character.";

// Takes text instead of a single char so that characters of several bytes repeat whole.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PasswordPolicy, RulesApplyInOrder) {
  struct Case {
    // JSON, because a request may carry a null or a number here; both count as too short.
    Json candidate;
    std::string userId;
    std::optional<std::string> message;
  };
  // "Garden7-" nine times is exactly 72 units; one more is refused. The flower takes two UTF-16
  // units, so with 71 letters it makes 73. Length and weakness are judged on trimmed text: "   abc
  // " is too short and "  1234  " is weak. The digit limit sees the raw text, so "123456789 "
  // passes because of its space. The explicit length 4 keeps the U+0000 and the d in the string. A
  // blank user ID matches nothing.
  const Case cases[] = {
      {Json(), "", kTooShort},
      {Json(1234), "", kTooShort},
      {"abc", "", kTooShort},
      {"   abc   ", "", kTooShort},
      {std::string("ab\0d", 4), "", kBadCharacter},
      {repeat("Garden7-", 9), "", std::nullopt},
      {repeat("Garden7-", 9) + "x", "", kTooLong},
      {repeat("\u00e9a", 36), "", std::nullopt},  // counted in UTF-16 units, not bytes
      {"\xF0\x9F\x8C\xB8" + repeat("Garden7-", 9).substr(0, 71), "", kTooLong},
      {"123456789", "", kLongPin},
      {"123456789 ", "", std::nullopt},
      {"27051983", "", std::nullopt},
      {"12345678", "", kWeak},
      {"  1234  ", "", kWeak},
      {"kate.m", "Kate.M", kSameAsId},
      {" KATE.M ", "kate.m", kSameAsId},
      {"kate.m", "", std::nullopt},
      {"\u212Aate.m", "kate.M", kSameAsId},  // the Kelvin sign lower-cases to k
      {"\u03a3\u03a3\u03a3\u03a3", "\u03c3\u03c3\u03c3\u03c2", kSameAsId},
      {"Garden7", "  ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validatePassword(c.candidate, c.userId), c.message) << c.candidate.dump();
  }
}

TEST(PasswordPolicy, WeakValues) {
  // One character repeated is weak in any case. A common word stays weak when digits follow it,
  // with at most one other non-letter in between: "owner_1" is weak, "admin!!1" is not. The é
  // counts as one UTF-16 unit and fits that gap; the flower counts as two and does not. Those
  // literals are split because the 1 would otherwise be read as part of the hex escape.
  const std::pair<const char*, bool> cases[] = {
      {"0000", true},
      {"7777", true},
      {"zzzz", true},
      {"ZzZz", true},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true},
      {"welcome123", true},
      {"Qwerty123", true},
      {"ADMIN", true},
      {"Salon2024", true},
      {"owner_1", true},
      {"staff 99", true},
      {"passw0rd!", true},
      {"administrator7", true},
      {"velmora\xC3\xA9"
       "1",
       true},
      {"admin!!1", false},
      {"salon12a", false},
      {"adminx", false},
      {"owner_x1", false},
      {"velmora\xF0\x9F\x8C\xB8"
       "1",
       false},
      {"Garden7", false},
      {"1122", false},
      {"ab", false},
  };
  for (const auto& [value, weak] : cases) EXPECT_EQ(isWeakPassword(value), weak) << value;
}

TEST(PasswordHashing, FreshSaltsAndBothVerify) {
  const std::string first = hashPassword("Garden7 ");
  const std::string second = hashPassword("Garden7 ");
  // Each hash gets its own salt, so equal secrets cannot be spotted by comparing stored values.
  EXPECT_NE(first, second);
  for (const auto& hash : {first, second}) {
    EXPECT_EQ(hash.size(), 60u);
    EXPECT_TRUE(hash.starts_with("$2b$10$")) << hash;
    EXPECT_TRUE(verifyPassword("Garden7 ", hash));
    EXPECT_FALSE(verifyPassword("Garden7", hash));  // hashed untrimmed
  }
}

TEST(PasswordHashing, VerifiesEveryStoredRevision) {
  // A published bcrypt test vector for "U*U", in each revision that shares its computation.
  const std::string body = "05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
  // Cost 05 is lower than that of new hashes and is still accepted.
  for (const char* revision : {"$2a$", "$2b$", "$2y$"}) {
    EXPECT_TRUE(verifyPassword("U*U", revision + body)) << revision;
    EXPECT_FALSE(verifyPassword("U*V", revision + body)) << revision;
  }
}

TEST(PasswordHashing, EveryByteOfALongSecretCounts) {
  // 36 characters of two bytes each fill bcrypt's 72; what follows must still count.
  const std::string head = repeat("\u00e9", 36);
  // Plain bcrypt ignores everything after byte 72, so "Rosa", "Rose" and no ending at all would
  // pass for one another.
  const std::string hash = hashPassword(head + "Rosa");
  EXPECT_TRUE(verifyPassword(head + "Rosa", hash));
  EXPECT_FALSE(verifyPassword(head + "Rose", hash));
  EXPECT_FALSE(verifyPassword(head, hash));
  // A secret of exactly 72 bytes is hashed as before, and longer ones do not pass for it.
  const std::string full = repeat("Garden7-", 9);
  const std::string fullHash = hashPassword(full);
  EXPECT_TRUE(verifyPassword(full, fullHash));
  EXPECT_FALSE(verifyPassword(full + "x", fullHash));
  // Far past libxcrypt's own limit: a plain false, not a malformed hash.
  EXPECT_FALSE(verifyPassword(std::string(4096, 'x'), fullHash));
  EXPECT_FALSE(verifyPassword(std::string(4096, 'x'), Json()));
}

TEST(PasswordHashing, AStoredCostThisProgramNeverWritesIsMalformed) {
  const std::string body = "$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
  // 11 and 12 are above the cost of new hashes, 03 and 32 lie outside bcrypt's range of 4 to 31,
  // and "x5" is no number. The same body verifies with 05 below, so the cost alone causes the
  // exception.
  for (const char* cost : {"11", "12", "03", "32", "x5"}) {
    EXPECT_THROW(verifyPassword("U*U", std::string("$2b$") + cost + body), std::runtime_error)
        << cost;
  }
  EXPECT_TRUE(verifyPassword("U*U", "$2b$05" + body));
}

TEST(PasswordHashing, TheStandInHashHasTheCostOfNewHashes) {
  const std::string& standIn = noAccountHash();
  EXPECT_EQ(standIn.size(), 60u);
  EXPECT_EQ(standIn.substr(0, 7), hashPassword("Garden7").substr(0, 7));
  EXPECT_EQ(standIn.substr(0, 7), "$2b$" + std::to_string(BCRYPT_COST) + "$");
}

TEST(PasswordHashing, UnusableStoredValuesAnswerFalse) {
  const std::string hash = hashPassword("Garden7");
  // A hash has 60 characters; one fewer or one more is no longer taken for one.
  for (const Json& stored : {Json(), Json(42), Json(""), Json("plain-text-pin"),
                             Json(hash.substr(0, 59)), Json(hash + "x")}) {
    EXPECT_FALSE(verifyPassword("Garden7", stored)) << stored.dump();
  }
  // bcrypt reads no further than U+0000, so such a text must not pass for its prefix.
  EXPECT_FALSE(verifyPassword(std::string("Garden7\0extra", 13), hash));
  // The shape is right but the revision is unknown, so this throws where the values above gave
  // false.
  EXPECT_THROW(
      verifyPassword("Garden7", "$2q$10$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"),
      std::runtime_error);
}

}  // namespace
}  // namespace velmora::auth
