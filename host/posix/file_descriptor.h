// An owned file descriptor, closed when it goes out of scope.
#ifndef BRISQUEL_HOST_POSIX_FILE_DESCRIPTOR_H_
#define BRISQUEL_HOST_POSIX_FILE_DESCRIPTOR_H_

#include <unistd.h>

namespace brisquel {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, for callers that must see close()'s result.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_FILE_DESCRIPTOR_H_
