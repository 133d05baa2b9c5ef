/*
 * Puts the X11 implementations of a run's services behind one DesktopServices object.
 * MakeX11Services opens the connection first and stops there if that fails; X11Services then owns
 * it, and the desktop, Break key, mouse, clipboard and keyboard all work over that one connection.
 * General desktop calls pass through the accessibility wrapper, while script windows and attention
 * go straight to the X11 desktop beneath it. The program loader is only borrowed, and holds a
 * pointer to the accessibility object for as long as the services live.
 */
#include "shell/display/x11_services.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

#include "host/a11y/accessible_desktop.h"
#include "host/a11y/atspi_accessibility.h"
#include "host/posix/posix_program_loader.h"
#include "host/terminal/signal_break_key.h"
#include "host/x11/x11_break_key.h"
#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_mouse.h"
#include "host/x11/x11_window_pid.h"

namespace brisquel {
namespace {

// Real time, for a real desktop where other programs run beside the job.
class SystemClock final : public Clock {
 public:
  // Cut to 32 bits, the count wraps after 2^32 ms, about 49.7 days, so only unsigned differences
  // between two readings mean anything. The steady clock does not jump when the system time is
  // set.
  uint32_t TickCount() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  LocalTime Now() override {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The
    // weekday stays as it is, with 0 for Sunday.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_wday,        local.tm_hour,    local.tm_min,
                     local.tm_sec};
  }
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

class X11Services final : public DesktopServices {
 public:
  X11Services(const DesktopBase& base, std::unique_ptr<X11Connection> opened)
      : real_programs_(base.real_programs),
        connection_(std::move(opened)),
        desktop_(*connection_, &base.trace),
        // Other programs' menus and controls, where they publish them.
        accessible_desktop_(
            desktop_, accessibility_,
            [this](WindowHandle window) {
              return X11WindowPid(*connection_, desktop_.XWindow(window));
            },
            static_cast<long>(getpid()), base.err, base.trace),
        break_key_(*connection_, base.terminal_break),
        mouse_(*connection_, &base.trace),
        clipboard_(*connection_, &base.trace),
        keyboard_(*connection_, KeyboardOptions(base.trace)) {
    real_programs_.SetAccessibility(&accessibility_);
  }
  ~X11Services() override {
    // The loader is not owned here and must not keep a pointer to accessibility_, which is about
    // to be destroyed. Both calls run while all members, the connection included, still exist.
    real_programs_.SetAccessibility(nullptr);
    clipboard_.KeepAfterExit();
  }

  Desktop& desktop() override { return accessible_desktop_; }
  ScriptWindows& script_windows() override { return desktop_; }
  Attention& attention() override { return desktop_; }
  BreakKey& break_key() override { return break_key_; }
  Clock& clock() override { return clock_; }
  Keyboard& keyboard() override { return keyboard_; }
  Mouse& mouse() override { return mouse_; }
  Clipboard& clipboard() override { return clipboard_; }
  ProgramLoader& programs() override { return real_programs_; }
  BusTransport* channel_transport() override { return nullptr; }

 private:
  // Called from the initialiser list before keyboard_ exists, so it may use only members declared
  // earlier. The focus callback keeps `this` and asks for the focus window at each call.
  X11KeyboardOptions KeyboardOptions(Trace& trace) {
    X11KeyboardOptions options;
    options.break_key = &break_key_;
    options.trace = &trace;
    options.focus = [this] { return desktop_.FocusWindow(); };
    options.ending = [] { return SignalBreakKey::TerminationRequested(); };
    return options;
  }

  PosixProgramLoader& real_programs_;
  // Members are built in this order and destroyed in reverse. The connection therefore has to stay
  // ahead of everything that uses it, and desktop_ and accessibility_ ahead of the wrapper built
  // on them.
  std::unique_ptr<X11Connection> connection_;
  X11Desktop desktop_;
  AtspiAccessibility accessibility_;
  AccessibleDesktop accessible_desktop_;
  X11BreakKey break_key_;
  X11Mouse mouse_;
  X11Clipboard clipboard_;
  X11Keyboard keyboard_;
  SystemClock clock_;
};

}  // namespace

std::unique_ptr<DesktopServices> MakeX11Services(const DesktopBase& base,
                                                 const std::string& display,
                                                 std::string* error) {
  std::unique_ptr<X11Connection> connection =
      X11Connection::Open(display, error);
  // Leaving here means no X11Services was built, so the loader's accessibility pointer has not
  // been touched.
  if (!connection) return nullptr;
  return std::make_unique<X11Services>(base, std::move(connection));
}

}  // namespace brisquel
