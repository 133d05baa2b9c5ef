#include "host/posix/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <random>
#include <vector>

#include "host/posix/file_descriptor.h"

namespace brisquel {

namespace {

namespace fs = std::filesystem;

// As many as the kernel follows in one path.
constexpr int kMaxLinks = 40;
constexpr size_t kFlushBytes = 65536;
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string DirectoryOf(const std::string& path) {
  std::string directory = fs::path(path).parent_path().string();
  return directory.empty() ? "." : directory;
}

// The rule the kernel applies when fs.protected_symlinks is on: in a
// sticky directory that everyone may write, only links of the follower or
// of the directory's owner are followed.
bool MayFollow(const std::string& link_path, const struct stat& link) {
  struct stat directory;
  if (stat(DirectoryOf(link_path).c_str(), &directory) != 0) return false;
  bool shared =
      (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == directory.st_uid;
}

bool ReadLink(const std::string& path, std::string* destination) {
  std::vector<char> buffer(256);
  while (true) {
    ssize_t size = readlink(path.c_str(), buffer.data(), buffer.size());
    if (size < 0) return false;
    if (static_cast<size_t>(size) < buffer.size()) {
      destination->assign(buffer.data(), static_cast<size_t>(size));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

bool WriteAllAt(int fd, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    ssize_t count = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(count));
    offset += count;
  }
  return true;
}

// "<pid>.<random>" of a temporary name, or 0 when `middle` is not that.
pid_t WriterOf(std::string_view middle) {
  size_t dot = middle.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == middle.size()) {
    return 0;
  }
  for (char c : middle.substr(dot + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  pid_t pid = 0;
  auto [end, error] = std::from_chars(middle.data(), middle.data() + dot, pid);
  return error == std::errc() && end == middle.data() + dot ? pid : 0;
}

// Temporary files of `target` whose writer has ended. Only this user's
// files are touched.
void RemoveAbandonedTemporaries(const std::string& target) {
  const std::string name = fs::path(target).filename().string();
  DIR* directory = opendir(DirectoryOf(target).c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    if (AbandonedTemporaryOf(entry->d_name) != name) continue;
    struct stat info;
    if (fstatat(dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
      unlinkat(dirfd(directory), entry->d_name, 0);
    }
  }
  closedir(directory);
}

// Errors that say the file system keeps no such property at all (a share
// through GVfs has no owners or modes of ours), rather than that this user
// may not set it.
bool KeepsNone(int errno_value) {
  return errno_value == EOPNOTSUPP || errno_value == ENOSYS;
}

// Why a temporary file could not be made where the file itself may still
// be written: no right to add files to the directory, or a server that
// refuses the name (a share that vetoes such names answers ENOENT).
bool DirectoryRefusesNewFile(int errno_value, const std::string& target) {
  if (errno_value == EACCES || errno_value == EPERM) return true;
  struct stat directory;
  return errno_value == ENOENT &&
         stat(DirectoryOf(target).c_str(), &directory) == 0 &&
         S_ISDIR(directory.st_mode);
}

// Extended attributes a new file does not get by itself: the user's own
// (DOS attributes among them) and the access list. Labels of the security
// modules are the system's to give.
bool IsCarriedAttribute(std::string_view name) {
  return name.starts_with("user.") || name == "system.posix_acl_access";
}

bool CopyExtendedAttributes(int from, int to) {
  ssize_t size = flistxattr(from, nullptr, 0);
  if (size < 0) return KeepsNone(errno);
  std::string names(static_cast<size_t>(size), '\0');
  size = flistxattr(from, names.data(), names.size());
  if (size < 0) return false;
  names.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    if (!IsCarriedAttribute(name)) continue;
    ssize_t length = fgetxattr(from, name, nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<size_t>(length), '\0');
    length = fgetxattr(from, name, value.data(), value.size());
    if (length < 0 || fsetxattr(to, name, value.data(),
                                static_cast<size_t>(length), 0) != 0) {
      return false;
    }
  }
  return true;
}

void SyncDirectory(const std::string& path) {
  FileDescriptor fd(
      open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

}  // namespace

std::string TemporaryFileName(std::string_view name) {
  std::random_device random;
  return "." + std::string(name) + "." + std::to_string(getpid()) + "." +
         std::to_string(random()) + std::string(kTemporarySuffix);
}

std::string AbandonedTemporaryOf(std::string_view entry) {
  // ".NAME.<pid>.<random>.tmp": the two numbers are the last two parts.
  if (!entry.starts_with('.') || !entry.ends_with(kTemporarySuffix)) {
    return {};
  }
  const std::string_view rest =
      entry.substr(1, entry.size() - 1 - kTemporarySuffix.size());
  const size_t random_dot = rest.rfind('.');
  if (random_dot == std::string_view::npos || random_dot == 0) return {};
  const size_t pid_dot = rest.rfind('.', random_dot - 1);
  if (pid_dot == std::string_view::npos || pid_dot == 0) return {};
  const pid_t writer = WriterOf(rest.substr(pid_dot + 1));
  if (writer <= 0 || writer == getpid() || kill(writer, 0) == 0 ||
      errno != ESRCH) {
    return {};
  }
  return std::string(rest.substr(0, pid_dot));
}

bool ResolveWriteTarget(const std::string& path, std::string* target) {
  fs::path current(path);
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      // A name that is not there yet is where a new file goes; other
      // failures show when the file is opened.
      *target = current.string();
      return true;
    }
    if (!MayFollow(current.string(), info)) {
      errno = EACCES;
      return false;
    }
    std::string destination;
    if (!ReadLink(current.string(), &destination)) return false;
    fs::path next(destination);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  errno = ELOOP;
  return false;
}

FileReplacement::~FileReplacement() {
  Abandon();
}

bool FileReplacement::Begin(const std::string& target, int fd,
                            const struct stat* info) {
  target_ = target;
  target_fd_ = fd;
  target_writable_ = fd >= 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
  RemoveAbandonedTemporaries(target);
  if (info != nullptr && info->st_nlink > 1) {
    in_place_ = true;
    return true;
  }
  // An existing file's contents stay private until its mode is copied.
  for (int attempt = 0; attempt < 16 && temporary_fd_ < 0; ++attempt) {
    temporary_ = (fs::path(DirectoryOf(target)) /
                  TemporaryFileName(fs::path(target).filename().string()))
                     .string();
    temporary_fd_ =
        open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
             info != nullptr ? 0600 : 0666);
    if (temporary_fd_ < 0 && errno != EEXIST) break;
  }
  if (temporary_fd_ < 0) {
    temporary_.clear();
    // The file itself is what counts.
    in_place_ = info != nullptr && DirectoryRefusesNewFile(errno, target);
    return in_place_;
  }
  if (info != nullptr && !CarryOver(*info)) {
    Abandon();
    in_place_ = true;
  }
  return true;
}

// Owner and group first: changing them clears the set-id bits that the
// mode then puts back. What the file system keeps none of is not lost.
bool FileReplacement::CarryOver(const struct stat& info) {
  struct stat fresh;
  if (fstat(temporary_fd_, &fresh) != 0) return false;
  if ((fresh.st_uid != info.st_uid || fresh.st_gid != info.st_gid) &&
      fchown(temporary_fd_, info.st_uid, info.st_gid) != 0 &&
      !KeepsNone(errno)) {
    return false;
  }
  if (fchmod(temporary_fd_, info.st_mode & 07777) != 0 && !KeepsNone(errno)) {
    return false;
  }
  return CopyExtendedAttributes(target_fd_, temporary_fd_);
}

bool FileReplacement::Write(std::string_view bytes) {
  if (error_ != 0) return false;
  pending_.append(bytes);
  if (!in_place_ && pending_.size() >= kFlushBytes) Flush();
  return error_ == 0;
}

bool FileReplacement::Flush() {
  if (error_ == 0 && !WriteAll(temporary_fd_, pending_)) error_ = errno;
  pending_.clear();
  return error_ == 0;
}

bool FileReplacement::Commit() {
  if (in_place_) return CommitInPlace();
  bool done = Flush() && fsync(temporary_fd_) == 0;
  int fd = temporary_fd_;
  temporary_fd_ = -1;
  done = close(fd) == 0 && done;
  done = done && rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!done) {
    if (error_ == 0) error_ = errno;
    Abandon();
    errno = error_;
    return false;
  }
  temporary_.clear();
  SyncDirectory(target_);
  return true;
}

bool FileReplacement::CommitInPlace() {
  if (error_ == 0) {
    const bool done =
        target_writable_
            ? WriteAllAt(target_fd_, pending_) &&
                  ftruncate(target_fd_, static_cast<off_t>(pending_.size())) ==
                      0 &&
                  fsync(target_fd_) == 0
            : RewriteByTruncation();
    if (!done) error_ = errno;
  }
  pending_.clear();
  errno = error_;
  return error_ == 0;
}

// The file is emptied only now that all of its new bytes are at hand.
bool FileReplacement::RewriteByTruncation() {
  FileDescriptor out(
      open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (!out.valid()) return false;
  const bool done = WriteAll(out.get(), pending_) && fsync(out.get()) == 0;
  const int saved = errno;
  if (!out.Close()) return false;
  errno = saved;
  return done;
}

void FileReplacement::Abandon() {
  if (temporary_fd_ >= 0) close(temporary_fd_);
  temporary_fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace brisquel
