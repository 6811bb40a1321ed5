/*
 * Checks how the Drive connection is stored and when its access token is renewed. Tests put a
 * connection into the store, through connect or as a raw row, then call the token functions or a
 * listing and look at the stored row, the token read back and the refresh requests the fake
 * received. The fake clock stands still unless a test sets it, so expiry can be checked to the
 * millisecond.
 */
#include "core/backup/drive_token.hpp"

#include "core/backup/drive_files.hpp"
#include "core/backup/drive_target.hpp"

#include "drive_fixture.hpp"

namespace velmora::backup {
namespace {

using testing::driveErrorOf;
using testing::DriveTest;
using testing::kStartMs;

using DriveTokenTest = DriveTest;

TEST_F(DriveTokenTest, TokensAreStoredSealedAndReadBackInTheClear) {
  connect("access-secret", kStartMs + 1'000, "owner@example.com");
  const std::string raw = rawTokenRow();
  EXPECT_EQ(raw.find("refresh-1"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("access-secret"), std::string::npos) << raw;
  // The e-mail stays readable in the row; only the tokens are sealed.
  EXPECT_NE(raw.find("owner@example.com"), std::string::npos);
  EXPECT_EQ(readDriveToken(),
            (DriveToken{"refresh-1", "access-secret", kStartMs + 1'000, "owner@example.com"}));

  const std::string createdAt = store_->get(store::META_TABLE, DRIVE_TOKEN_ID)->createdAt;
  clock_.set(kStartMs + 5'000);
  connect("access-3");
  // Overwriting the row five seconds later keeps its first creation time.
  EXPECT_EQ(store_->get(store::META_TABLE, DRIVE_TOKEN_ID)->createdAt, createdAt);
  writeDriveToken(std::nullopt);
  EXPECT_EQ(driveAccountLabel(), std::nullopt);
}

TEST_F(DriveTokenTest, UnreadableTokensCountAsNotConnected) {
  struct Case {
    const char* why;
    Json data;
    std::optional<std::string> label;
  };
  // Plain tokens still count as a connection, which here only lacks an e-mail for its label. In
  // the other cases no usable refresh token can be read, and a readable e-mail does not make up
  // for that.
  const Case cases[] = {
      {"stored in the clear by an older version",
       {{"refreshToken", "refresh-0"},
        {"accessToken", "access-0"},
        {"expiresAt", 1},
        {"email", nullptr}},
       "Google Drive"},
      {"sealed by another device's key",
       {{"refreshToken", {{"sealed", 1}, {"iv", "AAAA"}, {"data", "AAAA"}}}, {"email", "a@b.c"}},
       std::nullopt},
      {"an empty refresh token", {{"refreshToken", ""}, {"email", "a@b.c"}}, std::nullopt},
      {"no object at all", Json::array({1}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    store_->put(store::META_TABLE, {"drive-token", c.data, "t", "t"});
    EXPECT_EQ(driveAccountLabel(), c.label);
    if (!c.label) {
      EXPECT_EQ(driveErrorOf([] { listDriveBackups(); }), "Google Drive is not connected.");
    }
  }
}

TEST_F(DriveTokenTest, PlainTokensOfAnOlderVersionAreSealedAtTheNextWrite) {
  store_->put(store::META_TABLE, {"drive-token",
                                  {{"refreshToken", "refresh-0"},
                                   {"accessToken", "access-0"},
                                   {"expiresAt", kStartMs - 1},
                                   {"email", "a@b.c"}},
                                  "t",
                                  "t"});
  // The token expired a millisecond ago, so this call refreshes, and storing the result seals the
  // old plain refresh token as well.
  EXPECT_EQ(driveAccessToken(), "access-2");
  const auto refresh = fake_.seenAt("/oauth/google/refresh");
  ASSERT_EQ(refresh.size(), 1U);
  EXPECT_EQ(refresh[0].body, R"({"refreshToken":"refresh-0"})");
  const std::string raw = rawTokenRow();
  EXPECT_EQ(raw.find("refresh-0"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("access-2"), std::string::npos) << raw;
  // The refresh answer names no refresh token, so the old one is kept.
  EXPECT_EQ(readDriveToken()->refreshToken, "refresh-0");
}

TEST_F(DriveTokenTest, RefreshesOnlyOnceTheAccessTokenHasExpired) {
  struct Case {
    const char* why;
    std::optional<std::string> accessToken;
    std::int64_t expiresAt;
    bool refreshes;
  };
  // A token is used only while its expiry lies after the current time: kStartMs + 1 passes,
  // kStartMs itself does not. Without an access token the expiry makes no difference.
  const Case cases[] = {
      {"valid for one more millisecond", "access-1", kStartMs + 1, false},
      {"expiring now", "access-1", kStartMs, true},
      {"no access token", std::nullopt, kStartMs + 3'600'000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    connect(c.accessToken, c.expiresAt);
    const auto before = fake_.seenAt("/oauth/google/refresh").size();
    fake_.files = {};
    listDriveBackups();
    EXPECT_EQ(fake_.seenAt("/oauth/google/refresh").size() - before, c.refreshes ? 1U : 0U);
    EXPECT_EQ(fake_.seenAt("/drive/v3/files").back().authorization,
              c.refreshes ? "Bearer access-2" : "Bearer access-1");
    if (c.refreshes) {
      // The answered 3,600 s are stored a minute short, as 3,540,000 ms, so renewal comes before
      // the token really ends.
      EXPECT_EQ(readDriveToken(),
                (DriveToken{"refresh-1", "access-2", kStartMs + 3'540'000, "owner@example.com"}));
    }
  }
}

TEST_F(DriveTokenTest, ARefreshWithoutLifetimeIsStoredAsExpiredAndARefusalChangesNothing) {
  connect(std::nullopt, 0);
  fake_.refreshAnswer = {200, R"({"accessToken":"access-5"})"};
  EXPECT_EQ(driveAccessToken(), "access-5");
  // A missing lifetime counts as 0, and the minute taken off puts the expiry in the past. The
  // token serves this call, but the next one refreshes again, hence two requests.
  EXPECT_EQ(readDriveToken()->expiresAt, kStartMs - 60'000);
  EXPECT_EQ(driveAccessToken(), "access-5");
  EXPECT_EQ(fake_.seenAt("/oauth/google/refresh").size(), 2U);

  const std::string before = rawTokenRow();
  // A refusal's own sentence is passed on, while a body that is not JSON gives a general one with
  // the status. The stored row stays in both cases, even when access was revoked.
  fake_.refreshAnswer = {401, R"({"error":"Google access was revoked.","code":"revoked"})"};
  EXPECT_EQ(driveErrorOf([] { driveAccessToken(); }), "Google access was revoked.");
  fake_.refreshAnswer = {502, "<html>"};
  EXPECT_EQ(driveErrorOf([] { driveAccessToken(); }), "Request failed (502)");
  EXPECT_EQ(rawTokenRow(), before);
}

TEST_F(DriveTokenTest, ADisconnectWhileARefreshRunsIsNotUndone) {
  connect(std::nullopt, 0);
  // The hook removes the connection while the refresh is being answered. The caller still gets its
  // token, but storing it then would bring the connection back.
  fake_.onRefresh = [] { writeDriveToken(std::nullopt); };
  EXPECT_EQ(driveAccessToken(), "access-2");
  EXPECT_EQ(readDriveToken(), std::nullopt);
}

}  // namespace
}  // namespace velmora::backup
