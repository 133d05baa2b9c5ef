#include "host/posix/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>

#include "host/file_system.h"
#include "host/posix/file_descriptor.h"
#include "host/posix/file_replacement.h"
#include "host/posix/posix_error.h"

namespace brisquel {

namespace {

enum class KernelCopy { kDone, kFailed, kUnsupported };

// For a descriptor opened with no status flag but O_NONBLOCK, which is all
// that F_SETFL changes here.
void ClearNonBlocking(int fd) {
  fcntl(fd, F_SETFL, 0);
}

// Errors that say this pair of files cannot be copied by the kernel, not
// that the copy went wrong.
bool KernelCannotCopy(int errno_value) {
  return errno_value == EXDEV || errno_value == ENOSYS ||
         errno_value == EINVAL || errno_value == EOPNOTSUPP ||
         errno_value == EBADF || errno_value == ETXTBSY;
}

// Moves bytes from the files' offsets on; both offsets advance, so the
// buffer loop can go on where this stopped.
KernelCopy CopyByKernel(int in, int out, off_t size) {
  off_t copied = 0;
  while (true) {
    ssize_t count = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (count > 0) {
      copied += count;
      continue;
    }
    if (count == 0) {
      // Some file systems report an empty file they cannot copy this way.
      return copied == 0 && size > 0 ? KernelCopy::kUnsupported
                                     : KernelCopy::kDone;
    }
    if (errno == EINTR) continue;
    return KernelCannotCopy(errno) ? KernelCopy::kUnsupported
                                   : KernelCopy::kFailed;
  }
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

int CopyByBuffer(int in, int out) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBlockBytes]);
  if (!buffer) return dos_error::kNotEnoughMemory;
  while (true) {
    ssize_t count = read(in, buffer.get(), kCopyBlockBytes);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return dos_error::kReadFault;
    if (count == 0) return dos_error::kNone;
    if (!WriteAll(out, buffer.get(), static_cast<size_t>(count))) {
      return dos_error::kWriteFault;
    }
  }
}

int MoveBytes(int in, int out, off_t size, CopyMethod method) {
  // Read ahead further: the file is read once, from start to end.
  posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (method == CopyMethod::kKernelFirst) {
    switch (CopyByKernel(in, out, size)) {
      case KernelCopy::kDone: return dos_error::kNone;
      case KernelCopy::kFailed: return dos_error::kWriteFault;
      case KernelCopy::kUnsupported: break;
    }
  }
  return CopyByBuffer(in, out);
}

int CreateTarget(int directory, const std::string& to,
                 const struct stat& source) {
  const mode_t mode = (source.st_mode & 0777) | S_IRUSR | S_IWUSR;
  return openat(directory, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                mode);
}

