// The --help text and the --version line.
#include "shell/console/options.h"

#ifndef BRISQUEL_BUILD_INFO
// Used when the build defines no text of its own. Whatever replaces it has to be a string literal
// too, since VersionText joins it to its neighbours at compile time.
#define BRISQUEL_BUILD_INFO "unknown build"
#endif

namespace brisquel {

// The text is written by hand and nothing here derives it from the option parser or the exit
// codes. A changed option, default or status therefore has to be changed here as well, and so does
// the ".BSQ" rule that ScriptFileName carries out.
std::string UsageText() {
  // A raw literal: line breaks, indentation and quotes are printed exactly as they stand, and the
  // text ends with a newline. A closing parenthesis directly followed by a double quote would end
  // it early, so that pair must not appear in the text.
  return R"(Usage: brisquel [OPTIONS] [SCRIPT [PARAMETERS...]]
       brisquel --edit [OPTIONS] [FILE]

Runs the batch script SCRIPT once and ends. ".BSQ" is appended when none of
the last five characters of SCRIPT is a dot; a name that does not exist as
written is looked up without regard to case. Options are read only before
SCRIPT: every word after it is a parameter, and "--" ends the options.
PARAMETERS in a script yields SCRIPT and its parameters joined by spaces.

Options:
  --headless               use no display; dialogs go to the terminal (also
                           the mode whenever DISPLAY is unset)
  --desktop=sim|x11        the desktop the window commands act on (sim, the
                           built-in desktop, whenever headless)
  --desktop-fixture=FILE   windows, screen and clock of the built-in desktop
                           (JSON)
  --answers=FILE           answers for dialogs, one line per dialog, in order
  --trace=FILE             write every effect on the outside world to FILE,
                           one line each: "<line>: <family> <what>"
  --strict                 end the job (status 1) at the first error dialog
                           that no answer settles, instead of taking its
                           default Yes
  --wait-limit=SECONDS     end the job (status 124) when a WAIT UNTIL or
                           WAIT CLOSURE has waited SECONDS without its
                           condition coming true
                           (on a display, both put the dialogs on the
                           terminal, as with --desktop=x11)
  --edit                   open the file after the options (if any) in the
                           editor without running it (needs a display)
  -h, --help               show this help and end
  --version                show the version and end

Answers: a button word (OK, Cancel, Abort, Retry, Ignore, Yes, No) for a
message box, the text for an input dialog, entries separated by "|" for a
list, a path for a file dialog; "!cancel" cancels any dialog. When the
answers are used up or one does not fit, the terminal is asked if standard
input is a terminal; otherwise the default button is taken with a warning.

Exit status:
  0    the script ran to its end (its last line, END or STOP)
  1    it ended on a No answer, an unrecoverable error or, with --strict, an
       unanswered error dialog
  2    it could not be loaded, or a fixture or answers file is unusable
  64   the command line is wrong
  75   a run on a display was refused: another copy is open there
  124  a wait went past --wait-limit
  130  the user broke it off (Ctrl+C, or Ctrl+Break on X11), or it was
       told to end (SIGTERM, SIGHUP)
)";
}

// Adjacent literals merge into one, so with the fallback above the line ends in " (unknown build)"
// and a newline. BRISQUEL_VERSION has to be a string literal for the same reason.
std::string VersionText() {
  return "brisquel " BRISQUEL_VERSION " (" BRISQUEL_BUILD_INFO ")\n";
}

}  // namespace brisquel
