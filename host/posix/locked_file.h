// Read-modify-write of a small file that several processes may change at
// once: exclusive locks on the file's directory and on the file itself are
// held from the read to the moment its new contents are in place, which
// file_replacement.h puts there safely against crashes. No writer's change
// is lost, readers never see a half written file, and nothing but the file
// itself is left beside it.
#ifndef BRISQUEL_HOST_POSIX_LOCKED_FILE_H_
#define BRISQUEL_HOST_POSIX_LOCKED_FILE_H_

#include <functional>
#include <string>

namespace brisquel {

// Reads the whole file; false (with errno set) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string* bytes);

// Calls `edit` with the file's bytes (empty when it does not exist yet) and
// writes back what it leaves there. Symbolic links are followed as far as
// ResolveWriteTarget() allows; the file keeps its owner, group, mode and
// extended attributes, and a file with several hard links keeps them (it
// is rewritten in place). False, with the old file untouched, when this
// user may not write the file itself (its permissions, or the DOS
// read-only attribute, which binds root as well), when it is no regular
// file, when the lock, the read or the write fails, or when `edit` returns
// false.
bool EditFileLocked(const std::string& path,
                    const std::function<bool(std::string* bytes)>& edit);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_LOCKED_FILE_H_
