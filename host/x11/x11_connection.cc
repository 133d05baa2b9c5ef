// The shared X connection and the mapping of X errors to results.
#include "host/x11/x11_connection.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <type_traits>

namespace brisquel {
namespace {

static_assert(std::is_same_v<XWindowId, ::Window> &&
              std::is_same_v<XAtom, ::Atom>);

// Xlib has a single error handler for the whole process, called from inside
// whatever request met the error, so the code it reports has to be parked
// where the trap can pick it up. 0 means no error.
int first_error_code = 0;

int RecordError(Display*, XErrorEvent* event) {
  if (first_error_code == 0) first_error_code = event->error_code;
  return 0;
}

// Xlib has one handler of a lost connection for the process, too.
struct LostServerHandler {
  Display* display;
  X11LostServerHandler* handler;
};
std::vector<LostServerHandler> lost_server_handlers;

// Xlib cannot go on once the server is gone and ends the process when this
// returns; say so in words instead of its "fatal IO error" report.
int ReportLostServer(Display* display) {
  static constexpr char kMessage[] =
      "brisquel: the connection to the X server was lost; the job ends.\n";
  ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  static_cast<void>(written);
  const std::string name = DisplayString(display);
  std::vector<LostServerHandler> handlers = lost_server_handlers;
  for (const LostServerHandler& entry : handlers) {
    if (entry.display == display) entry.handler->OnLostServer(name);
  }
  _exit(1);
}

}  // namespace

X11Result X11Error(int error_code) {
  switch (error_code) {
    case Success: return X11Result::kOk;
    case BadWindow:
    case BadDrawable:
    case BadPixmap:
    case BadGC:
    case BadAtom: return X11Result::kGone;
    default: return X11Result::kFailed;
  }
}

std::unique_ptr<X11Connection> X11Connection::Open(
    const std::string& display_name, std::string* error) {
  Display* display =
      XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) {
    const char* shown =
        display_name.empty() ? XDisplayName(nullptr) : display_name.c_str();
    *error =
        std::string("cannot open the X display '") + (shown ? shown : "") + "'";
    return nullptr;
  }
  XSetErrorHandler(RecordError);
  XSetIOErrorHandler(ReportLostServer);
  // A connection the server cut (xkill) fails the next write with EPIPE,
  // which must reach the handler above instead of ending the process
  // before it gives the keyboard back.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 &&
      current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
  return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : display_(display), root_(DefaultRootWindow(display)) {}

X11Connection::~X11Connection() {
  XCloseDisplay(display_);
}

Atom X11Connection::Intern(const char* name) {
  auto found = atoms_.find(name);
  if (found != atoms_.end()) return found->second;
  Atom atom = XInternAtom(display_, name, False);
  atoms_.emplace(name, atom);
  return atom;
}

void X11Connection::SelectEvents(Window window, long mask) {
  long& selected = selected_[window];
  if ((selected | mask) == selected) return;
  selected |= mask;
  XSelectInput(display_, window, selected);
}

void X11Connection::AddListener(X11EventListener* listener) {
  listeners_.push_back(listener);
}

void X11Connection::RemoveListener(X11EventListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener),
                   listeners_.end());
}

void X11Connection::ProcessEvents() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == DestroyNotify) {
      selected_.erase(event.xdestroywindow.window);
    }
    // A listener may remove itself while handling the event.
    std::vector<X11EventListener*> listeners = listeners_;
    for (X11EventListener* listener : listeners) listener->HandleEvent(event);
  }
}

void X11Connection::AwaitEvent(int limit_milliseconds) {
  if (XPending(display_) > 0) return;
  pollfd wait{ConnectionNumber(display_), POLLIN, 0};
  while (poll(&wait, 1, limit_milliseconds) < 0 && errno == EINTR) {
  }
}

void X11Connection::AddLostServerHandler(X11LostServerHandler* handler) {
  lost_server_handlers.push_back({display_, handler});
}

void X11Connection::RemoveLostServerHandler(X11LostServerHandler* handler) {
  std::erase_if(lost_server_handlers, [&](const LostServerHandler& entry) {
    return entry.handler == handler;
  });
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  saved_code_ = first_error_code;
  first_error_code = 0;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_, False);
  // The errors of this span are dropped; an outer span keeps its own.
  first_error_code = saved_code_;
}

X11Result X11ErrorTrap::Result() {
  XSync(display_, False);
  return X11Error(first_error_code);
}

}  // namespace brisquel
