/*
 * Carries out one command's copies, deletions and renames against directories held open, naming
 * each file relative to a descriptor instead of resolving a path again. A directory's names are
 * read at the first need, by the search or by the first copy or rename, into an index that folds
 * case. Later calls consult that index, so each change the batch makes has to be entered there
 * too. Checks on a single file's type, mode or identity still go to the file system.
 */
#include "host/posix/posix_file_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/text.h"
#include "host/posix/file_copy.h"
#include "host/posix/file_replacement.h"
#include "host/posix/find_files.h"
#include "host/posix/posix_error.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

void PosixFileBatch::NameIndex::Note(const std::string& name) {
  // A name noted twice must stay single in its list, so the set decides first. The list is kept in
  // byte order: b.txt noted before B.txt still ends up after it.
  if (!names_.insert(name).second) return;
  std::vector<std::string>& same_key = by_key_[FoldCaseKey(name)];
  same_key.insert(std::upper_bound(same_key.begin(), same_key.end(), name),
                  name);
}

void PosixFileBatch::NameIndex::Forget(const std::string& name) {
  if (names_.erase(name) == 0) return;
  // Found without a test, since Note enters a name in both containers or in neither.
  auto slot = by_key_.find(FoldCaseKey(name));
  std::erase(slot->second, name);
  if (slot->second.empty()) by_key_.erase(slot);
}

std::vector<std::string> PosixFileBatch::NameIndex::Spellings(
    std::string_view name) const {
  std::vector<std::string> spellings;
  auto slot = by_key_.find(FoldCaseKey(name));
  if (slot == by_key_.end()) return spellings;
  for (const std::string& other : slot->second) {
    // Sharing a key is not taken as proof of equality; the comparison decides.
    if (EqualsIgnoreCase(other, name)) spellings.push_back(other);
  }
  return spellings;
}

// `path` is declared before `fd`, so it is already filled when open reads it. The reason for a
// failure is stored for the calls that report it later, when errno has moved on.
PosixFileBatch::Place::Place(std::string linux_path)
    : path(std::move(linux_path)),
      fd(path.empty() ? -1
                      : open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd.valid()) error = path.empty() ? ENOENT : errno;
}

PosixFileBatch::PosixFileBatch(std::string directory, std::string target)
    : directory_(std::move(directory)), target_(std::move(target)) {}

void PosixFileBatch::ReadNames(Place& place) {
  if (place.names_read) return;
  // Set before the reading, so that a directory that cannot be listed is tried once and not again
  // for each file.
  place.names_read = true;
  ++listings_;
  place.names_known = ForEachName(place.fd.get(), [&](std::string_view name) {
    place.names.Note(std::string(name));
    std::string of = AbandonedTemporaryOf(name);
    if (!of.empty()) place.abandoned.emplace(std::move(of), name);
  });
}

std::vector<FoundFile> PosixFileBatch::FindFiles(std::string_view name_pattern,
                                                 int attribute_mask) {
  if (!directory_.fd.valid()) return {};
  // The same reading serves the renames that follow.
  std::vector<std::string> names;
  // Abandoned temporary files are not gathered here: CopyFile alone removes them, and from the
  // target.
  directory_.names_read = true;
  ++listings_;
  directory_.names_known =
      ForEachName(directory_.fd.get(), [&](std::string_view name) {
        names.emplace_back(name);
        directory_.names.Note(names.back());
      });
  return MatchNames(directory_.fd.get(), directory_.path, names, name_pattern,
                    attribute_mask);
}

std::string PosixFileBatch::TargetSpelling(std::string_view name,
                                           bool* exists) {
  ReadNames(target_);
  std::string written(name);
  if (!target_.names_known) {
    // A directory one may write but not list: the name as written, as
    // ResolvePath takes it there.
    struct stat info;
    *exists = fstatat(target_.fd.get(), written.c_str(), &info,
                      AT_SYMLINK_NOFOLLOW) == 0;
    return written;
  }
  *exists = true;
  if (target_.names.Has(written)) return written;
  // With B.txt and b.txt in the target, `b.txt` was answered above as it stands, while `B.TXT`
  // gets here and takes B.txt, the first in byte order.
  std::vector<std::string> spellings = target_.names.Spellings(written);
  if (!spellings.empty()) return spellings.front();
  *exists = false;
  return written;
}