// An existing target is opened without truncating it, so that it can be
// checked first; a missing one is created. -1 with errno on failure.
int OpenOrCreate(int directory, const std::string& to,
                 const struct stat& source, bool expect_new, bool* created) {
  *created = false;
  if (expect_new) {
    const int fd = CreateTarget(directory, to, source);
    *created = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  int fd = openat(directory, to.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = CreateTarget(directory, to, source);
  *created = fd >= 0;
  return fd;
}

// Whether the existing target `fd` may be overwritten.
int CheckOverwrite(int fd, const struct stat& source) {
  struct stat target;
  if (fstat(fd, &target) != 0) return PosixError(errno);
  const bool same_file =
      target.st_dev == source.st_dev && target.st_ino == source.st_ino;
  if (same_file || !S_ISREG(target.st_mode) ||
      (target.st_mode & S_IWUSR) == 0) {
    return dos_error::kAccessDenied;
  }
  return dos_error::kNone;
}

// Whether the existing target `fd` may be overwritten, and if so empties it.
int PrepareOverwrite(int fd, const struct stat& source) {
  const int refused = CheckOverwrite(fd, source);
  if (refused != dos_error::kNone) return refused;
  ClearNonBlocking(fd);
  return ftruncate(fd, 0) == 0 ? dos_error::kNone : PosixError(errno);
}

// Why a new file could not be made beside the target where the target
// itself may still be written: no right to add files to the directory, or
// a server that refuses the name (a share that vetoes it answers ENOENT in
// a directory that is there).
bool RefusesNewFile(int errno_value) {
  return errno_value == EACCES || errno_value == EPERM || errno_value == ENOENT;
}

// The last way: the target emptied by its open, as a file system without
// writes in place allows, and written anew.
int CopyByTruncation(int in, const struct stat& source, int directory,
                     const std::string& to, CopyMethod method) {
  FileDescriptor out(
      openat(directory, to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!out.valid()) return PosixError(errno);
  int result = MoveBytes(in, out.get(), source.st_size, method);
  if (result == dos_error::kNone && fsync(out.get()) != 0) {
    result = dos_error::kWriteFault;
  }
  if (!out.Close() && result == dos_error::kNone) {
    result = dos_error::kWriteFault;
  }
  if (result != dos_error::kNone) unlinkat(directory, to.c_str(), 0);
  return result;
}

// The target exists, but the file system cannot open it for writing
// without emptying it (a share through GVfs's FUSE daemon answers
// EOPNOTSUPP). The copy goes to a new file beside it, which is synced and
// renamed over it: the old file stays whole until the copy is, and a copy
// that fails leaves it as it was. The share keeps no owners, modes or
// extended attributes of ours, so there are none to carry over.
int ReplaceTarget(int in, const struct stat& source, int directory,
                  const std::string& to, CopyMethod method) {
  {
    FileDescriptor check(
        openat(directory, to.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!check.valid()) return PosixError(errno);
    const int refused = CheckOverwrite(check.get(), source);
    if (refused != dos_error::kNone) return refused;
    // Closed before the rename: the FUSE layer keeps a file that is still
    // open aside under a name of its own until it is closed.
  }
  const std::filesystem::path written(to);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary =
        (written.parent_path() / TemporaryFileName(written.filename().string()))
            .string();
    fd = openat(directory, temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                (source.st_mode & 0777) | S_IRUSR | S_IWUSR);
    if (fd < 0 && errno != EEXIST) break;
  }
  FileDescriptor out(fd);
  if (!out.valid()) {
    return RefusesNewFile(errno)
               ? CopyByTruncation(in, source, directory, to, method)
               : PosixError(errno);
  }
  int result = MoveBytes(in, out.get(), source.st_size, method);
  if (result == dos_error::kNone && fsync(out.get()) != 0) {
    result = dos_error::kWriteFault;
  }
  if (!out.Close() && result == dos_error::kNone) {
    result = dos_error::kWriteFault;
  }
  if (result == dos_error::kNone &&
      renameat(directory, temporary.c_str(), directory, to.c_str()) != 0) {
    result = PosixError(errno);
  }
  if (result != dos_error::kNone) unlinkat(directory, temporary.c_str(), 0);
  return result;
}

}  // namespace

int CopyRegularFile(const std::string& from, const std::string& to,
                    CopyMethod method) {
  return CopyRegularFileAt(AT_FDCWD, from, AT_FDCWD, to, method);
}

int CopyRegularFileAt(int from_directory, const std::string& from,
                      int to_directory, const std::string& to,
                      CopyMethod method, bool expect_new) {
  // Non-blocking so that a FIFO cannot hang the open; it is refused below.
  FileDescriptor in(
      openat(from_directory, from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!in.valid()) return PosixError(errno);
  struct stat source;
  if (fstat(in.get(), &source) != 0) return PosixError(errno);
  if (!S_ISREG(source.st_mode)) return dos_error::kAccessDenied;
  ClearNonBlocking(in.get());

  bool created = false;
  FileDescriptor out(
      OpenOrCreate(to_directory, to, source, expect_new, &created));
  if (!out.valid() && errno == EOPNOTSUPP) {
    return ReplaceTarget(in.get(), source, to_directory, to, method);
  }
  if (!out.valid()) return PosixError(errno);
  if (!created) {
    int refused = PrepareOverwrite(out.get(), source);
    if (refused != dos_error::kNone) return refused;
  }
  int result = MoveBytes(in.get(), out.get(), source.st_size, method);
  if (!out.Close() && result == dos_error::kNone) {
    result = dos_error::kWriteFault;
  }
  if (result != dos_error::kNone) unlinkat(to_directory, to.c_str(), 0);
  return result;
}

}  // namespace brisquel
