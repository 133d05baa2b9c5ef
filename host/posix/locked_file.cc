#include "host/posix/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "host/posix/file_descriptor.h"

namespace brisquel {

namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

bool LockExclusive(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::string FollowLink(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  fs::path target = fs::weakly_canonical(path, error);
  return error ? path : target.string();
}

// A name no other writer uses: the process id and a random part.
std::string TemporaryName(const std::string& path) {
  fs::path original(path);
  std::random_device random;
  return (original.parent_path() /
          ("." + original.filename().string() + "." + std::to_string(getpid()) +
           "." + std::to_string(random()) + ".tmp"))
      .string();
}

// Opened with O_EXCL rather than mkstemp so that the umask applies to a
// new file as it would to any other. -1 on failure.
int CreateTemporary(const std::string& path, std::string* temporary) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    *temporary = TemporaryName(path);
    int fd =
        open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectory(const std::string& path) {
  std::string directory = fs::path(path).parent_path().string();
  FileDescriptor fd(open(directory.empty() ? "." : directory.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

bool ReplaceFile(const std::string& path, const std::string& bytes,
                 const struct stat* old_info) {
  std::string temporary;
  FileDescriptor fd(CreateTemporary(path, &temporary));
  if (!fd.valid()) return false;
  bool written = WriteAll(fd.get(), bytes) &&
                 (old_info == nullptr ||
                  fchmod(fd.get(), old_info->st_mode & 07777) == 0) &&
                 fsync(fd.get()) == 0 && fd.Close() &&
                 rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
    return false;
  }
  SyncDirectory(path);
  return true;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  bytes->clear();
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  char buffer[16384];
  while (true) {
    ssize_t count = read(fd.get(), buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    bytes->append(buffer, static_cast<size_t>(count));
  }
}

bool EditFileLocked(const std::string& path,
                    const std::function<bool(std::string* bytes)>& edit) {
  std::string target = FollowLink(path);
  FileDescriptor lock(
      open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid() || !LockExclusive(lock.get())) return false;
  struct stat info;
  bool exists = stat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return false;
  std::string bytes;
  if (exists && !ReadFileBytes(target, &bytes)) return false;
  if (!edit(&bytes)) return false;
  return ReplaceFile(target, bytes, exists ? &info : nullptr);
}

}  // namespace brisquel
