/*
 * Translates between DOS-style and Linux paths by treating both as lists of components. Resolving
 * picks a root directory and the components to start from, adds those of the given path, applies
 * the dots to that list and then rebuilds a Linux path from the root down. The way back strips a
 * drive's root from the front of a Linux path and joins the rest with backslashes. The file system
 * is consulted in the rebuilding step, to correct the case of names; the choice of drive and root
 * is made on text alone.
 */
#include "host/posix/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "base/text.h"

namespace brisquel {

namespace {

using Components = std::vector<std::string>;

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Empty pieces are dropped, so leading, doubled and trailing separators leave no trace:
// "/mnt//data/" gives "mnt" and "data", and "/" gives no components.
Components Split(std::string_view text) {
  Components parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The loop runs one step past the last character so that this branch also closes the final
    // component; the end test comes first, which keeps text[i] in range.
    if (i == text.size() || IsSeparator(text[i])) {
      if (i > start) parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The components of `path` below `root`, or nothing when it does not lie
// there.
std::optional<Components> Below(const std::string& path,
                                const std::string& root) {
  Components root_parts = Split(root);
  Components path_parts = Split(path);
  // A path shorter than the root cannot lie below it, and ruling it out here keeps path_parts[i]
  // in range.
  if (path_parts.size() < root_parts.size()) return std::nullopt;
  for (size_t i = 0; i < root_parts.size(); ++i) {
    // Whole components are compared, case included, so /mnt/data does not hold /mnt/database. A
    // root of "/" has no components and holds every path.
    if (path_parts[i] != root_parts[i]) return std::nullopt;
  }
  return Components(path_parts.begin() + root_parts.size(), path_parts.end());
}

// The drive whose root holds `path`, the longest root winning.
std::optional<char> DriveOf(const std::string& path, const DriveMap& drives) {
  std::optional<char> best;
  size_t best_depth = 0;
  for (const auto& [letter, root] : drives) {
    size_t depth = Split(root).size();
    // Testing `best` first lets a root of depth 0 win when nothing deeper fits. With C at / and D
    // at /mnt/data, /mnt/data/x goes to D (depth 2 against 0). Of two equally deep roots, the
    // lower letter stays.
    if (Below(path, root) && (!best || depth > best_depth)) {
      best = letter;
      best_depth = depth;
    }
  }
  return best;
}

// The name in `directory` that equals `name` without regard to case; the
// smallest one when several do, so the choice does not hang on readdir order.
std::optional<std::string> FindIgnoringCase(const std::string& directory,
                                            const std::string& name) {
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened counts as holding no match, so Walk goes on with the name as
  // written.
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (EqualsIgnoreCase(candidate, name) && (!found || candidate < *found)) {
      // Copied because `candidate` points into the entry, which the next readdir may overwrite.
      found = std::string(candidate);
    }
  }
  closedir(dir);
  return found;
}

std::string Join(const std::string& base, const std::string& name) {
  return base.empty() || base.back() == '/' ? base + name : base + "/" + name;
}

// Appends `parts` to `root`, fixing the case of each component that exists
// only in another case.
std::string Walk(const std::string& root, const Components& parts) {
  std::string path = root;
  bool exists = true;
  for (const std::string& part : parts) {
    std::string candidate = Join(path, part);
    struct stat info;
    // lstat does not follow links, so a dangling link counts as existing under its own name. Once
    // `exists` is false, the remaining components cost no lookups.
    if (exists && lstat(candidate.c_str(), &info) != 0) {
      // `path` already has its case corrected here, so the search runs in the real parent: for
      // HOME/u below "/", "home" is found first and "u" is then looked up in /home.
      std::optional<std::string> other = FindIgnoringCase(path, part);
      if (other) {
        candidate = Join(path, *other);
      } else {
        exists = false;
      }
    }
    path = std::move(candidate);
  }
  return path;
}

// Applies "." and ".." to `parts` without climbing above their start.
Components Normalize(const Components& parts) {
  Components result;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to remove is dropped: a, "..", "..", b becomes just b. Links play
      // no part, since this works on names before the disk is consulted.
      if (!result.empty()) result.pop_back();
      continue;
    }
    result.push_back(part);
  }
  return result;
}

// The components of `path` below `root`, or none when it lies elsewhere.
Components StartWithin(const std::string& path, const std::string& root) {
  return Below(path, root).value_or(Components{});
}

}  // namespace

