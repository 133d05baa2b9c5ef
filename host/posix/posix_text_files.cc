// The files READFROM and WRITETO open, on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/posix/file_descriptor.h"
#include "host/posix/posix_error.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

namespace {

// ENOENT says "file not found" only when the directory is there.
int MissingFileError(int errno_value, const std::string& path) {
  if (errno_value != ENOENT) return PosixError(errno_value);
  struct stat info;
  std::string parent = std::filesystem::path(path).parent_path().string();
  bool parent_is_directory =
      stat(parent.empty() ? "." : parent.c_str(), &info) == 0 &&
      S_ISDIR(info.st_mode);
  return parent_is_directory ? dos_error::kFileNotFound
                             : dos_error::kPathNotFound;
}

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

class PosixTextFileWriter final : public TextFileWriter {
 public:
  explicit PosixTextFileWriter(int fd) : fd_(fd) {}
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

}  // namespace

int PosixFileSystem::OpenTextFile(std::string_view path,
                                  std::unique_ptr<TextFileReader>* reader) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return dos_error::kPathNotFound;
  const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return MissingFileError(errno, resolved);
  auto file = std::make_unique<PosixTextFileReader>(fd);
  struct stat info;
  if (fstat(fd, &info) != 0) return PosixError(errno);
  if (S_ISDIR(info.st_mode)) return dos_error::kAccessDenied;
  *reader = std::move(file);
  return dos_error::kNone;
}

// Opened without O_TRUNC so that a read-only file can be refused before it
// loses anything: root may open it for writing, DOS never would.
int PosixFileSystem::CreateTextFile(std::string_view path,
                                    std::unique_ptr<TextFileWriter>* writer) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return dos_error::kPathNotFound;
  const int fd = open(resolved.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return MissingFileError(errno, resolved);
  auto file = std::make_unique<PosixTextFileWriter>(fd);
  struct stat info;
  if (fstat(fd, &info) != 0) return PosixError(errno);
  if (S_ISREG(info.st_mode)) {
    if ((info.st_mode & S_IWUSR) == 0) return dos_error::kAccessDenied;
    if (ftruncate(fd, 0) != 0) return PosixError(errno);
  }
  *writer = std::move(file);
  return dos_error::kNone;
}

}  // namespace brisquel
