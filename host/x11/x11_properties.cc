// ICCCM and EWMH property access.
#include "host/x11/x11_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "host/x11/latin1.h"

namespace brisquel {
namespace {

// XGetWindowProperty counts its length in 32-bit units whatever the format, so this reads up to 4
// MiB of a property; a longer value is cut there.
constexpr long kMaxItems = 1 << 20;

// Owns the buffer Xlib allocates, so each early return in the readers frees it. It is filled in
// place through a pointer, since a copy would free the buffer twice.
struct RawProperty {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  ~RawProperty() {
    if (data != nullptr) XFree(data);
  }
};

// Leaves the format to the callers, as it asks for any type. A window that is gone shows up as a
// trapped error; a missing property is no error and shows only as type None. A property that
// exists with no items still gives true, with a count of 0.
bool ReadRaw(X11Connection& x, ::Window window, Atom property,
             RawProperty* raw) {
  unsigned long after = 0;
  X11ErrorTrap trap(x.display());
  int status = XGetWindowProperty(
      x.display(), window, property, 0, kMaxItems, False, AnyPropertyType,
      &raw->type, &raw->format, &raw->count, &after, &raw->data);
  return status == Success && trap.Result() == X11Result::kOk &&
         raw->type != None;
}

}  // namespace

std::vector<unsigned long> ReadLongs(X11Connection& x, ::Window window,
                                     Atom property) {
  RawProperty raw;
  if (!ReadRaw(x, window, property, &raw) || raw.format != 32) return {};
  // Xlib hands 32-bit items back as longs.
  const unsigned long* items = reinterpret_cast<unsigned long*>(raw.data);
  // The count is in items, not bytes: where a long has 8 bytes, three items end 24 bytes in.
  return std::vector<unsigned long>(items, items + raw.count);
}

// Nothing also when the property exists but holds no items.
std::optional<unsigned long> ReadLong(X11Connection& x, ::Window window,
                                      Atom property) {
  std::vector<unsigned long> items = ReadLongs(x, window, property);
  if (items.empty()) return std::nullopt;
  return items.front();
}

std::optional<std::string> ReadBytes(X11Connection& x, ::Window window,
                                     Atom property, Atom* type) {
  RawProperty raw;
  if (!ReadRaw(x, window, property, &raw) || raw.format != 8) {
    return std::nullopt;
  }
  if (type != nullptr) *type = raw.type;
  // Built with the count, so zero bytes inside the value survive; ReadClass needs them to find its
  // parts.
  return std::string(reinterpret_cast<char*>(raw.data), raw.count);
}

std::string ReadTitle(X11Connection& x, ::Window window) {
  std::optional<std::string> name =
      ReadBytes(x, window, x.Intern("_NET_WM_NAME"));
  // An empty _NET_WM_NAME is still an answer and does not fall back to WM_NAME.
  if (name) return *name;
  Atom type = None;
  name = ReadBytes(x, window, XA_WM_NAME, &type);
  if (!name) return {};
  // Only XA_STRING is defined as Latin-1; bytes of another type are passed on unchanged.
  return type == XA_STRING ? Latin1ToUtf8(*name) : *name;
}

// For "xterm\0XTerm\0" the first zero is at 5, the rest from 6 is "XTerm\0", and cutting at its
// zero gives "XTerm". A missing last zero is accepted; with no zero at all there is no class part
// and the result is empty.
std::string ReadClass(X11Connection& x, ::Window window) {
  std::optional<std::string> both = ReadBytes(x, window, XA_WM_CLASS);
  if (!both) return {};
  // "instance\0class\0"
  size_t end_of_instance = both->find('\0');
  if (end_of_instance == std::string::npos) return {};
  std::string name = both->substr(end_of_instance + 1);
  size_t end = name.find('\0');
  return end == std::string::npos ? name : name.substr(0, end);
}

std::optional<long> ReadWmState(X11Connection& x, ::Window window) {
  Atom wm_state = x.Intern("WM_STATE");
  RawProperty raw;
  if (!ReadRaw(x, window, wm_state, &raw) || raw.format != 32 ||
      raw.count < 1) {
    return std::nullopt;
  }
  return reinterpret_cast<long*>(raw.data)[0];
}

// False also when the property or the window is missing, since the list is then empty.
bool HasNetWmState(X11Connection& x, ::Window window, const char* state) {
  std::vector<unsigned long> states =
      ReadLongs(x, window, x.Intern("_NET_WM_STATE"));
  Atom wanted = x.Intern(state);
  return std::find(states.begin(), states.end(), wanted) != states.end();
}

void SendRootMessage(X11Connection& x, ::Window window, const char* type,
                     long l0, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x.Intern(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  // The event goes to the root window and names its subject in the window field. The two masks
  // deliver it to clients that selected either on the root, the window manager among them. Nothing
  // waits for an answer, so a property read right afterwards may still show the old state.
  XSendEvent(x.display(), x.root(), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(x.display());
}

void ChangeNetWmState(X11Connection& x, ::Window window, bool add,
                      const char* first, const char* second) {
  // Source 2: asked for by a pager-like tool on the user's behalf.
  SendRootMessage(x, window, "_NET_WM_STATE", add ? 1 : 0,
                  static_cast<long>(x.Intern(first)),
                  second ? static_cast<long>(x.Intern(second)) : 0, 2);
}

void WriteNetWmState(X11Connection& x, ::Window window, bool add,
                     const char* first, const char* second) {
  Atom property = x.Intern("_NET_WM_STATE");
  std::vector<unsigned long> states = ReadLongs(x, window, property);
  for (const char* name : {first, second}) {
    if (name == nullptr) continue;
    Atom atom = x.Intern(name);
    // Taken out before it is added again, so a state is never listed twice: adding B to {B, A}
    // gives {A, B}, and removing it gives {A}. States not named here keep their order.
    states.erase(std::remove(states.begin(), states.end(), atom), states.end());
    if (add) states.push_back(atom);
  }
  X11ErrorTrap trap(x.display());
  // Format 32 makes Xlib read an array of longs, which the vector already is. Removing the last
  // state leaves an empty property, not a missing one.
  XChangeProperty(x.display(), window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
}

::Window WindowManagerCheck(X11Connection& x) {
  // The root window names a check window, which must name itself in the same property. If the root
  // says 0x400001 but that window is gone or holds another value, the result is 0.
  Atom check = x.Intern("_NET_SUPPORTING_WM_CHECK");
  std::optional<unsigned long> window = ReadLong(x, x.root(), check);
  if (!window || *window == 0) return 0;
  // A stale property left by a window manager that has gone.
  std::optional<unsigned long> again = ReadLong(x, *window, check);
  return again && *again == *window ? *window : 0;
}

}  // namespace brisquel
