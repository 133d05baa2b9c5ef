// Starting programs on Linux: the command line is split into words by
// shell-like quoting and the program is spawned directly, never through a
// shell.
#ifndef BRISQUEL_HOST_POSIX_POSIX_PROGRAM_LOADER_H_
#define BRISQUEL_HOST_POSIX_POSIX_PROGRAM_LOADER_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/accessibility.h"
#include "host/file_system.h"
#include "host/program_loader.h"

namespace brisquel {

// Splits `command_line` into words at runs of blanks (space, tab, line
// ends), with the quoting of a shell but none of its expansions: no
// variables, no globbing, no operators.
//  - '...' keeps everything inside as it stands;
//  - "..." keeps everything but \" and \\, which stand for " and \;
//  - outside quotes a backslash makes the next quote, backslash or blank a
//    plain character, and is itself a plain character before anything
//    else, so that DOS paths such as C:\WINDOWS\NOTEPAD.EXE survive;
//  - quoted and plain parts next to each other form one word, and "" or ''
//    alone is an empty word.
// False when a quote is left open: such a line is refused rather than
// guessed at, so a typing error never starts something else.
bool SplitCommandLine(std::string_view command_line,
                      std::vector<std::string>* words);

// The environment `base` (NAME=VALUE entries, null-terminated) with the
// `additions` that it does not set already: a variable the user set keeps
// the user's value.
std::vector<std::string> EnvironmentWith(
    char* const* base,
    const std::vector<std::pair<std::string, std::string>>& additions);

// Each program is spawned with posix_spawnp (found on PATH unless its name
// holds a directory, which is then resolved as a DOS path through `files`),
// with standard input from /dev/null, standard output and error shared with
// ours, default signal handling and an empty signal mask, and in a session
// of its own, so that a Ctrl+C or hang-up at our terminal does not reach
// it. It is reaped by a detached thread that waits for that one process,
// so no zombies are left behind and no process-wide signal handling (which
// would change how other parts of the program wait for their children) is
// touched. The show state is left to the desktop.
class PosixProgramLoader final : public ProgramLoader {
 public:
  // Keeps a reference to `files`, which must outlive the loader.
  explicit PosixProgramLoader(FileSystem& files) : files_(files) {}

  // Not started (error = errno): an open quote (EINVAL), no words (ENOENT),
  // or whatever posix_spawnp reports (not found, not executable, ...).
  StartResult Start(std::string_view command_line, ShowCommand show) override;

  // Programs started from now on get the environment that makes their
  // toolkits publish their menus and controls to `accessibility` (which
  // must outlive the loader); null for none.
  void SetAccessibility(Accessibility* accessibility) {
    accessibility_ = accessibility;
  }

 private:
  FileSystem& files_;
  Accessibility* accessibility_ = nullptr;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_PROGRAM_LOADER_H_
