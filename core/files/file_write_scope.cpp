/*
 * Decides which paths may be written, and replaces a file in one step so that its old content
 * stays until the new one is complete. A path is normalised, looked up among the granted files and
 * folders, and then handed to replaceInFolder, which fills a temporary file and renames it over
 * the target. The list of granted folders is saved through the same routine and read back by the
 * constructor. One mutex guards both grant lists; writeFile and copyFile hold it for the lookup,
 * not while they write.
 */
#include "core/files/file_write_scope.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/json.hpp"
#include "core/util/random.hpp"

namespace velmora::files {
namespace {

namespace fs = std::filesystem;

// Takes the reason from errno, so call it straight after the failed call, before anything else can
// change errno.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Leaves -1 behind, so the destructor does not close the same number a second time.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Cuts the name to 64 bytes so that a long one does not outgrow the file system's limit once the
// suffix is added: a 200-byte name gives 1 + 64 + 1 bytes before the suffix.
std::string temporaryName(const std::string& name) {
  const auto suffix = util::randomId("tmp");
  return "." + name.substr(0, 64) + "." + suffix;
}

// A single write may take only part of the bytes, so the loop goes on with the rest; a write
// interrupted by a signal is tried again.
void writeAll(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot write the file");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

// Writes through a temporary file in the folder open as `dir`; nothing follows a link.
void replaceInFolder(int dir, const std::string& name, const std::function<void(int fd)>& fill) {
  struct stat existing {};
  const bool exists = ::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  // A name that does not exist yet passes; a link, a folder or a device under that name is refused
  // before anything is created.
  if (exists && !S_ISREG(existing.st_mode)) {
    throw ScopeError("The path is not a file that can be written.");
  }
  const std::string temporary = temporaryName(name);
  // O_EXCL makes a name already in use an error, so a file that is already there is never
  // overwritten as the temporary one.
  Descriptor out(
      ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) fail("cannot create a temporary file");
  try {
    // A replaced file keeps who may read it.
    if (exists && ::fchmod(out.get(), existing.st_mode & 07777) != 0) fail("cannot set the mode");
    fill(out.get());
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (::fsync(out.get()) != 0) fail("cannot flush the file");
    // Released first, so that a failing close is reported here and the destructor does not close
    // again.
    if (::close(out.release()) != 0) fail("cannot close the file");
    if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) fail("cannot replace the file");
  } catch (...) {
    ::unlinkat(dir, temporary.c_str(), 0);
    // The exception took its errno when it was made, so the unlink above cannot change the reason
    // reported.
    throw;
  }
  ::fsync(dir);
}

// Whether `path` is `folder` or lies inside it, compared part by part.
bool isWithin(const fs::path& path, const fs::path& folder) {
  // Whole parts are compared, not characters: "/data/apple" is not within "/data/app", while
  // "/data/app/x" is.
  auto part = path.begin();
  for (const auto& wanted : folder) {
    if (wanted.empty()) continue;  // the empty part a trailing separator leaves
    if (part == path.end() || *part != wanted) return false;
    ++part;
  }
  return true;
}

// The path with every link it passes through followed, as far as it exists.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  auto real = fs::weakly_canonical(path, error);
  return error ? path : real;
}

// Entries that are not text, not absolute or already listed are skipped one by one, so a bad entry
// does not cost the others.
std::vector<fs::path> readFolders(const fs::path& file) {
  std::vector<fs::path> folders;
  std::ifstream in(file);
  if (!in) return folders;
  std::stringstream text;
  text << in.rdbuf();
  const auto list = util::parseJson(text.str());
  if (!list || !list->is_array()) return folders;
  for (const auto& entry : *list) {
    if (!entry.is_string()) continue;
    if (auto folder = normalisedFolder(entry.get<std::string>())) {
      if (std::find(folders.begin(), folders.end(), *folder) == folders.end()) {
        folders.push_back(std::move(*folder));
      }
    }
  }
  return folders;
}

bool isSlugCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isDayBackupName(std::string_view name) {
  constexpr std::string_view kExtension = ".vlbackup";
  constexpr std::string_view kDay = "-YYYY-MM-DD";
  if (!name.ends_with(kExtension)) return false;
  name.remove_suffix(kExtension.size());
  // At least one character must remain for the salon, which also makes front() and back() below
  // valid.
  if (name.size() <= kDay.size()) return false;
  // For "ab-1234-56-78.vlbackup", 13 characters remain without the extension; the last 11 are the
  // day and "ab" is the salon.
  const auto day = name.substr(name.size() - kDay.size());
  // kDay serves as the pattern: a "-" must match exactly and each letter stands for one digit.
  // Only the shape is checked, not the calendar.
  for (std::size_t i = 0; i < kDay.size(); ++i) {
    const bool dash = kDay[i] == '-';
    if (dash ? day[i] != '-' : !isDigit(day[i])) return false;
  }
  const auto salon = name.substr(0, name.size() - kDay.size());
  if (salon.front() == '-' || salon.back() == '-' || salon.find("--") != std::string_view::npos) {
    return false;
  }
  return std::all_of(salon.begin(), salon.end(),
                     [](char c) { return c == '-' || isSlugCharacter(c); });
}

std::optional<fs::path> normalisedFolder(const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  // Looked for before normalising, because lexically_normal would fold "a/.." away, which can name
  // another place when "a" is a link.
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
  }
  fs::path normal = path.lexically_normal();
  // "/a/./b/" normalises to "/a/b/", whose last part is empty, and parent_path turns that into
  // "/a/b". The root has no file name either and is kept as it is.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::optional<fs::path> normalisedTarget(const fs::path& path) {
  auto normal = normalisedFolder(path);
  // The path as given is examined here, since normalisedFolder has already dropped the ending that
  // tells "/a/b/" or "/a/b/." from the file "/a/b".
  if (!normal || !path.has_filename() || path.filename() == "." || *normal == normal->root_path()) {
    return std::nullopt;
  }
  return normal;
}

