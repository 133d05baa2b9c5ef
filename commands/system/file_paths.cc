/*
 * Turns the path text of a command into a directory and a name pattern, and moves the current
 * drive and directory to match. DriveLetter decides throughout whether a colon belongs to a drive,
 * and SplitFilePath hands the directory to FullPath, so that MakeCurrent can later be given an
 * absolute path.
 */
#include "commands/system/file_paths.h"

#include "host/file_system.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

char DriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char c = path[0];
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c : 0;
}

ResultCode ReadPathArgument(const Machine& machine, const Statement& statement,
                            int i, std::string* text) {
  if (!statement.Is(i, ArgumentKind::kString) &&
      !statement.Is(i, ArgumentKind::kBareWord)) {
    return kInvalidParameter;
  }
  *text = machine.atoms.Name(statement.Atom(i));
  return text->empty() ? kEmptyString : kSuccess;
}

ResultCode SplitFilePath(FileSystem& files, std::string_view text,
                         SplitPath* split) {
  const size_t cut = text.find_last_of("\\/");
  std::string directory;
  if (cut == std::string_view::npos && DriveLetter(text) != 0) {
    // Selecting the drive is a lasting change, so callers that want the earlier directory must
    // save it before this call.
    if (!files.SelectDrive(DriveLetter(text))) return kDosError;
    directory = text.substr(0, 2);
    split->pattern = text.substr(2);
  } else if (cut == std::string_view::npos) {
    directory = ".";
    split->pattern = text;
  } else {
    // "X:\" and "\" (or "/") name roots; the separator is kept for them.
    const bool root = cut == 0 || (cut == 2 && DriveLetter(text) != 0);
    // "C:\*.TXT" has its cut at 2 and keeps "C:\", because "C:" alone would mean the drive's
    // current directory. "C:\Docs\*.TXT" has it at 7 and gives "C:\Docs".
    directory = text.substr(0, root ? cut + 1 : cut);
    split->pattern = text.substr(cut + 1);
  }
  split->directory = files.FullPath(directory);
  return split->directory.empty() ? kDosError : kSuccess;
}

std::string_view DirectoryPart(std::string_view pattern) {
  const size_t cut = pattern.find_last_of("\\/");
  if (cut != std::string_view::npos) return pattern.substr(0, cut + 1);
  return DriveLetter(pattern) != 0 ? pattern.substr(0, 2) : std::string_view();
}

std::string JoinName(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!joined.empty() && !IsSeparator(joined.back()) &&
      !(joined.size() == 2 && DriveLetter(joined) != 0)) {
    // A bare "D:" gets no separator, since "D:\x" would name the root instead. A path that starts
    // with "/" goes on with "/".
    joined += joined[0] == '/' ? '/' : '\\';
  }
  joined += name;
  return joined;
}

bool MakeCurrent(FileSystem& files, const std::string& full_path) {
  const char letter = DriveLetter(full_path);
  if (letter != 0 && !files.SelectDrive(letter)) return false;
  return files.ChangeDirectory(full_path) == dos_error::kNone;
}

}  // namespace brisquel
