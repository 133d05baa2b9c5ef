// Copying one regular file on Linux, as COPY does for every file it finds.
#ifndef BRISQUEL_HOST_POSIX_FILE_COPY_H_
#define BRISQUEL_HOST_POSIX_FILE_COPY_H_

#include <cstddef>
#include <string>

namespace brisquel {

// The block of the buffer loop.
inline constexpr size_t kCopyBlockBytes = 32768;

enum class CopyMethod {
  kKernelFirst,  // copy_file_range, the buffer loop where it cannot serve
  kBufferOnly,
};

// Copies the regular file `from` to `to` (Linux paths, links followed).
// `to` is created with the source's permissions plus the owner's write
// permission, or truncated when it exists; an existing target that is the
// source itself, not a regular file, or read-only (even for root) is refused
// before anything is written. Only bytes that were read are written, and a
// target that fails part-way is removed. Where the file system cannot open
// an existing file for writing without emptying it (a share through GVfs),
// the copy is written beside the target and renamed over it instead, so a
// failed copy leaves the old file whole. Returns a dos_error value;
// kNotEnoughMemory when the buffer cannot be had.
int CopyRegularFile(const std::string& from, const std::string& to,
                    CopyMethod method = CopyMethod::kKernelFirst);

// The same for the names `from` and `to` inside the open directories
// `from_directory` and `to_directory` (AT_FDCWD for the working directory).
// `expect_new` says the caller believes `to` does not exist yet, which
// spares a look: should it exist after all, it is treated as above.
int CopyRegularFileAt(int from_directory, const std::string& from,
                      int to_directory, const std::string& to,
                      CopyMethod method = CopyMethod::kKernelFirst,
                      bool expect_new = false);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_FILE_COPY_H_