// Only this user's regular files are removed.
void PosixFileBatch::RemoveAbandoned(Place& place, const std::string& name) {
  auto [first, last] = place.abandoned.equal_range(name);
  for (auto it = first; it != last; ++it) {
    struct stat info;
    if (fstatat(place.fd.get(), it->second.c_str(), &info,
                AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        unlinkat(place.fd.get(), it->second.c_str(), 0) == 0) {
      place.names.Forget(it->second);
    }
  }
  // Leftovers that could not be removed are dropped as well, so they are not tried again.
  place.abandoned.erase(first, last);
}

int PosixFileBatch::CopyFile(std::string_view name,
                             std::string_view target_name) {
  // Tested before the descriptors: an empty path carries ENOENT, which PosixError would turn into
  // "file not found".
  if (directory_.path.empty() || target_.path.empty()) {
    return dos_error::kPathNotFound;
  }
  if (!directory_.fd.valid()) return PosixError(directory_.error);
  if (!target_.fd.valid()) return PosixError(target_.error);
  bool exists = false;
  const std::string target = TargetSpelling(target_name, &exists);
  // Must follow TargetSpelling, whose reading of the target fills `abandoned`.
  if (exists) RemoveAbandoned(target_, target);
  const int result =
      CopyRegularFileAt(directory_.fd.get(), std::string(name),
                        target_.fd.get(), target, CopyMethod::kKernelFirst,
                        /*expect_new=*/!exists);
  if (target_.names_known) {
    // A failed copy removes what it began; note what is there now.
    struct stat info;
    const bool there =
        result == dos_error::kNone || fstatat(target_.fd.get(), target.c_str(),
                                              &info, AT_SYMLINK_NOFOLLOW) == 0;
    // Lets a later copy find this file in another case: once x.BAK is made, a copy to X.BAK is
    // written to x.BAK.
    if (there && !exists) target_.names.Note(target);
    if (!there && exists) target_.names.Forget(target);
  }
  return result;
}

// As the file layer deletes: a regular file whose owner may write it.
bool PosixFileBatch::DeleteFile(std::string_view name) {
  if (!directory_.fd.valid()) return false;
  const std::string entry(name);
  struct stat info;
  // Follows a link, so its target's type and mode decide, while unlinkat below removes the link
  // itself. The write bit needs its own test, as unlinking asks for permission on the directory
  // and not on the file.
  if (fstatat(directory_.fd.get(), entry.c_str(), &info, 0) != 0) return false;
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) return false;
  if (unlinkat(directory_.fd.get(), entry.c_str(), 0) != 0) return false;
  directory_.names.Forget(entry);
  return true;
}

// As the file layer renames, with the names it read once: another file
// that holds the new name in any case is never replaced.
int PosixFileBatch::RenameFile(std::string_view name,
                               std::string_view new_name) {
  if (directory_.path.empty()) return dos_error::kPathNotFound;
  if (!directory_.fd.valid()) return PosixError(directory_.error);
  const std::string from(name);
  const std::string to(new_name);
  if (to.empty() || to == "." || to == "..") return dos_error::kAccessDenied;
  const int fd = directory_.fd.get();
  struct stat self;
  if (fstatat(fd, from.c_str(), &self, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? dos_error::kFileNotFound : PosixError(errno);
  }
  ReadNames(directory_);
  // Where the names cannot be read, the new one as written.
  const std::vector<std::string> holders = directory_.names_known
                                               ? directory_.names.Spellings(to)
                                               : std::vector<std::string>{to};
  for (const std::string& other : holders) {
    // The file's own name is no obstacle, which lets a.txt become A.TXT.
    if (other == from) continue;
    struct stat info;
    const bool there =
        fstatat(fd, other.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    // For an unlisted directory a missing file means that the name is free. A listed name that has
    // since vanished still counts as held.
    if (!directory_.names_known && !there) continue;
    if (!there || info.st_dev != self.st_dev || info.st_ino != self.st_ino) {
      return dos_error::kFileExists;
    }
  }
  // The index does not see what other programs create meanwhile, so the rename itself also
  // declines to replace. A file renamed to its own exact name passes the loop and gets kFileExists
  // here.
  const int result = RenameNoReplaceAt(fd, from, fd, to);
  if (result == dos_error::kNone) {
    // Keeps later renames honest: after a.txt became a.old, b.txt to A.OLD is refused.
    directory_.names.Forget(from);
    directory_.names.Note(to);
  }
  return result;
}

std::unique_ptr<FileBatch> PosixFileSystem::OpenBatch(
    std::string_view directory, std::string_view target_directory) {
  // An empty directory means the current one, but an empty target stays empty, so no second
  // directory is opened and CopyFile answers kPathNotFound.
  return std::make_unique<PosixFileBatch>(
      ResolvePath(directory.empty() ? std::string_view(".") : directory),
      target_directory.empty() ? std::string() : ResolvePath(target_directory));
}

}  // namespace brisquel
