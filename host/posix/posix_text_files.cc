// The files READFROM and WRITETO open, on Linux. WRITETO replaces a file
// only when it closes, through file_replacement.h, so a crash or a full
// disk leaves the old text whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/posix/file_descriptor.h"
#include "host/posix/file_replacement.h"
#include "host/posix/posix_error.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

namespace {

class PosixTextFileReader final : public TextFileReader {
 public:
  explicit PosixTextFileReader(int fd) : fd_(fd) {}
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t count = read(fd_.get(), buffer, size);
      if (count >= 0) return static_cast<size_t>(count);
      if (errno != EINTR) return 0;
    }
  }

 private:
  FileDescriptor fd_;
};

// Writes all of `bytes`, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

// A device or a FIFO: there is no file to replace, the text goes straight
// in.
class StreamTextFileWriter final : public TextFileWriter {
 public:
  explicit StreamTextFileWriter(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushBytes) Flush();
    return ok_;
  }
  bool Close() override {
    Flush();
    return fd_.Close() && ok_;
  }

 private:
  static constexpr size_t kFlushBytes = 65536;
  void Flush() {
    ok_ = ok_ && WriteAll(fd_.get(), buffer_);
    buffer_.clear();
  }

  FileDescriptor fd_;
  std::string buffer_;
  bool ok_ = true;
};

// A regular file, new or old: the text is in place from Close() on.
class ReplacingTextFileWriter final : public TextFileWriter {
 public:
  explicit ReplacingTextFileWriter(int target_fd) : target_fd_(target_fd) {}
  FileReplacement& replacement() { return replacement_; }
  // Once a replacement has begun, the old file is not needed any more; a
  // share's FUSE layer would keep it aside under a name of its own while it
  // is open when the new one takes its place.
  void CloseTargetUnlessInPlace() {
    if (!replacement_.in_place()) target_fd_.Close();
  }
  bool Write(std::string_view bytes) override {
    return replacement_.Write(bytes);
  }
  bool Close() override { return replacement_.Commit(); }

 private:
  FileDescriptor target_fd_;  // open until the end: in place writes use it
  FileReplacement replacement_;
};

}  // namespace

int PosixFileSystem::OpenTextFile(std::string_view path,
                                  std::unique_ptr<TextFileReader>* reader) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return dos_error::kPathNotFound;
  const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PosixOpenError(errno, resolved);
  auto file = std::make_unique<PosixTextFileReader>(fd);
  struct stat info;
  if (fstat(fd, &info) != 0) return PosixError(errno);
  if (S_ISDIR(info.st_mode)) return dos_error::kAccessDenied;
  *reader = std::move(file);
  return dos_error::kNone;
}

// An existing file is opened for writing, without O_TRUNC, so that the
// system says whether this user may write it, and a read-only one can be
// refused before it loses anything: root may open it, DOS never would.
// A file system that cannot open a file for writing without emptying it
// (a share through GVfs's FUSE daemon) says EOPNOTSUPP; the file is then
// opened for reading, and its permissions alone say whether it may be
// written.
int PosixFileSystem::CreateTextFile(std::string_view path,
                                    std::unique_ptr<TextFileWriter>* writer) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return dos_error::kPathNotFound;
  std::string target;
  if (!ResolveWriteTarget(resolved, &target)) return PosixError(errno);
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == EOPNOTSUPP) {
    fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  }
  if (fd < 0 && errno != ENOENT) return PosixOpenError(errno, target);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) != 0) {
    int error = PosixError(errno);
    close(fd);
    return error;
  }
  if (fd >= 0 && !S_ISREG(info.st_mode)) {
    *writer = std::make_unique<StreamTextFileWriter>(fd);
    return dos_error::kNone;
  }
  auto file = std::make_unique<ReplacingTextFileWriter>(fd);
  if (fd >= 0 && (info.st_mode & S_IWUSR) == 0) return dos_error::kAccessDenied;
  if (!file->replacement().Begin(target, fd, fd >= 0 ? &info : nullptr)) {
    return PosixOpenError(errno, target);
  }
  file->CloseTargetUnlessInPlace();
  *writer = std::move(file);
  return dos_error::kNone;
}

}  // namespace brisquel
