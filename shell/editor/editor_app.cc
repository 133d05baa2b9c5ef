/*
 * Starts the program on a display, then either runs one script and returns its status or shows the
 * editor and enters Qt's event loop. RunEditorApp claims the single instance, and CreateHost
 * builds the host, whose factories leave pointers to the dialogs and the Break key in a FrontEnd.
 * The window and the EditorRun are built on those, and the window's run and stop handlers lead
 * back to that EditorRun. The host must exist before the window and outlive it, since the window
 * borrows the host's dialogs.
 */
#include "shell/editor/editor_app.h"

#include <QApplication>
#include <QSessionManager>
#include <functional>
#include <ostream>
#include <string>

#include "host/answer_queue.h"
#include "host/posix/paths.h"
#include "host/qt/qt_dialogs.h"
#include "interp/machine.h"
#include "shell/console/console_app.h"
#include "shell/console/host_factory.h"
#include "shell/console/options.h"
#include "shell/console/script_load.h"
#include "shell/editor/color_scheme.h"
#include "shell/editor/editor_run.h"
#include "shell/editor/editor_window.h"
#include "shell/editor/pictures.h"
#include "shell/editor/single_instance.h"

namespace brisquel {
namespace {

int StatusOf(JobEnd end) {
  switch (end) {
    case JobEnd::kCompleted: return exit_status::kCompleted;
    case JobEnd::kAborted: return exit_status::kAborted;
    case JobEnd::kBreak: return exit_status::kUserBreak;
  }
  // Any end not listed above counts as an aborted one.
  return exit_status::kAborted;
}

// The editor's own services, which the host makes with the rest.
struct FrontEnd {
  // These pointers are borrowed and stay null until the host calls its factories. The watcher owns
  // the window dialogs, and the factories hand the watcher and the Break key over to the host.
  QtDialogs* windows = nullptr;
  JobWatchDialogs* dialogs = nullptr;
  EditorBreakKey* break_key = nullptr;
};

// Returns null when the host cannot be made, after writing the reason to environment.err. The
// factories write through `front_end`, so it must live at least as long as they can be called.
std::unique_ptr<ConsoleHost> CreateHost(
    const CommandLineOptions& options, const ConsoleEnvironment& environment,
    std::function<std::string(int line)> script_line, FrontEnd* front_end) {
  ConsoleHostOptions host_options;
  host_options.script_line = std::move(script_line);
  // Dialogs are windows, answered from the answers file while it lasts.
  host_options.dialogs = [front_end](AnswerQueue& answers,
                                     DialogService& terminal) {
    auto windows = std::make_unique<QtDialogs>(&answers, &terminal);
    // The address is taken before the move, which leaves `windows` empty.
    front_end->windows = windows.get();
    auto watched = std::make_unique<JobWatchDialogs>(std::move(windows));
    front_end->dialogs = watched.get();
    return watched;
  };
  host_options.break_key = [front_end](BreakKey& desktop) {
    auto made = std::make_unique<EditorBreakKey>(desktop);
    front_end->break_key = made.get();
    return made;
  };
  host_options.desktop_fixture = options.desktop_fixture;
  host_options.answers = options.answers;
  host_options.trace = options.trace;
  // Dialogs are windows here; the terminal is never asked.
  host_options.terminal_in = nullptr;
  host_options.err = environment.err;
  host_options.break_on_sigint = environment.break_on_sigint;
  host_options.x11 =
      ChooseDesktop(options, environment.display) == DesktopKind::kX11;
  host_options.x11_services = environment.x11_services;
  std::string error;
  std::unique_ptr<ConsoleHost> console =
      ConsoleHost::Create(host_options, &error);
  if (!console) {
    *environment.err << "brisquel: " << error << "\n";
    // The hint is given only when X11 was chosen, as the built-in desktop is what it suggests
    // instead.
    if (host_options.x11) {
      *environment.err << "Use '--headless' to run on the built-in desktop.\n";
    }
  }
  return console;
}

// The words follow "Runs on the " in the status bar: with DISPLAY set to ":0" it reads "Runs on
// the X11 desktop :0".
QString DesktopDescription(bool x11) {
  if (!x11) return "built-in desktop";
  QString display = qEnvironmentVariable("DISPLAY");
  return display.isEmpty() ? "X11 desktop" : "X11 desktop " + display;
}

void RaiseWindow(EditorWindow& window) {
  // Hidden means a job runs; the window comes back when it ends.
  if (window.isHidden()) return;
  // Only the minimized bit is cleared, so a maximized window comes back maximized.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

int RunEditorApp(const CommandLineOptions& options,
                 const ConsoleEnvironment& environment) {
  // Qt reads no options of its own from the script's parameters.
  static int qt_argc = 1;
  // Static because QApplication keeps referring to argc and argv for as long as it lives.
  static char program[] = "brisquel";
  static char* qt_argv[] = {program, nullptr};
  QApplication app(qt_argc, qt_argv);
  QApplication::setApplicationName("Brisquel");
  QApplication::setWindowIcon(ProgramIcon());

  SingleInstance instance(SingleInstance::DefaultKey());
  // When another copy holds the display, a start with a script fails with kAlreadyRunning, since
  // its job was not done; a plain start ends as completed.
  if (!instance.Claim(!options.has_script)) {
    if (options.has_script) {
      *environment.err << "brisquel: another copy runs on this display; "
                          "the script was not run (use --headless to run it "
                          "beside it)\n";
      return kAlreadyRunning;
    }
    *environment.err << "brisquel: the editor is already open on this "
                        "display; its window was raised\n";
    return exit_status::kCompleted;
  }
  // Error dialogs answered from a file show the failing line; the editor
  // window that holds the script exists only once the host does.
  const ScriptSource* script = nullptr;
  FrontEnd front_end;
  std::unique_ptr<ConsoleHost> console = CreateHost(
      options, environment,
      [&script](int line) {
        return script ? script->Line(line - 1) : std::string();
      },
      &front_end);
  if (!console) return exit_status::kNotLoaded;
  ColorSchemeFollower colors;
  // The window gets the Qt dialogs directly and not the watcher around them, so its own messages
  // do not pass through the job report.
  EditorWindow window(*front_end.windows);
  script = &window;
  EditorRun run(console->host(), *front_end.dialogs, *front_end.break_key,
                window);
  Host& host = run.host();
  Machine& machine = run.machine();
  machine.command_line = options.CommandLineText();
  window.SetMachine(&machine);
  window.SetRunHandler([&run] { return run.Run(); });
  // Stop adds a press to the same count as Ctrl+Break, so the job sees one kind of break.
  window.SetStopHandler([&run] { run.break_key().Press(); });
  window.SetRecentFilesStore(
      QString::fromStdString(ConfigDirectory() + "/editor.ini"));
  window.SetDesktopDescription(DesktopDescription(
      ChooseDesktop(options, environment.display) == DesktopKind::kX11));
  instance.OnRaise([&window] { RaiseWindow(window); });
  host.desktop.SetMainWindowTitle(window.windowTitle().toStdString());

  if (options.has_script) {
    window.showMinimized();
    if (!LoadCommandLineScript(ScriptFileName(options.script), host.files,
                               host.dialogs, window)) {
      return exit_status::kNotLoaded;
    }
    // Told again because loading the script changed the window's title.
    host.desktop.SetMainWindowTitle(window.windowTitle().toStdString());
    // Returns once the job is over, so this path never enters the event loop. RunJob gives no
    // result; the status is read from the machine.
    window.RunJob();
    return StatusOf(machine.runner.job_end);
  }
  if (!options.edit_file.empty()) {
    // --edit loads the file and leaves running it to the user.
    if (LoadCommandLineScript(ScriptFileName(options.edit_file), host.files,
                              host.dialogs, window)) {
      host.desktop.SetMainWindowTitle(window.windowTitle().toStdString());
    }
  }
  QObject::connect(
      &app, &QGuiApplication::commitDataRequest,
      [&window](QSessionManager& manager) {
        // The question is put only when the session manager lets programs talk to the user.
        // Cancelling there stops the logout.
        if (manager.allowsInteraction() && !window.SaveChangesPrompt()) {
          manager.cancel();
        }
      });
  window.show();
  return app.exec();
}

}  // namespace brisquel
