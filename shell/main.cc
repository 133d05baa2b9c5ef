// brisquel: runs a batch script headless, on the built-in desktop with its
// dialogs on the terminal. The editor, dialogs as windows and the X11
// desktop are the display program's (brisquel-display, beside this one or
// in the libexec directory), which takes this program's place for them, so
// that a headless run maps none of their libraries.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "shell/console/console_app.h"

#ifndef BRISQUEL_DISPLAY_PROGRAM
#define BRISQUEL_DISPLAY_PROGRAM "../libexec/brisquel/brisquel-display"
#endif

namespace {

namespace fs = std::filesystem;

// Next to this program in a build tree, else where it is installed,
// relative to this program so that a relocated install finds it too.
std::string DisplayProgram() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return BRISQUEL_DISPLAY_PROGRAM;
  const fs::path beside = self.parent_path() / "brisquel-display";
  if (access(beside.c_str(), X_OK) == 0) return beside.string();
  return (self.parent_path() / BRISQUEL_DISPLAY_PROGRAM)
      .lexically_normal()
      .string();
}

// Returns only when the display program cannot be started.
int StartDisplayProgram(char** argv) {
  const std::string program = DisplayProgram();
  execv(program.c_str(), argv);
  std::cerr << "brisquel: cannot start " << program << ": "
            << std::strerror(errno)
            << "\nUse '--headless' to run on the built-in desktop.\n";
  return brisquel::exit_status::kNotLoaded;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  brisquel::ConsoleEnvironment environment;
  environment.in = &std::cin;
  environment.out = &std::cout;
  environment.err = &std::cerr;
  const char* display = getenv("DISPLAY");
  environment.display = display != nullptr && *display != '\0';
  if (brisquel::NeedsTheDisplay(args, environment.display)) {
    return StartDisplayProgram(argv);
  }
  environment.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  environment.break_on_sigint = true;
  int status = brisquel::RunConsole(args, environment);
  std::cout.flush();
  return status;
}
