// Drives and directories of the Linux file layer: which one is current, and
// making and removing them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "host/posix/posix_error.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

namespace {

// Gives a directory one spelling, so that paths can be compared as text: `/a/./b/../c/` becomes
// `/a/c`, while a lone `/` keeps its slash.
std::string Normal(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

}  // namespace

// A drive whose directory is missing is like a drive without a disk.
bool PosixFileSystem::SelectDrive(char letter) {
  // The lookup goes by capital letter, so `c` and `C` select the same drive.
  letter = UpperLetter(letter);
  auto drive = drives_.find(letter);
  if (drive == drives_.end() || !IsDirectory(drive->second)) return false;
  where_.drive = letter;
  return true;
}

// A path with a drive letter changes only that drive's own directory: `D:\X` given on C: leaves C:
// current. Without a letter the current drive may change too, to the one that holds the resolved
// path. Nothing is recorded until both tests have passed.
int PosixFileSystem::ChangeDirectory(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  if (!IsDirectory(resolved)) return dos_error::kPathNotFound;
  if (access(resolved.c_str(), X_OK) != 0) return PosixError(errno);
  if (char letter = DriveLetterOf(path)) {
    where_.of_drive[letter] = resolved;
    return dos_error::kNone;
  }
  where_.drive = DriveHolding(resolved, drives_, where_.drive);
  // No drive holds the place, so it is kept as a Linux path.
  if (where_.drive == 0) {
    where_.outside = resolved;
  } else {
    where_.of_drive[where_.drive] = resolved;
  }
  return dos_error::kNone;
}

int PosixFileSystem::MakeDirectory(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return dos_error::kPathNotFound;
  // The process's umask narrows this mode.
  return mkdir(resolved.c_str(), 0777) == 0 ? dos_error::kNone
                                            : PosixError(errno);
}

int PosixFileSystem::RemoveDirectory(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  struct stat info;
  // lstat, so that a link to a directory is seen as a link and refused below.
  if (resolved.empty() || lstat(resolved.c_str(), &info) != 0) {
    return dos_error::kPathNotFound;
  }
  if (!S_ISDIR(info.st_mode)) return dos_error::kPathNotFound;
  // Asked before rmdir, which knows nothing of drives and would remove an empty directory that one
  // of them still points to.
  if (IsRootOrCurrent(resolved)) return dos_error::kCurrentDirectory;
  return rmdir(resolved.c_str()) == 0 ? dos_error::kNone : PosixError(errno);
}

// Looks at the current directory of each drive that has one recorded, not just the selected
// drive's. `outside` counts only while no drive is current, since it may hold an old place
// otherwise.
bool PosixFileSystem::IsRootOrCurrent(const std::string& linux_path) const {
  const std::string path = Normal(linux_path);
  if (where_.drive == 0 && Normal(where_.outside) == path) return true;
  for (const auto& [letter, root] : drives_) {
    if (Normal(root) == path) return true;
  }
  for (const auto& [letter, current] : where_.of_drive) {
    if (Normal(current) == path) return true;
  }
  return false;
}

}  // namespace brisquel