// dataFolder_ is worked out from listFile_, so listFile_ must stay declared before it; both are
// needed before the body filters the list.
FileWriteScope::FileWriteScope(fs::path grantedFoldersFile)
    : listFile_(std::move(grantedFoldersFile)),
      dataFolder_(normalisedFolder(fs::absolute(listFile_).parent_path()).value_or(fs::path())) {
  // A list written before this rule, or by hand, may name the data folder: it is not granted.
  for (auto& folder : readFolders(listFile_)) {
    if (!insideDataFolder(folder)) folders_.push_back(std::move(folder));
  }
}

bool FileWriteScope::insideDataFolder(const fs::path& folder) const {
  // An empty folder has no parts to compare, so isWithin would answer true for every path.
  if (dataFolder_.empty()) return false;
  // The second comparison follows links on both sides, so a link elsewhere that leads into the
  // data folder is caught too.
  return isWithin(folder, dataFolder_) || isWithin(resolved(folder), resolved(dataFolder_));
}

// The grant is kept in memory only and is not written to the list file; a path that cannot be
// normalised is ignored without an error.
void FileWriteScope::grantFile(const fs::path& file) {
  const auto normal = normalisedTarget(file);
  if (!normal) return;
  std::lock_guard lock(mutex_);
  if (std::find(files_.begin(), files_.end(), *normal) == files_.end()) files_.push_back(*normal);
}

bool FileWriteScope::grantFolder(const fs::path& folder) {
  const auto normal = normalisedFolder(folder);
  if (!normal || insideDataFolder(*normal)) return false;
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), *normal) != folders_.end()) return true;
  // Added before saving, so the grant holds even if the save fails. The lock is kept through
  // saveFolders, which reads folders_ without locking.
  folders_.push_back(*normal);
  return saveFolders();
}

bool FileWriteScope::admits(const fs::path& file) const {
  const auto normal = normalisedTarget(file);
  if (!normal) return false;
  std::lock_guard lock(mutex_);
  return admitsLocked(*normal);
}

// The caller must hold mutex_ and pass a path that normalisedTarget returned, as the lookups
// compare exact paths.
bool FileWriteScope::admitsLocked(const fs::path& normal) const {
  if (std::find(files_.begin(), files_.end(), normal) != files_.end()) return true;
  // Only the direct parent counts: with "/home/x" granted, a backup in "/home/x/sub" is refused.
  const auto folder = normal.parent_path();
  // Checked again at each write: a granted folder may have become a link since.
  return isDayBackupName(normal.filename().string()) &&
         std::find(folders_.begin(), folders_.end(), folder) != folders_.end() &&
         !insideDataFolder(folder);
}

std::vector<fs::path> FileWriteScope::grantedFolders() const {
  std::lock_guard lock(mutex_);
  return folders_;
}

void FileWriteScope::writeFile(const fs::path& file, std::span<const std::byte> bytes) const {
  const auto normal = normalisedTarget(file);
  if (!normal || !admits(*normal)) throw ScopeError("The path is not allowed: " + file.string());
  // The later steps name files relative to this descriptor, so they all act in the same folder
  // even if its path changes meanwhile.
  Descriptor dir(::open(normal->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) fail("cannot open the folder");
  replaceInFolder(dir.get(), normal->filename().string(), [&](int fd) { writeAll(fd, bytes); });
}

void FileWriteScope::copyFile(const fs::path& file, const fs::path& source) const {
  const auto normal = normalisedTarget(file);
  if (!normal || !admits(*normal)) throw ScopeError("The path is not allowed: " + file.string());
  // Opened before the target is touched, so a source that cannot be opened leaves no temporary
  // file.
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail("cannot open the file to copy");
  Descriptor dir(::open(normal->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) fail("cannot open the folder");
  replaceInFolder(dir.get(), normal->filename().string(), [&](int fd) {
    // One piece holds 1 MiB: a 2.5 MiB file needs at least three reads, and a read of 0 bytes then
    // ends the loop.
    std::vector<std::byte> piece(std::size_t{1} << 20);
    while (true) {
      const auto count = ::read(in.get(), piece.data(), piece.size());
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) fail("cannot read the file to copy");
      if (count == 0) break;
      writeAll(fd, std::span(piece.data(), static_cast<std::size_t>(count)));
    }
  });
}

bool FileWriteScope::saveFolders() const {
  Json list = Json::array();
  for (const auto& folder : folders_) list.push_back(folder.string());
  const std::string text = util::toJson(list);
  try {
    const auto folder = listFile_.parent_path();
    fs::create_directories(folder);
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return false;
    // If the write fails before the rename, the previous list stays in place.
    replaceInFolder(dir.get(), listFile_.filename().string(), [&](int fd) {
      writeAll(fd, std::as_bytes(std::span(text.data(), text.size())));
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velmora::files
