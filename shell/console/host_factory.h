// The one place where the host of a run is put together and owned, for the
// console and the editor alike: the services of the built-in or the X11
// desktop (made at once by their backend), dialogs on the terminal or the
// front end's own, and the Linux profiles, files, system information,
// sound, buses and network drives.
#ifndef BRISQUEL_SHELL_CONSOLE_HOST_FACTORY_H_
#define BRISQUEL_SHELL_CONSOLE_HOST_FACTORY_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "host/break_key.h"
#include "host/dialogs.h"
#include "host/host.h"
#include "shell/console/desktop_services.h"

namespace brisquel {

class AnswerQueue;
class SimDesktop;

struct ConsoleHostOptions {
  std::string desktop_fixture;  // a JSON file, empty for none
  std::string answers;          // an answers file, empty for none
  std::string trace;            // the trace file to write, empty for none
  // Where dialogs ask when the answers run out; null when standard input is
  // no terminal.
  std::istream* terminal_in = nullptr;
  std::ostream* err = nullptr;  // REQUIRES: not null; dialogs and warnings
  // Makes Ctrl+C the Break key for as long as the host lives.
  bool break_on_sigint = false;
  // Where WIN.INI lives; empty for the user's configuration directory.
  std::string config_directory;
  // The real desktop of an X server instead of the built-in one, with the
  // real clock and programs. Needs no fixture, and `x11_services`.
  bool x11 = false;
  std::string display;  // empty: $DISPLAY
  // How this program makes the X11 desktop's services; null where it has
  // none (the headless program).
  X11ServicesMaker x11_services = nullptr;
  // Unattended runs: an unanswered error dialog ends the job (--strict); a
  // wait on a condition gives up after `wait_limit` seconds (0: never).
  bool strict = false;
  uint32_t wait_limit = 0;
  // The script's line with a 1-based number, as written, which the error
  // dialogs on the terminal show; null: none is shown.
  std::function<std::string(int line)> script_line = nullptr;
  // A front end's own dialogs, made over the answers and the terminal's
  // dialogs; null: the terminal's.
  std::function<std::unique_ptr<DialogService>(AnswerQueue& answers,
                                               DialogService& terminal)>
      dialogs = nullptr;
  // A front end's own Break key, made over the desktop's; null: the
  // desktop's.
  std::function<std::unique_ptr<BreakKey>(BreakKey& desktop)> break_key =
      nullptr;
};

class ConsoleHost {
 public:
  // Null with a message in `error` that names the file when a fixture,
  // answers or trace file cannot be used, or the display cannot be opened.
  static std::unique_ptr<ConsoleHost> Create(const ConsoleHostOptions& options,
                                             std::string* error);
  virtual ~ConsoleHost() = default;

  virtual Host& host() = 0;
  // The built-in desktop. On an X11 run it is not the desktop scripts see;
  // it only backs the services that have no X11 form yet.
  virtual SimDesktop& desktop() = 0;
  // The answers file's lines, shared by the dialogs and the key waits.
  virtual AnswerQueue& answers() = 0;
  // True once a wait has given up at the wait limit.
  virtual bool WaitLimitReached() const = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_HOST_FACTORY_H_
