/*
 * Runs Google sign-ins one at a time on a background thread. A start draws a random state value,
 * queues it as the pending job and returns the address to open; the thread polls the cloud service
 * with that state, stores the tokens and publishes the outcome for status calls. One mutex guards
 * what the threads share, and a generation number tells a running job that it was replaced or
 * stopped. The mutex is released while a job runs, so starts and status calls get through during
 * its network calls.
 */
#include "core/backup/drive_sign_in.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/auth/gate.hpp"
#include "core/backup/drive_ids.hpp"
#include "core/backup/drive_target.hpp"
#include "core/backup/drive_token.hpp"
#include "core/net/cloud_client.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"

namespace velmora::backup {
namespace {

constexpr const char* kSetUpMeanwhile =
    "The salon was set up before the Google sign-in ended. Connect Google Drive again in "
    "Settings.";

// The connection a claim answer brings, when it brings one.
std::optional<DriveToken> claimedToken(const std::optional<Json>& answer, std::int64_t nowMs) {
  if (!answer || !answer->is_object()) return std::nullopt;
  const Json& data = *answer;
  const auto text = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = data.find(name);
    if (found == data.end() || !found->is_string() ||
        found->get_ref<const std::string&>().empty()) {
      return std::nullopt;
    }
    return found->get<std::string>();
  };
  // Only a JSON true counts as ready. Any other value, or a missing or empty refresh token, reads
  // as not ready yet, and the polling goes on.
  const auto ready = data.find("ready");
  if (ready == data.end() || *ready != true) return std::nullopt;
  auto refreshToken = text("refreshToken");
  if (!refreshToken) return std::nullopt;
  const auto expiresIn = data.find("expiresIn");
  // Without a numeric lifetime 0 seconds is taken. That puts the expiry before now, so the first
  // use of the connection fetches a new access token.
  return DriveToken{std::move(*refreshToken), text("accessToken"),
                    driveExpiry(nowMs, expiresIn != data.end() && expiresIn->is_number()
                                           ? expiresIn->get<double>()
                                           : 0.0),
                    text("email")};
}

// One background thread for sign-ins, so a request never waits on the cloud service.
class SignInWorker {
 public:
  SignInWorker() = default;
  SignInWorker(const SignInWorker&) = delete;
  SignInWorker& operator=(const SignInWorker&) = delete;
  ~SignInWorker() { stop(); }

  std::optional<SignInStart> start(const SignInCaller& caller) {
    std::string state = randomHex();
    std::lock_guard lock(mutex_);
    if (status_.state == SignInState::waiting && !startedBy(caller)) return std::nullopt;
    // Raising the generation makes a running job stale: if it has 4, this one gets 5 and
    // current(4) turns false. A job queued but not yet taken is overwritten.
    pending_ = Job{state, ++generation_, caller.account.empty()};
    status_ = {SignInState::waiting, std::nullopt};
    // Each start draws a new key, so the key of a replaced sign-in no longer matches.
    starter_ = {randomHex(), caller.account};
    // Not joinable before the first start and after stop(), which moves the thread out.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
    return SignInStart{driveSignInUrl(state), starter_.key};
  }

  DriveSignInStatus status() {
    std::lock_guard lock(mutex_);
    return status_;
  }

  void stop() {
    // Joined through a local and without the mutex: run() needs the mutex to leave its wait, so a
    // join under the lock would hang.
    std::thread ending;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      ++generation_;
      pending_.reset();
      // Only a waiting sign-in falls back to idle; a done or failed outcome stays readable.
      if (status_.state == SignInState::waiting) status_ = {};
      ending = std::move(thread_);
      wake_.notify_all();
    }
    if (ending.joinable()) ending.join();
    std::lock_guard lock(mutex_);
    // Lowered only after the join, because the thread must see it to leave its loop. Left raised,
    // it would end the next thread at once.
    stopping_ = false;
  }

  void setTestPause(std::function<void(std::chrono::milliseconds)> pause) {
    std::lock_guard lock(mutex_);
    testPause_ = std::move(pause);
  }

 private:
  struct Job {
    std::string state;
    std::uint64_t generation = 0;
    bool beforeFirstAccount = false;  // started by nobody signed in
  };

  // Call with mutex_ held, as for startedBy.
  bool current(std::uint64_t generation) const { return !stopping_ && generation == generation_; }

  bool startedBy(const SignInCaller& caller) const {
    // The tests for empty keep two callers without a key or account from passing as the same one,
    // since two empty strings are equal.
    return (!caller.key.empty() && caller.key == starter_.key) ||
           (!caller.account.empty() && caller.account == starter_.account);
  }

