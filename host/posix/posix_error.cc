/*
 * Turns errno values into DOS error numbers through one switch, and for a failed open looks at the
 * parent directory to tell a missing file from a missing path.
 */
#include "host/posix/posix_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "host/file_system.h"

namespace brisquel {

int PosixError(int errno_value) {
  switch (errno_value) {
    case 0: return dos_error::kNone;
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    // A directory that still has entries is reported by rmdir this way, and so becomes "access
    // denied".
    case ENOTEMPTY:
    case EBUSY: return dos_error::kAccessDenied;
    case EEXIST: return dos_error::kFileExists;
    case ENOMEM: return dos_error::kNotEnoughMemory;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return dos_error::kWriteFault;
    default: return dos_error::kReadFault;
  }
}

int PosixOpenError(int errno_value, const std::string& path) {
  if (errno_value != ENOENT) return PosixError(errno_value);
  struct stat info;
  // For `/x/y.txt` this is `/x`; a bare `y.txt` has an empty parent, which stands for the working
  // directory.
  std::string parent = std::filesystem::path(path).parent_path().string();
  bool parent_is_directory =
      stat(parent.empty() ? "." : parent.c_str(), &info) == 0 &&
      S_ISDIR(info.st_mode);
  return parent_is_directory ? dos_error::kFileNotFound
                             : dos_error::kPathNotFound;
}

}  // namespace brisquel