DriveMap DefaultDriveMap() {
  return DriveMap{{'C', "/"}};
}

WorkingDirectories StartingDirectories(const DriveMap& drives,
                                       const std::string& cwd) {
  WorkingDirectories where;
  for (const auto& [letter, root] : drives) {
    // Roots may nest, so one directory can become current on several drives: with C at / and D at
    // /mnt/data, /mnt/data/x is stored for both, and D becomes the current drive.
    if (Below(cwd, root)) where.of_drive[letter] = cwd;
  }
  where.drive = DriveOf(cwd, drives).value_or(0);
  if (where.drive == 0) where.outside = cwd;
  return where;
}

std::string DriveLinuxDirectory(const WorkingDirectories& where,
                                const DriveMap& drives, char letter) {
  auto kept = where.of_drive.find(letter);
  return kept != where.of_drive.end() ? kept->second : drives.at(letter);
}

std::string CurrentLinuxDirectory(const WorkingDirectories& where,
                                  const DriveMap& drives) {
  // The count check keeps a current drive that the map lacks from reaching drives.at, which throws
  // for an unknown letter.
  if (where.drive == 0 || !drives.count(where.drive)) return where.outside;
  return DriveLinuxDirectory(where, drives, where.drive);
}

char DriveLetterOf(std::string_view path) {
  if (path.size() < 2 || !IsAsciiLetter(path[0]) || path[1] != ':') return 0;
  return UpperLetter(path[0]);
}

char DriveHolding(const std::string& linux_path, const DriveMap& drives,
                  char preferred) {
  auto drive = drives.find(preferred);
  if (drive != drives.end() && Below(linux_path, drive->second)) {
    return preferred;
  }
  return DriveOf(linux_path, drives).value_or(0);
}

std::string ResolveDosPath(std::string_view path, const DriveMap& drives,
                           const WorkingDirectories& where) {
  if (path.empty()) return "";
  // Stays "/" for Linux paths, for relative paths without a letter and for "\dir" when there is no
  // current drive.
  std::string root = "/";
  Components parts;
  if (char letter = DriveLetterOf(path)) {
    auto drive = drives.find(letter);
    if (drive == drives.end()) return "";
    root = drive->second;
    path.remove_prefix(2);
    // "X:name" and a bare "X:" begin in the drive's current directory, taken relative to its root
    // so that ".." stops there. With D at /mnt/data and its current directory /mnt/data/a,
    // "D:..\..\b" gives /mnt/data/b.
    if (path.empty() || !IsSeparator(path[0])) {
      parts = StartWithin(DriveLinuxDirectory(where, drives, letter), root);
    }
  } else if (path[0] == '\\') {
    auto drive = drives.find(where.drive);
    if (drive != drives.end()) root = drive->second;
  } else if (path[0] != '/') {
    // The whole Linux directory goes into `parts` while `root` stays "/", so ".." can leave the
    // drive's root: from /mnt/data, "..\x" gives /mnt/x.
    parts = Split(CurrentLinuxDirectory(where, drives));
  }
  for (std::string& part : Split(path)) parts.push_back(std::move(part));
  return Walk(root, Normalize(parts));
}

std::string ResolveDosPath(std::string_view path, const DriveMap& drives,
                           const std::string& cwd) {
  return ResolveDosPath(path, drives, StartingDirectories(drives, cwd));
}

std::string ToDosDirectory(const std::string& linux_path,
                           const DriveMap& drives) {
  std::optional<char> drive = DriveOf(linux_path, drives);
  if (!drive) return linux_path;
  return ToDosDirectory(linux_path, drives, *drive);
}

std::string ToDosDirectory(const std::string& linux_path,
                           const DriveMap& drives, char letter) {
  auto drive = drives.find(letter);
  if (drive == drives.end()) return linux_path;
  std::optional<Components> parts = Below(linux_path, drive->second);
  if (!parts) return linux_path;
  std::string dos = {letter, ':', '\\'};
  for (const std::string& part : *parts) {
    // The text starts as "C:\", so the first component needs no separator. Split cuts at
    // backslashes, so no component ends in one and the test stays reliable.
    if (dos.back() != '\\') dos += '\\';
    dos += part;
  }
  return dos;
}

}  // namespace brisquel
