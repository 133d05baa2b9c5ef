// brisquel-display: the part of brisquel that needs a display, which the
// headless program starts in its place with the same arguments: the script
// editor, a run with dialogs as windows, and any run on the X11 desktop.
#include <stdlib.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "shell/console/console_app.h"
#include "shell/console/options.h"
#include "shell/display/x11_services.h"
#ifdef BRISQUEL_HAVE_EDITOR
#include "shell/editor/editor_app.h"
#endif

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
  environment.x11_services = brisquel::MakeX11Services;
#ifdef BRISQUEL_HAVE_EDITOR
  brisquel::CommandLineOptions options;
  std::string error;
  if (brisquel::ParseCommandLine(args, &options, &error) &&
      brisquel::WantsWindows(options, environment.display)) {
    return brisquel::RunEditorApp(options, environment);
  }
#endif
  int status = brisquel::RunConsole(args, environment);
  std::cout.flush();
  return status;
}
