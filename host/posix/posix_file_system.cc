#include "host/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/text.h"
#include "host/posix/dos_attributes.h"
#include "host/posix/file_copy.h"
#include "host/posix/file_descriptor.h"
#include "host/posix/posix_error.h"

namespace brisquel {

namespace {

std::string WorkingDirectory() {
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string("/") : cwd.string();
}

// Reads to the end, but never more than `limit` + 1 bytes, so a file that
// grew while open still shows as over the limit.
bool ReadAll(int fd, size_t limit, std::string* bytes) {
  char buffer[65536];
  while (bytes->size() <= limit) {
    ssize_t count = read(fd, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    bytes->append(buffer, static_cast<size_t>(count));
  }
  return true;
}

// The last component of a path as it is written: after the last separator,
// or after the drive's colon.
std::string_view WrittenName(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) return path.substr(cut + 1);
  return DriveLetterOf(path) ? path.substr(2) : path;
}

// Whether `directory` holds a name equal to `name` without regard to case
// that is another file than `self`.
bool HoldsOtherSpelling(const std::string& directory, std::string_view name,
                        const struct stat& self) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (!EqualsIgnoreCase(entry->d_name, name)) continue;
    struct stat other;
    std::string path =
        (std::filesystem::path(directory) / entry->d_name).string();
    if (lstat(path.c_str(), &other) != 0 || other.st_dev != self.st_dev ||
        other.st_ino != self.st_ino) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// rename() that never replaces, also where the file system cannot say so
// itself (then only a file that appears between the test and the rename is
// replaced).
int RenameOnce(int from_directory, const std::string& from, int to_directory,
               const std::string& to) {
  if (renameat2(from_directory, from.c_str(), to_directory, to.c_str(),
                RENAME_NOREPLACE) == 0) {
    return dos_error::kNone;
  }
  if (errno == EEXIST) return dos_error::kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return PosixError(errno);
  struct stat info;
  if (fstatat(to_directory, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return dos_error::kFileExists;
  }
  return renameat(from_directory, from.c_str(), to_directory, to.c_str()) == 0
             ? dos_error::kNone
             : PosixError(errno);
}

// Whether `to` is `from` in the same directory spelt in another case.
bool OnlyCaseDiffers(int from_directory, const std::string& from,
                     int to_directory, const std::string& to) {
  const std::filesystem::path a(from);
  const std::filesystem::path b(to);
  return from_directory == to_directory && from != to &&
         a.parent_path() == b.parent_path() &&
         EqualsIgnoreCase(a.filename().string(), b.filename().string());
}

}  // namespace

int RenameNoReplaceAt(int from_directory, const std::string& from,
                      int to_directory, const std::string& to) {
  const int result = RenameOnce(from_directory, from, to_directory, to);
  if (result != dos_error::kFileExists ||
      !OnlyCaseDiffers(from_directory, from, to_directory, to)) {
    return result;
  }
  // A file system that folds case (a share) finds the file's own name in
  // the new spelling. The file steps aside under a name of its own, so that
  // the new spelling is free there and nothing can be replaced where it is
  // not; it goes back should the second step fail.
  const std::filesystem::path written(from);
  const std::string aside =
      (written.parent_path() / ("." + written.filename().string() + "." +
                                std::to_string(getpid()) + ".ren"))
          .string();
  if (RenameOnce(from_directory, from, from_directory, aside) !=
      dos_error::kNone) {
    return result;
  }
  const int moved = RenameOnce(from_directory, aside, to_directory, to);
  if (moved != dos_error::kNone) {
    RenameOnce(from_directory, aside, from_directory, from);
  }
  return moved;
}

PosixFileSystem::PosixFileSystem(DriveMap drives)
    : PosixFileSystem(std::move(drives), WorkingDirectory()) {}

PosixFileSystem::PosixFileSystem(DriveMap drives, const std::string& cwd)
    : drives_(std::move(drives)), where_(StartingDirectories(drives_, cwd)) {}

void PosixFileSystem::MapDrive(char letter,
                               const std::string& linux_directory) {
  drives_[letter] = linux_directory;
  where_.of_drive.erase(letter);
}

void PosixFileSystem::UnmapDrive(char letter) {
  if (drives_.erase(letter) == 0) return;
  where_.of_drive.erase(letter);
  if (where_.drive != letter) return;
  where_.drive = drives_.count('C') ? 'C' : 0;
  where_.outside = "/";
}

int PosixFileSystem::GetAttributes(std::string_view path) {
  return ReadDosAttributes(ResolvePath(path));
}

std::string PosixFileSystem::CurrentDirectory() {
  const std::string current = CurrentLinuxDirectory(where_, drives_);
  if (where_.drive == 0) return current;
  return ToDosDirectory(current, drives_, where_.drive);
}

std::string PosixFileSystem::ResolvePath(std::string_view path) {
  return ResolveDosPath(path, drives_, where_);
}

std::string PosixFileSystem::FullPath(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return "";
  char drive = DriveLetterOf(path);
  if (drive == 0) drive = DriveHolding(resolved, drives_, where_.drive);
  return drive == 0 ? resolved : ToDosDirectory(resolved, drives_, drive);
}

int PosixFileSystem::ReadWholeFile(std::string_view path, size_t limit,
                                   LoadedFile* file) {
  *file = LoadedFile{};
  file->full_path = ResolvePath(path);
  if (file->full_path.empty()) return dos_error::kPathNotFound;
  // Non-blocking so that opening a FIFO cannot hang; the mode check below
  // refuses it anyway.
  FileDescriptor fd(
      open(file->full_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return PosixOpenError(errno, file->full_path);
  struct stat info;
  if (fstat(fd.get(), &info) != 0) return PosixError(errno);
  if (!S_ISREG(info.st_mode)) return dos_error::kAccessDenied;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  file->size = static_cast<size_t>(info.st_size);
  if (file->size > limit) return dos_error::kNone;
  if (!ReadAll(fd.get(), limit, &file->bytes)) {
    file->bytes.clear();
    return dos_error::kReadFault;
  }
  if (file->bytes.size() > limit) {
    file->size = file->bytes.size();
    file->bytes.clear();
  }
  return dos_error::kNone;
}

// The owner's write permission is tested by hand: root could delete a
// read-only file, DOS never does.
bool PosixFileSystem::DeleteFile(std::string_view path) {
  std::string resolved = ResolvePath(path);
  struct stat info;
  if (resolved.empty() || stat(resolved.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) return false;
  return unlink(resolved.c_str()) == 0;
}

int PosixFileSystem::RenameFile(std::string_view from, std::string_view to) {
  const std::string_view name = WrittenName(to);
  const std::string_view written_directory =
      to.substr(0, to.size() - name.size());
  const std::string source = ResolvePath(from);
  const std::string directory = ResolvePath(
      written_directory.empty() ? std::string_view(".") : written_directory);
  if (source.empty() || directory.empty()) return dos_error::kPathNotFound;
  if (name.empty() || name == "." || name == "..") {
    return dos_error::kAccessDenied;
  }
  struct stat self;
  if (lstat(source.c_str(), &self) != 0) return PosixOpenError(errno, source);
  if (HoldsOtherSpelling(directory, name, self)) {
    return dos_error::kFileExists;
  }
  return RenameNoReplaceAt(AT_FDCWD, source, AT_FDCWD,
                           (std::filesystem::path(directory) / name).string());
}

int PosixFileSystem::CopyFile(std::string_view from, std::string_view to) {
  const std::string source = ResolvePath(from);
  const std::string target = ResolvePath(to);
  if (source.empty() || target.empty()) return dos_error::kPathNotFound;
  return CopyRegularFile(source, target);
}

int PosixFileSystem::SetAttributes(std::string_view path, int attributes) {
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) return dos_error::kPathNotFound;
  return WriteDosAttributes(resolved, attributes);
}

}  // namespace brisquel
