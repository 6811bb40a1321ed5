/*
 * Puts an installer on disk in a folder open to its owner alone, and runs it as a process of its
 * own. Storing opens the folder once and then works through that descriptor, so the folder that
 * was checked is the one cleaned and written to, even if its path is changed meanwhile. Starting
 * is a separate step that takes the returned path. Failures are thrown as UpdateError; a file that
 * could not be written in full is unlinked first.
 */
#include "host/plugins/updater/installer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/util/random.hpp"
#include "host/plugins/updater/update_error.hpp"

extern char** environ;

namespace velmora::updater {
namespace {

constexpr std::string_view kPrefix = "installer-";

// Owns one descriptor and closes it on destruction. A negative number means it owns none, which is
// also what a failed open leaves here, so callers check get() before use.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Reports a failed close, which can be the first sign of a failed write.
  int release() {
    const int result = ::close(fd_);
    // The number may be given to another open as soon as it is closed, so the destructor must not
    // close it again, even when this close failed.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

[[noreturn]] void storeFailed(const std::string& what, int error) {
  throw UpdateError("The update could not be stored: " + what + ": " + std::strerror(error) + ".");
}

Fd privateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.parent_path(), error);
  if (error) storeFailed(folder.parent_path().string(), error.value());
  // Only the last folder is made with 0700; missing parents get the usual permissions. One that
  // exists already is accepted here because the checks below look at what was really opened.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) storeFailed(folder.string(), errno);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) storeFailed(folder.string(), errno);
  struct stat info {};
  if (::fstat(dir.get(), &info) != 0) storeFailed(folder.string(), errno);
  if (info.st_uid != ::geteuid()) storeFailed(folder.string(), EPERM);
  // The mask also covers the set-id and sticky bits, so a folder at 0755 or 01700 is brought back
  // to exactly 0700.
  if ((info.st_mode & 07777) != 0700 && ::fchmod(dir.get(), 0700) != 0) {
    storeFailed(folder.string(), errno);
  }
  return dir;
}

// Best effort: a file that cannot be listed or removed is left, and storing goes on under a new
// name.
void removeEarlierDownloads(int dirFd) {
  // fdopendir takes over the descriptor it gets and closedir closes it, so the listing works on a
  // duplicate and dirFd stays open for the caller.
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> list(::fdopendir(listFd), ::closedir);
  if (!list) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(list.get())) {
    const std::string_view name(entry->d_name);
    if (name.starts_with(kPrefix)) ::unlinkat(dirFd, entry->d_name, 0);
  }
}

}  // namespace

std::filesystem::path storePrivately(const std::filesystem::path& folder,
                                     std::span<const std::uint8_t> bytes) {
  Fd dir = privateFolder(folder);
  removeEarlierDownloads(dir.get());

  // The cleanup recognises files by "installer-", so the name made here must begin that way to be
  // removed next time.
  const std::string name = util::randomId(kPrefix.substr(0, kPrefix.size() - 1));
  auto path = folder / name;
  Fd file(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0700));
  if (file.get() < 0) storeFailed(path.string(), errno);
  // The umask may have taken bits away.
  if (::fchmod(file.get(), 0700) != 0) storeFailed(path.string(), errno);
  std::size_t written = 0;
  // write may take fewer bytes than asked: if it stores 60 of 100, the next round starts at offset
  // 60. An interrupted call is repeated, and a result of zero counts as an I/O error so that the
  // loop cannot spin.
  while (written < bytes.size()) {
    const auto n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::unlinkat(dir.get(), name.c_str(), 0);
      storeFailed(path.string(), error);
    }
    written += static_cast<std::size_t>(n);
  }
  // The file must be closed before its path is handed out, since Linux refuses to run a file that
  // is open for writing. errno is saved below because unlinkat may overwrite it.
  if (::fsync(file.get()) != 0 || file.release() != 0) {
    const int error = errno;
    ::unlinkat(dir.get(), name.c_str(), 0);
    storeFailed(path.string(), error);
  }
  return path;
}

// A mode other than these two yields no switches, so the installer is then started without
// arguments.
std::vector<std::string> installerArguments(std::string_view installMode) {
  if (installMode == "passive") return {"/P"};
  if (installMode == "quiet") return {"/S"};
  return {};
}

pid_t startDetached(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0)
    throw UpdateError("The installer could not be started.");
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    throw UpdateError("The installer could not be started.");
  }
  // From here on both objects are released on each way out, including the throws below.
  const std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> ownAttributes(
      &attributes, posix_spawnattr_destroy);
  const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)>
      ownActions(&actions, posix_spawn_file_actions_destroy);

  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // These calls return an error number instead of setting errno. The first one that is not zero is
  // carried through, and the steps after it are skipped.
  int failed = posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Without this and the next step, the new program would inherit the blocked and ignored signals
  // of this process.
  failed = failed != 0 ? failed : posix_spawnattr_setsigmask(&attributes, &none);
  failed = failed != 0 ? failed : posix_spawnattr_setsigdefault(&attributes, &all);
  failed = failed != 0
               ? failed
               : posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The window's and the database's descriptors stay with this process.
  failed = failed != 0 ? failed : posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (failed != 0) {
    throw UpdateError(std::string("The installer could not be started: ") + std::strerror(failed) +
                      ".");
  }

  const std::string file = program.string();
  // argv holds plain pointers into file and arguments, so both must stay unchanged until
  // posix_spawn returns. The null pointer ends the list.
  std::vector<char*> argv{const_cast<char*>(file.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  failed = posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), environ);
  if (failed != 0) {
    throw UpdateError(std::string("The installer could not be started: ") + std::strerror(failed) +
                      ".");
  }
  return pid;
}

}  // namespace velmora::updater
