// DOS paths on a Linux file system: drive letters mapped to directories,
// either slash as separator, names found without regard to case.
#ifndef BRISQUEL_HOST_POSIX_DOS_PATHS_H_
#define BRISQUEL_HOST_POSIX_DOS_PATHS_H_

#include <map>
#include <string>
#include <string_view>

namespace brisquel {

// Upper-case drive letter -> the Linux directory that is its root.
using DriveMap = std::map<char, std::string>;

// Only C:, mapped to /.
DriveMap DefaultDriveMap();

// Where relative paths start: the current drive and the current directory
// of each drive, all as Linux paths.
struct WorkingDirectories {
  // The current drive, or 0 while the current directory lies on no drive;
  // `outside` holds it then.
  char drive = 0;
  std::string outside = "/";
  // A drive without an entry is at its root.
  std::map<char, std::string> of_drive;
};

// As a process starts: every drive whose root holds `cwd` has it as its
// current directory, the others their roots; the current drive is the one
// with the longest root that holds it.
WorkingDirectories StartingDirectories(const DriveMap& drives,
                                       const std::string& cwd);

// The current directory of the current drive (or `outside`).
std::string CurrentLinuxDirectory(const WorkingDirectories& where,
                                  const DriveMap& drives);
// The current directory of drive `letter`. REQUIRES: the map holds it.
std::string DriveLinuxDirectory(const WorkingDirectories& where,
                                const DriveMap& drives, char letter);

// The upper-case letter of a path that begins with one and a colon, else 0.
char DriveLetterOf(std::string_view path);

// The drive that a directory reached by a path without a drive letter
// belongs to: `preferred` when its root holds it (so that "..\" on C: stays
// on C: though a deeper drive may hold the result), else the drive with the
// longest root that does, else 0.
char DriveHolding(const std::string& linux_path, const DriveMap& drives,
                  char preferred);

// The Linux path that `path` names, seen from `where`. Forms:
//   X:\dir\name   from the root of drive X
//   X:name        from drive X's current directory
//   \dir\name     from the root of the current drive (/ when there is none)
//   /dir/name     a Linux path, as it stands
//   dir\name      from the current directory
// "." and ".." are applied to the text and never climb above the root the
// path started from. Each component that does not exist as written is looked
// up without regard to case; once one is missing, the rest are kept as
// written. Empty for an empty path or a drive the map does not hold.
std::string ResolveDosPath(std::string_view path, const DriveMap& drives,
                           const WorkingDirectories& where);
// The same, seen from StartingDirectories(drives, cwd).
std::string ResolveDosPath(std::string_view path, const DriveMap& drives,
                           const std::string& cwd);

// A Linux directory in drive form (C:\home\u), from the drive with the
// longest root that holds it; unchanged when no drive does.
std::string ToDosDirectory(const std::string& linux_path,
                           const DriveMap& drives);
// The same on drive `letter` (whose root must hold the path); the Linux path
// when the map has no such drive or its root does not hold the path.
std::string ToDosDirectory(const std::string& linux_path,
                           const DriveMap& drives, char letter);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_DOS_PATHS_H_
