#include "host/posix/posix_file_batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/posix/file_copy.h"
#include "host/posix/find_files.h"
#include "host/posix/posix_error.h"
#include "host/posix/posix_file_system.h"
#include "base/text.h"

namespace brisquel {

PosixFileBatch::Place::Place(std::string linux_path)
    : path(std::move(linux_path)),
      fd(path.empty() ? -1
                      : open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd.valid()) error = path.empty() ? ENOENT : errno;
}

PosixFileBatch::PosixFileBatch(std::string directory, std::string target)
    : directory_(std::move(directory)), target_(std::move(target)) {}

std::vector<FoundFile> PosixFileBatch::FindFiles(std::string_view name_pattern,
                                                 int attribute_mask) {
  if (!directory_.fd.valid()) return {};
  return FindInDirectory(directory_.fd.get(), directory_.path, name_pattern,
                         attribute_mask);
}

void PosixFileBatch::NoteTargetName(const std::string& name) {
  names_.insert(name);
  auto [slot, added] = by_key_.try_emplace(FoldCaseKey(name), name);
  if (!added && name < slot->second) slot->second = name;
}

void PosixFileBatch::ForgetTargetName(const std::string& name) {
  names_.erase(name);
  // The smallest of the names that are left with its key, if any.
  const std::string key = FoldCaseKey(name);
  auto slot = by_key_.find(key);
  if (slot == by_key_.end() || slot->second != name) return;
  by_key_.erase(slot);
  for (const std::string& other : names_) {
    if (FoldCaseKey(other) == key) NoteTargetName(other);
  }
}

void PosixFileBatch::ReadTargetNames() {
  names_read_ = true;
  const int listing =
      openat(target_.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") NoteTargetName(std::string(name));
  }
  closedir(dir);
  names_known_ = true;
}

std::string PosixFileBatch::TargetSpelling(std::string_view name,
                                           bool* exists) {
  if (!names_read_) ReadTargetNames();
  std::string written(name);
  if (!names_known_) {
    // A directory one may write but not list: the name as written, as
    // ResolvePath takes it there.
    struct stat info;
    *exists = fstatat(target_.fd.get(), written.c_str(), &info,
                      AT_SYMLINK_NOFOLLOW) == 0;
    return written;
  }
  *exists = true;
  if (names_.count(written) != 0) return written;
  auto slot = by_key_.find(FoldCaseKey(written));
  if (slot != by_key_.end()) {
    if (EqualsIgnoreCase(slot->second, written)) return slot->second;
    // Two names that share a key without being equal: look at them all.
    const std::string* smallest = nullptr;
    for (const std::string& other : names_) {
      if (EqualsIgnoreCase(other, written) &&
          (smallest == nullptr || other < *smallest)) {
        smallest = &other;
      }
    }
    if (smallest != nullptr) return *smallest;
  }
  *exists = false;
  return written;
}

int PosixFileBatch::CopyFile(std::string_view name,
                             std::string_view target_name) {
  if (directory_.path.empty() || target_.path.empty()) {
    return dos_error::kPathNotFound;
  }
  if (!directory_.fd.valid()) return PosixError(directory_.error);
  if (!target_.fd.valid()) return PosixError(target_.error);
  bool exists = false;
  const std::string target = TargetSpelling(target_name, &exists);
  const int result =
      CopyRegularFileAt(directory_.fd.get(), std::string(name),
                        target_.fd.get(), target, CopyMethod::kKernelFirst,
                        /*expect_new=*/!exists);
  if (names_known_) {
    // A failed copy removes what it began; note what is there now.
    struct stat info;
    const bool there =
        result == dos_error::kNone || fstatat(target_.fd.get(), target.c_str(),
                                              &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !exists) NoteTargetName(target);
    if (!there && exists) ForgetTargetName(target);
  }
  return result;
}

// As the file layer deletes: a regular file whose owner may write it.
bool PosixFileBatch::DeleteFile(std::string_view name) {
  if (!directory_.fd.valid()) return false;
  const std::string entry(name);
  struct stat info;
  if (fstatat(directory_.fd.get(), entry.c_str(), &info, 0) != 0) return false;
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) return false;
  return unlinkat(directory_.fd.get(), entry.c_str(), 0) == 0;
}

std::unique_ptr<FileBatch> PosixFileSystem::OpenBatch(
    std::string_view directory, std::string_view target_directory) {
  return std::make_unique<PosixFileBatch>(
      ResolvePath(directory.empty() ? std::string_view(".") : directory),
      target_directory.empty() ? std::string() : ResolvePath(target_directory));
}

}  // namespace brisquel
