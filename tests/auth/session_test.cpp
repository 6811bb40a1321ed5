/*
 * Tests the session table beneath the sign-in routes. startSession issues a token for an account,
 * getCurrentSession turns it back into that account's row, and endSession or
 * endSessionsWithoutActiveAccount take it away. Opening the table again on the same folder stands
 * for a program restart. The fake clock makes expiry exact, and edits to the stored user rows show
 * that a session ends with its account.
 */
#include "core/auth/session.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "auth_fixture.hpp"
#include "core/util/base64.hpp"

namespace velmora::auth {
namespace {

using testing::kHourMs;

class Sessions : public testing::AuthTest {
 protected:
  void SetUp() override {
    // Must come first: it creates the store and the clock that adding an account relies on.
    AuthTest::SetUp();
    accountId_ = addAccount("front.desk", "receptionist");
  }

  bool opens(const std::string& token) { return getCurrentSession(token).has_value(); }

  std::string accountId_;
};

TEST_F(Sessions, TokenOpensItsAccountUntilExpiry) {
  for (const bool remembered : {false, true}) {
    // The previous round may have left the clock elsewhere, and the expiry below is measured from
    // startMs_.
    clock_->set(startMs_);
    const auto session = startSession(accountId_, remembered);
    const auto bytes = util::base64UrlDecode(session.token);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 32u);
    EXPECT_EQ(session.remembered, remembered);
    EXPECT_EQ(session.expiresAt, startMs_ + (remembered ? 720 : 12) * kHourMs);

    const auto current = getCurrentSession(session.token);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->userRowId, accountId_);
    EXPECT_EQ(current->user["userId"], "front.desk");

    // The end is exclusive: the token still opens one millisecond before expiresAt and no longer
    // at expiresAt itself.
    clock_->set(session.expiresAt - 1);
    EXPECT_TRUE(opens(session.token));
    clock_->set(session.expiresAt);
    EXPECT_FALSE(opens(session.token));
    clock_->set(startMs_);  // an expired session was removed, not just skipped
    EXPECT_FALSE(opens(session.token)) << remembered;
  }
}

TEST_F(Sessions, NewSessionRevokesEveryOlderOne) {
  // An account has one session at a time, and a plain one replaces a remembered one too.
  const auto remembered = startSession(accountId_, true);
  const auto plain = startSession(accountId_, false);
  EXPECT_FALSE(opens(remembered.token));
  EXPECT_TRUE(opens(plain.token));
  const auto latest = startSession(accountId_, true);
  EXPECT_FALSE(opens(plain.token));
  EXPECT_TRUE(opens(latest.token));

  endSession(latest.token);
  EXPECT_FALSE(opens(latest.token));
  // Tokens that match no session are ignored without an error, even "AAAA", which decodes properly
  // but is too short.
  for (const char* stranger : {"", "not-a-token", "AAAA"}) {
    endSession(stranger);
    EXPECT_FALSE(opens(stranger));
  }
}

TEST_F(Sessions, OnlyRememberedOnesSurviveARestart) {
  const auto remembered = startSession(accountId_, true);
  openSessionTable(folder_);
  EXPECT_TRUE(opens(remembered.token));

  const auto plain = startSession(accountId_, false);
  openSessionTable(folder_);
  EXPECT_FALSE(opens(plain.token));
}

TEST_F(Sessions, FileIsPrivateAndHoldsNoToken) {
  const auto session = startSession(accountId_, true);
  std::string onDisk;
  // The database may keep recent rows in its side files, so these are searched and checked too.
  // They need not exist at any given moment, hence the skip.
  for (const char* name : {"sessions.db", "sessions.db-wal", "sessions.db-shm"}) {
    const auto file = folder_ / name;
    if (!std::filesystem::exists(file)) continue;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    std::ifstream in(file, std::ios::binary);
    onDisk.append(std::istreambuf_iterator<char>(in), {});
  }
  // Without this, finding no file at all would pass as finding no token.
  EXPECT_FALSE(onDisk.empty());
  EXPECT_EQ(onDisk.find(session.token), std::string::npos);
}

TEST_F(Sessions, GoneOrDeactivatedAccountEndsTheSession) {
  for (const bool remembered : {false, true}) {
    const auto session = startSession(accountId_, remembered);
    auto record = *store_->get(store::USERS_TABLE, accountId_);
    record.data["active"] = false;
    store_->put(store::USERS_TABLE, record);
    // The lookup has to remove the session, not merely refuse it, or activating the account again
    // would revive it.
    EXPECT_FALSE(opens(session.token));
    record.data["active"] = true;
    store_->put(store::USERS_TABLE, record);
    EXPECT_FALSE(opens(session.token)) << "the session stays ended";
  }
  const auto session = startSession(accountId_, true);
  store_->remove(store::USERS_TABLE, accountId_);
  EXPECT_FALSE(opens(session.token));
}

TEST_F(Sessions, EndingSessionsWithoutActiveAccountLeavesTheRest) {
  const auto session = startSession(accountId_, true);
  // With its account present and active, the session must survive the sweep.
  endSessionsWithoutActiveAccount();
  EXPECT_TRUE(opens(session.token));

  // A restore that drops the account and brings it back later does not revive the session.
  const auto account = *store_->get(store::USERS_TABLE, accountId_);
  // No token is looked up while the account is gone, so only the sweep can have ended the session.
  store_->clearAll();
  endSessionsWithoutActiveAccount();
  store_->put(store::USERS_TABLE, account);
  EXPECT_FALSE(opens(session.token)) << "ended while its account was missing";
}

}  // namespace
}  // namespace velmora::auth
