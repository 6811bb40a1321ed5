/*
 * Tests the wait for a Google sign-in on two levels. awaitDriveSignIn is called directly with a
 * timing whose pause moves the fake clock, which makes the number of claims and the stored expiry
 * exact. startDriveSignIn waits on a worker thread instead, where the tests poll the status and
 * check who may replace a waiting sign-in. A pause comes before each claim, and none of them lasts
 * its real length.
 */
#include "core/backup/drive_sign_in.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/backup/drive_target.hpp"

#include "drive_fixture.hpp"

namespace velmora::backup {
namespace {

using testing::DriveTest;
using testing::kStartMs;
using testing::Scripted;

class DriveSignInTest : public DriveTest {
 protected:
  // The fake clock moves on only when the sign-in pauses.
  SignInTiming timing() {
    // The first function tells the time and the second pauses, answering true to go on or false to
    // end the sign-in. Moving the clock by exactly the pause puts the claims 2,500 ms apart.
    return {[] { return util::nowMs(); },
            [this](std::chrono::milliseconds length) {
              pauses_.push_back(length);
              clock_.set(util::nowMs() + length.count());
              return true;
            }};
  }
  std::vector<std::chrono::milliseconds> pauses_;
};

TEST_F(DriveSignInTest, ClaimsUntilOneBringsARefreshToken) {
  const std::string ready =
      R"({"ready":true,"refreshToken":"refresh-9","accessToken":"access-9","expiresIn":3600,)"
      R"("email":"owner@example.com"})";
  struct Case {
    const char* why;
    std::vector<Scripted> claims;
    std::optional<DriveToken> stored;  // with expiresAt counted from the start
    const char* label;
  };
  // The expiry is the time of the successful claim plus the lifetime less a minute. Seven claims
  // take 7 × 2,500 = 17,500 ms, and 3,600 s less 60 s leave 3,540,000 ms, so the first case
  // expires 3,557,500 ms after the start. Without a lifetime, 2,500 - 60,000 already lies in the
  // past.
  const Case cases[] = {
      {"failures and half answers do not end the wait",
       {{503, R"({"error":"Busy."})"},
        {200, "<html>"},
        {200, "[1]"},
        {200, R"({"ready":false})"},
        {200, R"({"ready":true})"},
        {200, R"({"ready":"yes","refreshToken":"r"})"},
        {200, ready}},
       DriveToken{"refresh-9", "access-9", 7 * 2'500 + 3'540'000, "owner@example.com"},
       "owner@example.com"},
      {"no lifetime, access token or e-mail: stored as expired, labelled Google Drive",
       {{200, R"({"ready":true,"refreshToken":"refresh-9"})"}},
       DriveToken{"refresh-9", std::nullopt, 2'500 - 60'000, std::nullopt},
       "Google Drive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    clock_.set(kStartMs);
    pauses_.clear();
    fake_.scriptClaims(c.claims);
    EXPECT_EQ(awaitDriveSignIn("abc123", timing()), c.label);
    DriveToken expected = *c.stored;
    expected.expiresAt += kStartMs;
    EXPECT_EQ(readDriveToken(), expected);
    // One pause of the same length per claim, after failures too: the wait neither speeds up nor
    // backs off.
    EXPECT_EQ(pauses_, std::vector(c.claims.size(), DRIVE_SIGN_IN_POLL));
  }
  const auto claims = fake_.seenAt("/oauth/google/claim");
  ASSERT_FALSE(claims.empty());
  EXPECT_EQ(claims.front().method, "GET");
  EXPECT_EQ(claims.front().target, "/oauth/google/claim?state=abc123");
}

TEST_F(DriveSignInTest, GivesUpAfterFiveMinutesWithoutStoringAnything) {
  try {
    awaitDriveSignIn("abc123", timing());
    ADD_FAILURE() << "the sign-in ended without a claim";
  } catch (const DriveError& error) {
    EXPECT_STREQ(error.what(), "Google sign-in was not completed in time.");
  }
  // The first claim comes one period after the start, the last at the deadline itself.
  EXPECT_EQ(fake_.seenAt("/oauth/google/claim").size(), 120U);
  EXPECT_EQ(util::nowMs(), kStartMs + DRIVE_SIGN_IN_TIME_LIMIT_MS);
  EXPECT_EQ(readDriveToken(), std::nullopt);
}

TEST_F(DriveSignInTest, APauseCutShortEndsTheSignInWithoutAClaim) {
  const SignInTiming stopped{[] { return util::nowMs(); },
                             [](std::chrono::milliseconds) { return false; }};
  // A stop gives an empty result and no error, and as the pause comes first, nothing has been
  // claimed yet.
  EXPECT_EQ(awaitDriveSignIn("abc123", stopped), std::nullopt);
  EXPECT_TRUE(fake_.seenAt("/oauth/google/claim").empty());
}

// The worker, as the connect route starts it: the request returns at once with the address.
class DriveSignInWorkerTest : public DriveSignInTest {
 protected:
  void TearDown() override {
    stopDriveSignIns();
    DriveSignInTest::TearDown();
  }
  DriveSignInStatus settled() {
    // The worker has its own thread, so this polls in real time, for about 10 s at most (2,000 × 5
    // ms). A worker still waiting then is reported as such, and the test's own check fails.
    for (int i = 0; i < 2'000 && driveSignInStatus().state == SignInState::waiting; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return driveSignInStatus();
  }
  ScopedSignInPause pause_{
      [this](std::chrono::milliseconds length) { clock_.set(util::nowMs() + length.count()); }};
};

TEST_F(DriveSignInWorkerTest, StartAnswersTheAddressAndTheWorkerStoresTheConnection) {
  fake_.scriptClaims({{200, R"({"ready":false})"},
                      {200, R"({"ready":true,"refreshToken":"refresh-9","email":"a@b.c"})"}});
  const std::string url = startDriveSignIn().value().url;
  const std::string prefix = fake_.url() + "/oauth/google/start?state=";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  const std::string state = url.substr(prefix.size());
  EXPECT_EQ(state.size(), 48U);
  EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos);

  const auto status = settled();
  EXPECT_EQ(status.state, SignInState::done);
  EXPECT_EQ(driveAccountLabel(), "a@b.c");
  EXPECT_EQ(fake_.seenAt("/oauth/google/claim").back().target,
            "/oauth/google/claim?state=" + state);
  EXPECT_NE(startDriveSignIn().value().url, url) << "every sign-in has a state value of its own";
}

TEST_F(DriveSignInWorkerTest, ATimedOutSignInReportsItsSentence) {
  // No claim is scripted, so the fake keeps answering "not yet" while pause_ drives the fake clock
  // to the limit.
  ASSERT_TRUE(startDriveSignIn());
  const auto status = settled();
  EXPECT_EQ(status.state, SignInState::failed);
  EXPECT_EQ(status.error, "Google sign-in was not completed in time.");
}

TEST_F(DriveSignInWorkerTest, ANewSignInReplacesOneStillWaiting) {
  std::mutex mutex;
  std::condition_variable changed;
  int pauses = 0;
  bool released = false;
  // The first sign-in is held in its first pause until the second has started.
  const ScopedSignInPause gate([&](std::chrono::milliseconds length) {
    std::unique_lock lock(mutex);
    // Counts the pauses of all workers, but only the very first one blocks. Waiting gives the
    // mutex back, so later workers can pass.
    if (++pauses == 1) {
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    }
    // Set under the mutex, so that two workers pausing at once cannot both add to the same old
    // time.
    clock_.set(util::nowMs() + length.count());
  });
  fake_.scriptClaims({{200, R"({"ready":true,"refreshToken":"refresh-9"})"}});
  const auto first = startDriveSignIn({.key = "", .account = "user-owner"});
  ASSERT_TRUE(first);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return pauses == 1; });
  }
  // Anybody else waits until the first sign-in has ended; its own caller may start again.
  EXPECT_FALSE(startDriveSignIn());
  EXPECT_FALSE(startDriveSignIn({.key = "guessed", .account = ""}));
  EXPECT_FALSE(startDriveSignIn({.key = "", .account = "user-other"}));
  const auto byKey = startDriveSignIn({.key = first->key, .account = ""});
  ASSERT_TRUE(byKey);
  EXPECT_NE(byKey->key, first->key);
  EXPECT_FALSE(startDriveSignIn({.key = first->key, .account = ""})) << "a key serves once";
  // The key of the second start opens a third one, so this is the address of the last sign-in, the
  // one expected to claim.
  const std::string second = startDriveSignIn({.key = byKey->key, .account = ""}).value().url;
  {
    // Changed under the mutex so the held worker cannot miss it between checking the condition and
    // going to sleep.
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();

  EXPECT_EQ(settled().state, SignInState::done);
  const auto claims = fake_.seenAt("/oauth/google/claim");
  ASSERT_EQ(claims.size(), 1U) << "the replaced sign-in claims nothing more";
  EXPECT_TRUE(second.ends_with(claims[0].target.substr(claims[0].target.find('=') + 1)));
  // Once the wait has ended, anybody may start.
  EXPECT_TRUE(startDriveSignIn());
}

}  // namespace
}  // namespace velmora::backup
