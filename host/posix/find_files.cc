// The directory search of the Linux file layer.
#include "host/posix/find_files.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/dos_wildcard.h"
#include "host/posix/dos_attributes.h"
#include "host/posix/file_descriptor.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

namespace {

// The directory part keeps its last separator, so that "C:\*.TXT" searches
// the root of C: and "C:*.TXT" the current directory there.
size_t NameStart(std::string_view pattern) {
  // Either separator counts, and the last one wins over a drive colon: "data\*.txt" is cut at 4
  // and gives 5, "C:\*.TXT" gives 3, and "C:*.TXT", with no separator, gives 2. A pattern that
  // ends in a separator gives its own length, which leaves the name part empty.
  size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string_view::npos) return cut + 1;
  if (pattern.size() >= 2 && pattern[1] == ':') return 2;
  return 0;
}

}  // namespace

bool ForEachName(int directory_fd,
                 const std::function<void(std::string_view name)>& note) {
  // A descriptor of its own to read through, so that the caller's keeps
  // nothing of the listing's position.
  const int listing =
      openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return false;
  // On success the stream owns `listing` and closedir() closes it; on failure it is still ours to
  // close.
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return false;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") note(name);
  }
  closedir(dir);
  return true;
}

std::vector<FoundFile> MatchNames(int directory_fd,
                                  const std::string& directory_path,
                                  const std::vector<std::string>& names,
                                  std::string_view name_pattern,
                                  int attribute_mask) {
  std::vector<FoundFile> found;
  if (name_pattern.empty()) return found;
  for (const std::string& name : names) {
    if (!DosWildcardMatch(name_pattern, name)) continue;
    // Attributes are read only for names that already match. A negative result drops that entry
    // and the search goes on.
    const int attributes =
        ReadDosAttributesAt(directory_fd, directory_path, name);
    if (attributes < 0 || !DosAttributesMatch(attributes, attribute_mask)) {
      continue;
    }
    found.push_back({name, attributes});
  }
  // Capitals sort before small letters, so "README" comes before "beta.txt".
  std::sort(
      found.begin(), found.end(),
      [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return found;
}

std::vector<FoundFile> FindInDirectory(int directory_fd,
                                       const std::string& directory_path,
                                       std::string_view name_pattern,
                                       int attribute_mask) {
  if (name_pattern.empty()) return {};
  std::vector<std::string> names;
  // Each name is copied, since the view points into the stream's entry, which is gone after the
  // listing. A directory that cannot be opened leaves `names` empty, and so the result.
  ForEachName(directory_fd,
              [&](std::string_view name) { names.emplace_back(name); });
  return MatchNames(directory_fd, directory_path, names, name_pattern,
                    attribute_mask);
}

std::vector<FoundFile> PosixFileSystem::FindFiles(std::string_view pattern,
                                                  int attribute_mask) {
  const size_t name_start = NameStart(pattern);
  const std::string_view name_pattern = pattern.substr(name_start);
  const std::string_view directory = pattern.substr(0, name_start);
  // A bare pattern such as "*.txt" has no directory part and searches ".".
  const std::string resolved =
      ResolvePath(directory.empty() ? std::string_view(".") : directory);
  if (resolved.empty() || name_pattern.empty()) return {};
  // O_PATH is enough here, as ForEachName() opens "." anew for reading. `fd` has to stay open
  // until the search returns, since the listing and the attribute reads both use it.
  FileDescriptor fd(open(resolved.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return {};
  return FindInDirectory(fd.get(), resolved, name_pattern, attribute_mask);
}

}  // namespace brisquel
