// brisquel: the script editor on a display, else runs a batch script from
// the command line.
#include <stdlib.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "shell/console/console_app.h"
#include "shell/console/options.h"
#ifdef BRISQUEL_HAVE_EDITOR
#include "shell/editor/editor_app.h"
#endif

namespace {

// The editor, or a run with real dialogs, needs a display; --headless and
// the options that only print stay with the console entry. So do unattended
// runs (--strict, --wait-limit): nobody is there to click a dialog window,
// so their dialogs go to the terminal, on the X11 desktop.
bool WantsWindows(const std::vector<std::string>& args, bool display,
                  brisquel::CommandLineOptions* options) {
  std::string error;
  return display && brisquel::ParseCommandLine(args, options, &error) &&
         !options->help && !options->version && !options->headless &&
         options->desktop != brisquel::DesktopKind::kX11 &&
         !options->strict && options->wait_limit == 0;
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
  environment.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  environment.break_on_sigint = true;
#ifdef BRISQUEL_HAVE_EDITOR
  brisquel::CommandLineOptions options;
  if (WantsWindows(args, environment.display, &options)) {
    return brisquel::RunEditorApp(options, environment);
  }
#endif
  int status = brisquel::RunConsole(args, environment);
  std::cout.flush();
  return status;
}
