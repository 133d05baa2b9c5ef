// The directory search of the Linux file layer.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/dos_wildcard.h"
#include "host/posix/dos_attributes.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

namespace {

// The directory part keeps its last separator, so that "C:\*.TXT" searches
// the root of C: and "C:*.TXT" the current directory there.
size_t NameStart(std::string_view pattern) {
  size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string_view::npos) return cut + 1;
  if (pattern.size() >= 2 && pattern[1] == ':') return 2;
  return 0;
}

}  // namespace

std::vector<FoundFile> PosixFileSystem::FindFiles(std::string_view pattern,
                                                  int attribute_mask) {
  const size_t name_start = NameStart(pattern);
  const std::string_view name_pattern = pattern.substr(name_start);
  const std::string_view directory = pattern.substr(0, name_start);
  const std::string resolved =
      ResolvePath(directory.empty() ? std::string_view(".") : directory);
  std::vector<FoundFile> found;
  if (resolved.empty() || name_pattern.empty()) return found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(resolved, error);
       !error && entry != std::filesystem::directory_iterator();
       entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (!DosWildcardMatch(name_pattern, name)) continue;
    int attributes = ReadDosAttributes(entry->path().string());
    if (attributes < 0 || !DosAttributesMatch(attributes, attribute_mask)) {
      continue;
    }
    found.push_back({std::move(name), attributes});
  }
  std::sort(
      found.begin(), found.end(),
      [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return found;
}

}  // namespace brisquel
