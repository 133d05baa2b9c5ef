/*
 * Makes, changes and removes directories through the host's file system. Each handler reads its
 * path with ReadDirectory, returns that error before any change is made, and reduces the outcome
 * to kSuccess or kDosError. Changing directory has a second step, selecting the drive the path
 * names.
 */
#include "commands/system/directory_commands.h"

#include <string>

#include "commands/system/file_paths.h"
#include "host/file_system.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// Unlike the file commands, a missing argument is an invalid one here.
ResultCode ReadDirectory(const Machine& machine, const Statement& statement,
                         std::string* text) {
  if (statement.argCount < 1) return kInvalidParameter;
  return ReadPathArgument(machine, statement, 0, text);
}

// The DOS error number itself is dropped here; all of them give the script the same code.
ResultCode FromDosError(int error) {
  return error == dos_error::kNone ? kSuccess : kDosError;
}

}  // namespace

ResultCode MakeDirectoryCommand(Machine& machine, Statement& statement) {
  std::string path;
  ResultCode code = ReadDirectory(machine, statement, &path);
  if (code != kSuccess) return code;
  return FromDosError(machine.host.files.MakeDirectory(path));
}

ResultCode ChangeDirectoryCommand(Machine& machine, Statement& statement) {
  std::string path;
  ResultCode code = ReadDirectory(machine, statement, &path);
  if (code != kSuccess) return code;
  FileSystem& files = machine.host.files;
  const int changed = files.ChangeDirectory(path);
  const char drive = DriveLetter(path);
  // 0 means the path names no drive, and only then does the result of the directory change count.
  if (drive == 0) return FromDosError(changed);
  return files.SelectDrive(drive) ? kSuccess : kDosError;
}

ResultCode RemoveDirectoryCommand(Machine& machine, Statement& statement) {
  std::string path;
  ResultCode code = ReadDirectory(machine, statement, &path);
  if (code != kSuccess) return code;
  return FromDosError(machine.host.files.RemoveDirectory(path));
}

}  // namespace brisquel
