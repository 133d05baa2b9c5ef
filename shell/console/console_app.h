// The console entry as a function: parses the command line, runs one script
// on the chosen host and turns how the job ended into an exit status.
#ifndef BRISQUEL_SHELL_CONSOLE_CONSOLE_APP_H_
#define BRISQUEL_SHELL_CONSOLE_CONSOLE_APP_H_

#include <iosfwd>
#include <span>
#include <string>

#include "shell/console/desktop_services.h"

namespace brisquel {

struct CommandLineOptions;

namespace exit_status {
inline constexpr int kCompleted = 0;    // last line, END or STOP
inline constexpr int kAborted = 1;      // a No answer or the fatal path
inline constexpr int kNotLoaded = 2;    // script, fixture or answers unusable
inline constexpr int kUsage = 64;       // bad command line
inline constexpr int kWaitLimit = 124;  // a wait went past --wait-limit
inline constexpr int kUserBreak = 130;
}  // namespace exit_status

struct ConsoleEnvironment {
  std::istream* in = nullptr;  // REQUIRES: the three streams are not null
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  bool display = false;  // DISPLAY is set
  bool stdin_is_terminal = false;
  bool break_on_sigint = false;  // Ctrl+C is the Break key
  // How this program makes the X11 desktop's services; null in the
  // headless program, which leaves every X11 run to the display program.
  X11ServicesMaker x11_services = nullptr;
};

// `args` is argv without the program name.
int RunConsole(std::span<const std::string> args,
               const ConsoleEnvironment& environment);

// Whether the editor, or a run with dialogs as windows, is what `options`
// ask for on a display: neither --headless nor an option that only prints,
// nor an unattended run (--strict, --wait-limit: nobody is there to click a
// dialog window, so their dialogs go to the terminal, on the X11 desktop),
// nor --desktop=x11, which keeps the terminal's dialogs.
bool WantsWindows(const CommandLineOptions& options, bool display);

// Whether a run of `args` needs the display program (the editor, Qt's
// dialogs or the X11 desktop), which the headless program starts in its
// place; false for everything the headless program does itself, the usage
// errors and the options that only print among them.
bool NeedsTheDisplay(std::span<const std::string> args, bool display);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_CONSOLE_APP_H_
