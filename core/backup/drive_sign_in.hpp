#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Connecting a Google account: the cloud service runs the sign-in in the system browser, and the
// core claims the tokens it keeps for one state value.
namespace velmora::backup {

inline constexpr std::chrono::milliseconds DRIVE_SIGN_IN_POLL{2'500};
inline constexpr std::int64_t DRIVE_SIGN_IN_TIME_LIMIT_MS = 300'000;

// How a sign-in tells the time and waits; tests put a fake clock behind both.
struct SignInTiming {
  std::function<std::int64_t()> now;
  // Waits that long; false when the sign-in is to end instead (replaced, or the program exits).
  std::function<bool(std::chrono::milliseconds)> pause;
};

// The address that runs the sign-in for `state` in the system browser.
std::string driveSignInUrl(std::string_view state);

// Claims the tokens for `state` every poll period until a claim brings a refresh token or the time
// limit has passed, stores the connection and answers its account label. A claim that fails
// counts as not ready yet. Nothing when a pause was cut short. Throws DriveError "Google sign-in
// was not completed in time."; store failures pass on. A sign-in begun `beforeFirstAccount` is
// stored only while there is still no account, else it throws DriveError.
std::optional<std::string> awaitDriveSignIn(std::string_view state, const SignInTiming& timing,
                                            bool beforeFirstAccount = false);

enum class SignInState { idle, waiting, done, failed };
struct DriveSignInStatus {
  SignInState state = SignInState::idle;
  std::optional<std::string> error;  // the sentence of a failed sign-in
};

// Who asks for a sign-in: the key an earlier start answered to this caller (empty when none),
// and the signed-in account (empty before any account exists).
struct SignInCaller {
  std::string key;
  std::string account;
};
struct SignInStart {
  std::string url;  // the address to open
  std::string key;  // names this caller to a later start
};

// Starts a sign-in on the background worker and answers at once. A sign-in still waiting is
// replaced only for the caller that started it (the same key, or the same account); the worker
// ends it at its next pause. Anybody else gets nothing until that wait has ended.
std::optional<SignInStart> startDriveSignIn(const SignInCaller& caller = {});
// The latest sign-in since the program started.
DriveSignInStatus driveSignInStatus();
// Ends a waiting sign-in and joins the worker; for the program's exit (and tests). A later start
// brings the worker back.
void stopDriveSignIns();

// For tests: while it lives, the worker reads the process clock as usual but hands every pause to
// `pause` instead of waiting for real.
class ScopedSignInPause {
 public:
  explicit ScopedSignInPause(std::function<void(std::chrono::milliseconds)> pause);
  ~ScopedSignInPause();
  ScopedSignInPause(const ScopedSignInPause&) = delete;
  ScopedSignInPause& operator=(const ScopedSignInPause&) = delete;
};

}  // namespace velmora::backup
