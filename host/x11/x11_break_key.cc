// Ctrl+Break on X11.
#include "host/x11/x11_break_key.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace brisquel {
namespace {

// The modifier bit that Num Lock sets, 0 when no modifier carries it.
unsigned int NumLockMask(Display* display) {
  // The keycode is 0 when no key carries Num Lock. Unused slots of the modifier map are 0 too, so
  // the loop is skipped then, or they would match.
  KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  unsigned int mask = 0;
  for (int modifier = 0; modifier < 8 && num_lock != 0; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      // The map holds max_keypermod slots for each of the 8 modifiers in turn; a match in row 4
      // gives the bit 0x10.
      if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) {
        mask = 1u << modifier;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

X11BreakKey::X11BreakKey(X11Connection& connection, BreakKey* terminal)
    : x_(connection), terminal_(terminal) {
  Display* d = x_.display();
  pause_ = XKeysymToKeycode(d, XK_Pause);
  KeyCode brk = XKeysymToKeycode(d, XK_Break);
  if (pause_ == 0) pause_ = brk;
  if (pause_ != 0) {
    X11ErrorTrap trap(d);
    for (unsigned int modifiers : Modifiers()) {
      XGrabKey(d, pause_, modifiers, x_.root(), False, GrabModeAsync,
               GrabModeAsync);
    }
    // A refused grab comes back as an X error rather than a return value, so the trap's result
    // covers all the grabs above.
    grabbed_ = trap.Result() == X11Result::kOk;
  }
  x_.AddListener(this);
}

X11BreakKey::~X11BreakKey() {
  x_.RemoveListener(this);
  if (pause_ != 0) {
    X11ErrorTrap trap(x_.display());
    for (unsigned int modifiers : Modifiers()) {
      XUngrabKey(x_.display(), pause_, modifiers, x_.root());
    }
  }
}

std::vector<unsigned int> X11BreakKey::Modifiers() const {
  unsigned int num_lock = NumLockMask(x_.display());
  std::vector<unsigned int> all;
  // Without a Num Lock modifier, num_lock is 0 and the four mixes shrink to two, Ctrl and
  // Ctrl+Caps Lock; the check below drops the repeats.
  for (unsigned int locks : {0u, static_cast<unsigned int>(LockMask), num_lock,
                             LockMask | num_lock}) {
    unsigned int modifiers = ControlMask | locks;
    bool seen = false;
    for (unsigned int m : all) seen = seen || m == modifiers;
    if (!seen) all.push_back(modifiers);
  }
  return all;
}

void X11BreakKey::HandleEvent(const XEvent& event) {
  if (event.type == KeyPress && event.xkey.keycode == pause_ &&
      (event.xkey.state & ControlMask) != 0) {
    ++presses_;
  }
}

uint16_t X11BreakKey::State() {
  ++tests_;
  x_.ProcessEvents();
  uint16_t terminal = terminal_ != nullptr ? terminal_->State() : 0;
  // The sum is a running count that wraps at 65536, so a press shows as a change in it.
  return static_cast<uint16_t>(presses_ + terminal);
}

}  // namespace brisquel
