// The one place where errno values become DOS error numbers.
#ifndef BRISQUEL_HOST_POSIX_POSIX_ERROR_H_
#define BRISQUEL_HOST_POSIX_POSIX_ERROR_H_

#include <string>

namespace brisquel {

// The dos_error value for an errno left by a file or directory call.
// ENOENT gives "file not found"; callers that know the directory is missing
// report kPathNotFound themselves.
int PosixError(int errno_value);

// The same for a failed open or stat of `path`: ENOENT says "file not
// found" only when the directory is there, else "path not found".
int PosixOpenError(int errno_value, const std::string& path);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_ERROR_H_
