// The console entry as a function: parses the command line, runs one script
// on the chosen host and turns how the job ended into an exit status.
#ifndef BRISQUEL_SHELL_CONSOLE_CONSOLE_APP_H_
#define BRISQUEL_SHELL_CONSOLE_CONSOLE_APP_H_

#include <iosfwd>
#include <span>
#include <string>

namespace brisquel {

namespace exit_status {
inline constexpr int kCompleted = 0;  // last line, END or STOP
inline constexpr int kAborted = 1;    // a No answer or the fatal path
inline constexpr int kNotLoaded = 2;  // script, fixture or answers unusable
inline constexpr int kUsage = 64;     // bad command line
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
};

// `args` is argv without the program name.
int RunConsole(std::span<const std::string> args,
               const ConsoleEnvironment& environment);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_CONSOLE_APP_H_
