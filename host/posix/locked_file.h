// Read-modify-write of a small file that several processes may change at
// once: an exclusive lock on "<file>.lock" is held from the read to the
// rename, and the new text goes to a temporary file in the same directory
// that is synced and renamed over the old one. Readers never see a half
// written file and no writer's change is lost.
#ifndef BRISQUEL_HOST_POSIX_LOCKED_FILE_H_
#define BRISQUEL_HOST_POSIX_LOCKED_FILE_H_

#include <functional>
#include <string>

namespace brisquel {

// Reads the whole file; false (with errno set) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string* bytes);

// Calls `edit` with the file's bytes (empty when it does not exist yet) and
// writes back what it leaves there. A symbolic link is followed, so the file
// it points at is replaced, not the link; an existing file keeps its mode.
// False when the lock, the read or the write fails (the old file is then
// untouched), or when `edit` returns false.
bool EditFileLocked(const std::string& path,
                    const std::function<bool(std::string* bytes)>& edit);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_LOCKED_FILE_H_
