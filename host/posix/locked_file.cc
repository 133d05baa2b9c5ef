#include "host/posix/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "host/posix/file_descriptor.h"
#include "host/posix/file_replacement.h"

namespace brisquel {

namespace {

// How often a writer starts again because the file it locked was replaced
// in the meantime (by a writer that came through another directory, or
// by another program).
constexpr int kAttempts = 100;

bool LockExclusive(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool ReadAll(int fd, std::string* bytes) {
  bytes->clear();
  char buffer[16384];
  while (true) {
    ssize_t count = read(fd, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    bytes->append(buffer, static_cast<size_t>(count));
  }
}

// Opened for writing so that the system's own check says whether this user
// may write the file; a missing file is made (empty, which reads as no
// entries) so that there is something to lock. Non-blocking so that a FIFO
// cannot hang the open; it is refused as no regular file anyway. Where the
// file system cannot open a file for writing without emptying it (a share
// through GVfs's FUSE daemon says EOPNOTSUPP), the file is opened for
// reading, and its permissions alone say whether it may be written.
int OpenForEdit(const std::string& target, bool* created) {
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  *created = false;
  int fd = open(target.c_str(), kFlags);
  if (fd < 0 && errno == EOPNOTSUPP) {
    fd = open(target.c_str(), (kFlags & ~O_RDWR) | O_RDONLY);
  }
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = open(target.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  *created = fd >= 0;
  return fd;
}

// Whether `fd` is still the file that `target` names: another writer may
// have put a new file there while this one waited for the lock.
bool StillNamed(const std::string& target, int fd, struct stat* info) {
  struct stat named;
  return fstat(fd, info) == 0 && lstat(target.c_str(), &named) == 0 &&
         named.st_dev == info->st_dev && named.st_ino == info->st_ino;
}

bool EditOpenFile(const std::string& target, int fd, const struct stat& info,
                  const std::function<bool(std::string* bytes)>& edit) {
  std::string bytes;
  if (!ReadAll(fd, &bytes) || !edit(&bytes)) return false;
  FileReplacement replacement;
  return replacement.Begin(target, fd, &info) && replacement.Write(bytes) &&
         replacement.Commit();
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    bytes->clear();
    return false;
  }
  return ReadAll(fd.get(), bytes);
}

bool EditFileLocked(const std::string& path,
                    const std::function<bool(std::string* bytes)>& edit) {
  std::string target;
  if (!ResolveWriteTarget(path, &target)) return false;
  // Writers through one directory take turns on the directory itself: it
  // stays while the files in it are replaced, so the turns are fair (a
  // lock on the file alone passes to whoever opens the new file first) and
  // no lock file is needed. Where it cannot be had, the lock on the file
  // below still keeps writers apart.
  std::string directory = std::filesystem::path(target).parent_path().string();
  FileDescriptor directory_lock(
      open(directory.empty() ? "." : directory.c_str(),
           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory_lock.valid()) LockExclusive(directory_lock.get());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool created = false;
    FileDescriptor fd(OpenForEdit(target, &created));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;  // made by another writer just now
      return false;
    }
    struct stat info;
    if (fstat(fd.get(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
      errno = EINVAL;
      return false;
    }
    if ((info.st_mode & S_IWUSR) == 0 && !created) {
      errno = EACCES;
      return false;
    }
    if (!LockExclusive(fd.get())) return false;
    if (!StillNamed(target, fd.get(), &info)) continue;
    if (EditOpenFile(target, fd.get(), info, edit)) return true;
    // The empty file made for the lock goes again with the failed write.
    int saved = errno;
    if (created && StillNamed(target, fd.get(), &info) && info.st_size == 0) {
      unlink(target.c_str());
    }
    errno = saved;
    return false;
  }
  errno = EAGAIN;
  return false;
}

}  // namespace brisquel
