// One connection to the X server per run, shared by every X11 service (the
// desktop, the Break key, and later keyboard, mouse and clipboard). It owns
// the Display, caches atoms, hands the events it reads to its listeners and
// turns X protocol errors into results instead of messages on stderr.
#ifndef BRISQUEL_HOST_X11_X11_CONNECTION_H_
#define BRISQUEL_HOST_X11_X11_CONNECTION_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

// Xlib's own header defines macros (None, Bool, Status, ...) that clash
// with other code, so only its .cc users include it.
struct _XDisplay;
union _XEvent;

namespace brisquel {

using XWindowId = unsigned long;  // Xlib's Window
using XAtom = unsigned long;      // Xlib's Atom

// What an X request came to.
enum class X11Result {
  kOk,
  kGone,    // the window (or drawable, or property) no longer exists
  kFailed,  // refused for another reason (access, bad value, no memory)
};

// The one place where X error codes become results.
X11Result X11Error(int error_code);

// Sees every event the connection reads. Listeners are called in the order
// they were added and must outlive their registration.
class X11EventListener {
 public:
  virtual ~X11EventListener() = default;
  virtual void HandleEvent(const _XEvent& event) = 0;
};

// Told when the connection to the server is lost, just before the program
// ends: the last chance to put right, over a new connection, what the run
// changed on a server that still runs (a killed client, a broken socket).
// Must not use the lost connection.
class X11LostServerHandler {
 public:
  virtual ~X11LostServerHandler() = default;
  virtual void OnLostServer(const std::string& display_name) = 0;
};

class X11Connection {
 public:
  // Null with a message in `error` when the display cannot be opened.
  // `display_name` empty means $DISPLAY.
  static std::unique_ptr<X11Connection> Open(const std::string& display_name,
                                             std::string* error);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  _XDisplay* display() const { return display_; }
  XWindowId root() const { return root_; }
  XAtom Intern(const char* name);

  // Adds `mask` to the events this connection receives for `window`,
  // keeping what other services asked for there: XSelectInput replaces the
  // whole mask, so every service goes through this rather than calling it.
  // The record of a window ends with its DestroyNotify, or with
  // ForgetWindow() for a window that turned out to be gone: a later window
  // may get the same X id.
  void SelectEvents(XWindowId window, long mask);
  void ForgetWindow(XWindowId window) { selected_.erase(window); }

  void AddListener(X11EventListener* listener);
  void RemoveListener(X11EventListener* listener);
  // Reads every event already queued and hands each to the listeners.
  void ProcessEvents();
  // Returns when an event is there to be processed, or after `limit`.
  void AwaitEvent(int limit_milliseconds);

  // Handlers of a lost connection, called in the order added; they must
  // outlive their registration.
  void AddLostServerHandler(X11LostServerHandler* handler);
  void RemoveLostServerHandler(X11LostServerHandler* handler);

 private:
  explicit X11Connection(_XDisplay* display);

  _XDisplay* display_;
  XWindowId root_;
  std::map<std::string, XAtom> atoms_;
  std::vector<X11EventListener*> listeners_;
  std::map<XWindowId, long> selected_;  // window -> events asked for
};

// Collects the errors of the requests made during its lifetime; they are
// never printed. Nests: each trap sees only the errors of its own span.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(_XDisplay* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits for the server to answer everything sent so far; then the result
  // of the first error in the span, kOk when there was none.
  X11Result Result();

 private:
  _XDisplay* display_;
  int saved_code_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_CONNECTION_H_
