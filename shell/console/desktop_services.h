// The services of one desktop, which one backend makes together: the
// windows (the script's own and flashing too), the Break key, the clock,
// the keyboard, the mouse, the clipboard and how programs start. A run has
// exactly one set; the built-in desktop makes one (MakeBuiltInServices) and the
// X11 desktop another (MakeX11Services, in the display program only).
#ifndef BRISQUEL_SHELL_CONSOLE_DESKTOP_SERVICES_H_
#define BRISQUEL_SHELL_CONSOLE_DESKTOP_SERVICES_H_

#include <iosfwd>
#include <memory>
#include <string>

#include "host/attention.h"
#include "host/break_key.h"
#include "host/clipboard.h"
#include "host/clock.h"
#include "host/desktop.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/program_loader.h"
#include "host/script_windows.h"
#include "host/trace.h"

namespace brisquel {

class AnswerQueue;
class BusTransport;
class PosixProgramLoader;
class SimHost;

// Used on the runner's thread only, like the services it hands out.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;

  virtual Desktop& desktop() = 0;
  virtual ScriptWindows& script_windows() = 0;
  virtual Attention& attention() = 0;
  virtual BreakKey& break_key() = 0;
  virtual Clock& clock() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Mouse& mouse() = 0;
  virtual Clipboard& clipboard() = 0;
  virtual ProgramLoader& programs() = 0;
  // Where the inter-application channel sends its bus calls; null: the
  // real buses.
  virtual BusTransport* channel_transport() = 0;
};

// What a run has whatever its desktop, which the desktop's services are
// made over. Everything must outlive the services.
struct DesktopBase {
  Trace& trace;
  // The built-in desktop, loaded from the fixture (empty without one).
  SimHost& sim;
  // Ctrl+C as a Break key; null when it is none.
  BreakKey* terminal_break;
  // Programs started for real.
  PosixProgramLoader& real_programs;
  // The answers file's lines, and the terminal to ask when they run out
  // (null: none); warnings go to `err`.
  AnswerQueue& answers;
  std::istream* terminal_in;
  std::ostream* err;
};

// The X11 desktop's services on `display` (empty: $DISPLAY); null with a
// message in `error` when the display cannot be opened.
using X11ServicesMaker = std::unique_ptr<DesktopServices> (*)(
    const DesktopBase& base, const std::string& display, std::string* error);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_DESKTOP_SERVICES_H_
