// What the file and directory commands share: reading a path argument,
// splitting a path into directory and name pattern, and joining them again.
#ifndef BRISQUEL_COMMANDS_SYSTEM_FILE_PATHS_H_
#define BRISQUEL_COMMANDS_SYSTEM_FILE_PATHS_H_

#include <string>
#include <string_view>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;
class FileSystem;

// The text of argument `i`, which must be a string or a bare word
// (kInvalidParameter) holding a text (kEmptyString).
ResultCode ReadPathArgument(const Machine& machine, const Statement& statement,
                            int i, std::string* text);

struct SplitPath {
  std::string directory;  // absolute, as FileSystem::FullPath gives it
  std::string pattern;    // the name part, possibly with wildcards
};

// Splits `text` at its last separator: "X:pattern" searches drive X's
// current directory and makes X the current drive; "X:\pattern" the root of
// X; "\pattern" the root of the current drive; "dir\pattern" that
// directory, and a bare pattern the current directory. A colon counts only
// as a drive's. kDosError when the drive does not exist.
ResultCode SplitFilePath(FileSystem& files, std::string_view text,
                         SplitPath* split);

// The directory part of a pattern as written, separator kept ("D:\X\" of
// "D:\X\*.TXT", "D:" of "D:*.TXT", "" of "*.TXT"), so that a found name
// appended to it names the file the search found.
std::string_view DirectoryPart(std::string_view pattern);

// The upper-case letter of a path that begins with one and a colon, else 0.
char DriveLetter(std::string_view path);

// `name` inside `directory`.
std::string JoinName(std::string_view directory, std::string_view name);

// Makes the directory `full_path` (FullPath form) current on its drive and
// its drive the current drive; false when either cannot be done.
bool MakeCurrent(FileSystem& files, const std::string& full_path);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_FILE_PATHS_H_
