// The command line of the console entry:
//   brisquel [OPTIONS] [SCRIPT [PARAMETERS...]]
// Options are read only before SCRIPT; `--` ends them.
#ifndef BRISQUEL_SHELL_CONSOLE_OPTIONS_H_
#define BRISQUEL_SHELL_CONSOLE_OPTIONS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

enum class DesktopKind {
  kDefault,  // not chosen: X11 when there is a display, else built-in
  kSim,
  kX11,
};

struct CommandLineOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  DesktopKind desktop = DesktopKind::kDefault;
  std::string desktop_fixture;  // empty: none
  std::string answers;          // empty: none
  std::string trace;            // empty: no trace file
  // An error dialog that nothing answers ends the job instead of going on.
  bool strict = false;
  // The longest a WAIT UNTIL or WAIT CLOSURE may last, in seconds; 0: none.
  uint32_t wait_limit = 0;
  // --edit: open the editor with `edit_file` (empty: none) loaded, without
  // running it. A file opened from the desktop comes this way; has_script
  // stays false.
  bool edit = false;
  std::string edit_file;
  bool has_script = false;
  std::string script;                   // as given, before ".BSQ" is added
  std::vector<std::string> parameters;  // the words after SCRIPT

  // What PARAMETERS yields: the script argument and the parameters joined
  // by single spaces.
  std::string CommandLineText() const;
};

// Parses `args` (argv without the program name). On a usage error returns
// false with a one-line message in `error` (without the program name).
bool ParseCommandLine(std::span<const std::string> args,
                      CommandLineOptions* options, std::string* error);

// The desktop a run uses: the one asked for, else X11 when DISPLAY is set
// and neither --headless nor a built-in desktop fixture was given.
DesktopKind ChooseDesktop(const CommandLineOptions& options, bool display);

// Every option as written on the command line ("--trace", "-h"), in the
// order of the option table; the usage, the man page and the completion
// list them all.
std::vector<std::string_view> OptionNames();

// The --help text and the --version line.
std::string UsageText();
std::string VersionText();

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_OPTIONS_H_
