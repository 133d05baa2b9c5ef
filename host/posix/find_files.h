// Finding the entries of one directory that a DOS name pattern matches.
#ifndef BRISQUEL_HOST_POSIX_FIND_FILES_H_
#define BRISQUEL_HOST_POSIX_FIND_FILES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace brisquel {

// Reads the directory open as `directory_fd` (any kind of descriptor,
// O_PATH too) once, and calls `note` with each of its names but "." and
// "..". False when it cannot be read.
bool ForEachName(int directory_fd,
                 const std::function<void(std::string_view name)>& note);

// The entries among `names`, of the directory open as `directory_fd` at
// `directory_path`, whose names match `name_pattern` and whose attributes
// `attribute_mask` lets through, sorted by name in byte order.
std::vector<FoundFile> MatchNames(int directory_fd,
                                  const std::string& directory_path,
                                  const std::vector<std::string>& names,
                                  std::string_view name_pattern,
                                  int attribute_mask);

// The entries of the directory open as `directory_fd` (any kind of
// descriptor, O_PATH too), at `directory_path`, whose names match
// `name_pattern` and whose attributes `attribute_mask` lets through, sorted
// by name in byte order: what FileSystem::FindFiles lists. The directory is
// read once.
std::vector<FoundFile> FindInDirectory(int directory_fd,
                                       const std::string& directory_path,
                                       std::string_view name_pattern,
                                       int attribute_mask);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_FIND_FILES_H_
