// The console entry: options, host, load, one job, exit status.
#include "shell/console/console_app.h"

#include <stdlib.h>

#include <istream>
#include <ostream>

#include "commands/command_table.h"
#include "host/sim/sim_desktop.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "interp/script_source.h"
#include "shell/console/host_factory.h"
#include "shell/console/options.h"
#include "shell/console/script_load.h"

namespace brisquel {
namespace {

// Hands back the status so that a caller can report and end in one return statement.
int UsageError(std::ostream& err, const std::string& message) {
  err << "brisquel: " << message << "\nTry 'brisquel --help'.\n";
  return exit_status::kUsage;
}

// A wait that gave up at the limit ended the job as a break does; its
// status tells the two apart.
int StatusOf(JobEnd end, const ConsoleHost& console) {
  switch (end) {
    case JobEnd::kCompleted: return exit_status::kCompleted;
    case JobEnd::kAborted: return exit_status::kAborted;
    case JobEnd::kBreak:
      return console.WaitLimitReached() ? exit_status::kWaitLimit
                                        : exit_status::kUserBreak;
  }
  // A value that matches no case above counts as aborted.
  return exit_status::kAborted;
}

// Everything but the options that end the program before a run.
int RefuseWhatIsNotThereYet(const CommandLineOptions& options,
                            const ConsoleEnvironment& environment) {
  std::ostream& err = *environment.err;
  // Comes before the script check, so '--edit x.bsq' without a display is refused although it
  // names a script.
  if (options.edit && !environment.display) {
    return UsageError(err, "'--edit' opens the editor, which needs a display");
  }
  if (!options.has_script) {
    // On a display without --headless, a missing script is taken as a call for the editor and gets
    // a message of its own. Elsewhere the whole usage text is printed; both ways end with 64.
    if (environment.display && !options.headless) {
      return UsageError(err,
                        "the script editor is not available yet; name a "
                        "SCRIPT to run");
    }
    err << UsageText();
    return exit_status::kUsage;
  }
  // No exit status is negative, so RunConsole can tell this "go on" from a refusal.
  return -1;
}

// Builds the host first, because the script is loaded through the host's files and dialogs; then
// runs it on a Machine and turns the job's end into a status.
int RunOneScript(const CommandLineOptions& options,
                 const ConsoleEnvironment& environment) {
  ConsoleHostOptions host_options;
  host_options.desktop_fixture = options.desktop_fixture;
  host_options.answers = options.answers;
  host_options.trace = options.trace;
  // Null means that there is no terminal to ask, so piped input is not read as answers.
  host_options.terminal_in =
      environment.stdin_is_terminal ? environment.in : nullptr;
  host_options.err = environment.err;
  host_options.break_on_sigint = environment.break_on_sigint;
  host_options.x11 =
      ChooseDesktop(options, environment.display) == DesktopKind::kX11;
  host_options.x11_services = environment.x11_services;
  host_options.strict = options.strict;
  host_options.wait_limit = options.wait_limit;
  // Declared before the host, whose dialogs read it, so that it outlives
  // them.
  MemoryScriptSource source;
  host_options.script_line = [&source](int line) {
    return source.Line(line - 1);
  };
  std::string error;
  std::unique_ptr<ConsoleHost> console =
      ConsoleHost::Create(host_options, &error);
  if (!console) {
    *environment.err << "brisquel: " << error << "\n";
    if (host_options.x11) {
      *environment.err << "Use '--headless' to run on the built-in desktop.\n";
    }
    return exit_status::kNotLoaded;
  }
  Host& host = console->host();
  if (!LoadCommandLineScript(ScriptFileName(options.script), host.files,
                             host.dialogs, source)) {
    return exit_status::kNotLoaded;
  }
  host.desktop.SetMainWindowTitle("Brisquel - " + source.DocumentName());
  Machine machine(host, source, Commands());
  machine.command_line = options.CommandLineText();
  // For the tests that hold compiled lines against the plain parse.
  if (const char* plain = getenv("BRISQUEL_PLAIN_PARSE")) {
    // The value 1 turns compiled lines off and another value turns them on; with the variable
    // unset the machine keeps its own default.
    machine.compile_lines = std::string_view(plain) != "1";
  }
  RunScript(machine);
  return StatusOf(machine.runner.job_end, *console);
}

}  // namespace

// Looks at the desktop option itself, not at what ChooseDesktop makes of it, so an X11 desktop
// chosen for other reasons does not rule windows out here.
bool WantsWindows(const CommandLineOptions& options, bool display) {
  return display && !options.help && !options.version && !options.headless &&
         options.desktop != DesktopKind::kX11 && !options.strict &&
         options.wait_limit == 0;
}

bool NeedsTheDisplay(std::span<const std::string> args, bool display) {
  CommandLineOptions options;
  std::string error;
  // The error text is dropped, since RunConsole parses the same arguments again and reports it.
  if (!ParseCommandLine(args, &options, &error)) return false;
  if (options.help || options.version) return false;
  // The second test is needed for runs that want no windows but still use the X11 desktop, such as
  // a --strict run on a display.
  return WantsWindows(options, display) ||
         ChooseDesktop(options, display) == DesktopKind::kX11;
}

int RunConsole(std::span<const std::string> args,
               const ConsoleEnvironment& environment) {
  CommandLineOptions options;
  std::string error;
  if (!ParseCommandLine(args, &options, &error)) {
    return UsageError(*environment.err, error);
  }
  // Help and version are answered before the refusals, so they need neither a script nor a
  // display. With both given, help wins.
  if (options.help) {
    *environment.out << UsageText();
    return exit_status::kCompleted;
  }
  if (options.version) {
    *environment.out << VersionText();
    return exit_status::kCompleted;
  }
  int refused = RefuseWhatIsNotThereYet(options, environment);
  if (refused >= 0) return refused;
  return RunOneScript(options, environment);
}

}  // namespace brisquel