  bool pause(std::uint64_t generation, std::chrono::milliseconds length) {
    std::unique_lock lock(mutex_);
    if (testPause_) {
      // Copied and called without the lock, so the function can block or be replaced without
      // holding up other calls.
      const auto testPause = testPause_;
      lock.unlock();
      testPause(length);
      lock.lock();
    } else {
      // start() and stop() notify wake_, so a stale job ends its wait at once instead of sitting
      // out the period.
      wake_.wait_for(lock, length, [&] { return !current(generation); });
    }
    return current(generation);
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      // The condition also covers a job queued before the thread got here, whose notification
      // nobody was waiting for.
      wake_.wait(lock, [&] { return stopping_ || pending_; });
      if (stopping_) return;
      const Job job = std::move(*pending_);
      pending_.reset();
      lock.unlock();

      DriveSignInStatus outcome{SignInState::done, std::nullopt};
      bool ended = false;
      try {
        const SignInTiming timing{[] { return util::nowMs(); },
                                  [&](auto length) { return pause(job.generation, length); }};
        // No label means a pause was cut short; such a job has no outcome to publish.
        ended = !awaitDriveSignIn(job.state, timing, job.beforeFirstAccount);
      } catch (const DriveError& error) {
        outcome = {SignInState::failed, error.what()};
      } catch (const std::exception&) {
        // Store failures end up here. An exception that left the thread function would terminate
        // the program.
        outcome = {SignInState::failed, "Could not read or save data on this device."};
      }

      lock.lock();
      // A start or stop may have come during the last claim, after the last pause. The older
      // outcome must not overwrite the status it set.
      if (!ended && job.generation == generation_) status_ = outcome;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stopping_ = false;
  std::uint64_t generation_ = 0;
  std::optional<Job> pending_;
  DriveSignInStatus status_;
  SignInCaller starter_;  // of the latest sign-in
  std::function<void(std::chrono::milliseconds)> testPause_;
};

SignInWorker& worker() {
  static SignInWorker instance;
  return instance;
}

// A connection that anyone could start before the first account is no connection of the salon
// set up meanwhile.
void keepUnlessSetUp(const DriveToken& token) {
  // The account check and the write share one write lock, so no other write sequence can come
  // between them.
  const bool kept = store::withWriteLock([&] {
    auto& records = *store::getStore();
    if (!auth::noAccountYet(records)) return false;
    putDriveToken(records, token);
    return true;
  });
  if (!kept) throw DriveError(kSetUpMeanwhile);
}

}  // namespace

std::string driveSignInUrl(std::string_view state) {
  return net::getCloudBaseUrl() + "/oauth/google/start?state=" + std::string(state);
}

std::optional<std::string> awaitDriveSignIn(std::string_view state, const SignInTiming& timing,
                                            bool beforeFirstAccount) {
  const std::string claimPath = "/oauth/google/claim?state=" + std::string(state);
  const std::int64_t deadline = timing.now() + DRIVE_SIGN_IN_TIME_LIMIT_MS;
  while (timing.now() < deadline) {
    // The pause comes before the claim, so the first claim is made 2.5 s after the start. If
    // claims took no time, 300,000 / 2,500 = 120 of them would fit.
    if (!timing.pause(DRIVE_SIGN_IN_POLL)) return std::nullopt;
    std::optional<Json> answer;
    try {
      answer = net::cloudRequest(claimPath);
    } catch (const net::CloudApiError&) {
      continue;  // offline or refused: the sign-in may still complete
    }
    if (auto token = claimedToken(answer, timing.now())) {
      if (beforeFirstAccount) {
        keepUnlessSetUp(*token);
      } else {
        writeDriveToken(*token);
      }
      // The connection is stored by now, so the worker reports "done" only once it can be read.
      return token->email.value_or(std::string(DRIVE_TARGET_LABEL));
    }
  }
  throw DriveError("Google sign-in was not completed in time.");
}

std::optional<SignInStart> startDriveSignIn(const SignInCaller& caller) {
  return worker().start(caller);
}

DriveSignInStatus driveSignInStatus() { return worker().status(); }

void stopDriveSignIns() { worker().stop(); }

ScopedSignInPause::ScopedSignInPause(std::function<void(std::chrono::milliseconds)> pause) {
  worker().setTestPause(std::move(pause));
}

// An empty function brings the timed wait back.
ScopedSignInPause::~ScopedSignInPause() { worker().setTestPause(nullptr); }

}  // namespace velmora::backup
