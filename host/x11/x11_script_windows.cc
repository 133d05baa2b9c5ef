// Script windows on X11, drawn through their backing pixmaps.
#include "host/x11/x11_script_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "host/bmp_pixels.h"

namespace brisquel {
namespace {

// Drawn by us inside the window: reparenting window managers take away the
// border X draws itself.
constexpr int kBorder = 1;

// Sets the title twice: as the older WM_NAME and as the UTF-8 _NET_WM_NAME, which current window
// managers prefer. The 10 below is the title's length in bytes and has to change with it.
void SetNames(X11Connection& x, ::Window window) {
  const char* title = "UserWindow";
  XStoreName(x.display(), window, title);
  XChangeProperty(x.display(), window, x.Intern("_NET_WM_NAME"),
                  x.Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), 10);
  XClassHint hint{const_cast<char*>("brisquel"),
                  const_cast<char*>("VantrelBClass")};
  XSetClassHint(x.display(), window, &hint);
  // Xlib takes format 32 items as longs, even where a long has 64 bits, so the pid must be one.
  // X11WindowPid reads this property back.
  long pid = getpid();
  XChangeProperty(x.display(), window, x.Intern("_NET_WM_PID"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
}

// Asks the window manager for no title bar and to keep it where asked.
void SetFrameHints(X11Connection& x, ::Window window, const Rect& rect) {
  long motif[5] = {2, 0, 0, 0, 0};  // flags: decorations; decorations: none
  Atom hints = x.Intern("_MOTIF_WM_HINTS");
  XChangeProperty(x.display(), window, hints, hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  XSizeHints size{};
  // The US flags present position and size as the user's own choice, which window managers tend to
  // honour over their own placement.
  size.flags = USPosition | USSize;
  size.x = rect.left;
  size.y = rect.top;
  size.width = std::max(1, rect.Width());
  size.height = std::max(1, rect.Height());
  XSetWMNormalHints(x.display(), window, &size);
}

// Fits an 8-bit channel into the bits of `mask`. For 0xF800, 5 bits from bit 11 up, 255 becomes 31
// and then 0xF800; a 10-bit channel gets the value shifted up by two. A zero mask must leave
// first: its trailing zero count is the whole width of the type, too far to shift by.
unsigned long Scaled(uint8_t value, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  unsigned long scaled = bits >= 8
                             ? static_cast<unsigned long>(value) << (bits - 8)
                             : value >> (8 - bits);
  return (scaled << shift) & mask;
}

// TrueColor visuals take the bits where their masks say.
unsigned long TrueColorPixel(const Visual& visual, Rgb colour) {
  return Scaled(colour.red, visual.red_mask) |
         Scaled(colour.green, visual.green_mask) |
         Scaled(colour.blue, visual.blue_mask);
}

}  // namespace

X11ScriptWindows::X11ScriptWindows(X11Connection& connection)
    : x_(connection), text_(connection.display()) {
  x_.AddListener(this);
}

X11ScriptWindows::~X11ScriptWindows() {
  // Listening ends first, so that no event comes in while the windows go. Each Destroy removes at
  // least the first entry, so the loop ends.
  x_.RemoveListener(this);
  while (!windows_.empty()) Destroy(windows_.begin()->first);
  XFlush(x_.display());
}

::Window X11ScriptWindows::Create(const Rect& rect, ::Window owner) {
  Display* d = x_.display();
  // At least 3 pixels each way, which leaves one inside the border; X refuses windows and pixmaps
  // of size zero.
  int width = std::max(2 * kBorder + 1, rect.Width());
  int height = std::max(2 * kBorder + 1, rect.Height());
  int screen = DefaultScreen(d);
  X11ErrorTrap trap(d);
  ::Window window = XCreateSimpleWindow(
      d, x_.root(), rect.left, rect.top, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, BlackPixel(d, screen),
      WhitePixel(d, screen));
  Backing backing;
  backing.width = width;
  backing.height = height;
  backing.owner = owner;
  backing.pixmap =
      XCreatePixmap(d, window, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), DefaultDepth(d, screen));
  backing.gc = XCreateGC(d, backing.pixmap, 0, nullptr);
  // Xlib picks the ids itself before the server has answered, so a failure shows in the trap, not
  // in the ids.
  if (trap.Result() != X11Result::kOk) {
    if (backing.gc != nullptr) XFreeGC(d, backing.gc);
    XDestroyWindow(d, window);
    return 0;
  }
  // White ground and border are drawn before the clip is set, as it would keep this GC off the
  // border.
  XSetForeground(d, backing.gc, WhitePixel(d, screen));
  XFillRectangle(d, backing.pixmap, backing.gc, 0, 0,
                 static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSetForeground(d, backing.gc, BlackPixel(d, screen));
  // XDrawRectangle covers one pixel more than the size it is given: at width 3, the 2 passed here
  // reaches columns 0 to 2.
  XDrawRectangle(d, backing.pixmap, backing.gc, 0, 0,
                 static_cast<unsigned>(width - 1),
                 static_cast<unsigned>(height - 1));
  // Drawing from here on stays inside the border.
  XRectangle client = ClientArea(backing);
  XSetClipRectangles(d, backing.gc, 0, 0, &client, 1, Unsorted);
  SetNames(x_, window);
  SetFrameHints(x_, window, rect);
  if (owner != 0) XSetTransientForHint(d, window, owner);
  Atom states[] = {x_.Intern("_NET_WM_STATE_SKIP_TASKBAR"),
                   x_.Intern("_NET_WM_STATE_SKIP_PAGER")};
  // Written straight into the property because the window is still unmapped; for a mapped one the
  // window manager expects a client message instead.
  XChangeProperty(d, window, x_.Intern("_NET_WM_STATE"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
  // HandleEvent lives on these two: Expose to repaint, and DestroyNotify to drop the record.
  x_.SelectEvents(window, ExposureMask | StructureNotifyMask);
  windows_.emplace(window, backing);
  XFlush(d);
  return window;
}

// Releases the GC, the pixmap and the record but leaves the X window alone, so it also serves when
// that is already gone. A window without a record is ignored.
void X11ScriptWindows::Free(::Window window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  XFreeGC(x_.display(), found->second.gc);
  XFreePixmap(x_.display(), found->second.pixmap);
  windows_.erase(found);
}

std::vector<::Window> X11ScriptWindows::Destroy(::Window window) {
  std::vector<::Window> gone;
  if (!Owns(window)) return gone;
  gone.push_back(window);
  // `gone` grows while it is walked, hence the index: if A owns B and B owns C, it goes from {A}
  // to {A, B} to {A, B, C}. The search keeps out windows already listed, so a ring of owners ends
  // too.
  for (size_t i = 0; i < gone.size(); ++i) {
    for (const auto& [other, backing] : windows_) {
      if (backing.owner == gone[i] &&
          std::find(gone.begin(), gone.end(), other) == gone.end()) {
        gone.push_back(other);
      }
    }
  }
  X11ErrorTrap trap(x_.display());
  for (::Window w : gone) {
    // With the record gone first, the DestroyNotify that follows finds nothing left to free.
    Free(w);
    XDestroyWindow(x_.display(), w);
  }
  return gone;
}

// Copies the whole pixmap, border included, so drawing and repainting share one path. The window
// may have vanished meanwhile, hence the trap.
void X11ScriptWindows::Show(::Window window, const Backing& backing) {
  X11ErrorTrap trap(x_.display());
  // Not the drawing GC: its clip would leave the border out.
  Display* d = x_.display();
  XCopyArea(d, backing.pixmap, window, DefaultGC(d, DefaultScreen(d)), 0, 0,
            static_cast<unsigned>(backing.width),
            static_cast<unsigned>(backing.height), 0, 0);
}

// Multiplying by 257 spreads 8 bits over X's 16: 255 becomes 65535 and 0x80 becomes 0x8080. Black
// stands in when the colormap has no cell to give.
unsigned long X11ScriptWindows::PixelOf(Rgb colour) {
  XColor xcolour{};
  xcolour.red = static_cast<unsigned short>(colour.red * 257);
  xcolour.green = static_cast<unsigned short>(colour.green * 257);
  xcolour.blue = static_cast<unsigned short>(colour.blue * 257);
  Display* d = x_.display();
  if (!XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &xcolour)) {
    return BlackPixel(d, DefaultScreen(d));
  }
  return xcolour.pixel;
}

// A 100 by 50 window gives 98 by 48 at (1, 1). The subtraction stays positive because Create makes
// no side shorter than 3.
XRectangle X11ScriptWindows::ClientArea(const Backing& backing) {
  return XRectangle{kBorder, kBorder,
                    static_cast<unsigned short>(backing.width - 2 * kBorder),
                    static_cast<unsigned short>(backing.height - 2 * kBorder)};
}

bool X11ScriptWindows::DrawText(::Window window, int x, int y,
                                std::string_view text) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return false;
  Backing& b = found->second;
  // Script coordinates count from inside the border, so (0, 0) lands on pixel (1, 1) of the
  // pixmap.
  text_.Draw(b.pixmap, b.gc, ClientArea(b), x + kBorder, y + kBorder, text);
  Show(window, b);
  return true;
}

bool X11ScriptWindows::Fill(::Window window, Rgb colour) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return false;
  Backing& b = found->second;
  // Set for each fill, since text drawing changes the same GC.
  XSetForeground(x_.display(), b.gc, PixelOf(colour));
  XFillRectangle(x_.display(), b.pixmap, b.gc, kBorder, kBorder,
                 static_cast<unsigned>(b.width - 2 * kBorder),
                 static_cast<unsigned>(b.height - 2 * kBorder));
  Show(window, b);
  return true;
}

bool X11ScriptWindows::DrawBitmap(::Window window, int x, int y,
                                  std::string_view bmp_file) {
  auto found = windows_.find(window);
  BmpPixels pixels;
  if (found == windows_.end() || !DecodeBmp(bmp_file, &pixels)) return false;
  Backing& b = found->second;
  Display* d = x_.display();
  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  XImage* image = XCreateImage(
      d, visual, static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))),
      ZPixmap, 0, nullptr, static_cast<unsigned>(pixels.width),
      static_cast<unsigned>(pixels.height), 32, 0);
  if (image == nullptr) return false;
  // Allocated only now because XCreateImage, given 0 bytes per line, works out the padded row
  // length itself. It has to be malloc: XDestroyImage frees the data along with the image.
  image->data = static_cast<char*>(
      malloc(static_cast<size_t>(image->bytes_per_line) * pixels.height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return false;
  }
  for (int row = 0; row < pixels.height; ++row) {
    for (int column = 0; column < pixels.width; ++column) {
      uint32_t rgb = pixels.rgb[static_cast<size_t>(row) * pixels.width +
                                static_cast<size_t>(column)];
      // The pixel is packed as 0xRRGGBB: 0x112233 gives red 0x11, green 0x22 and blue 0x33.
      Rgb colour{static_cast<uint8_t>(rgb >> 16),
                 static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
      // PixelOf asks the server and waits for each answer, so TrueColor pixels are worked out here
      // instead.
      unsigned long pixel = visual->c_class == TrueColor
                                ? TrueColorPixel(*visual, colour)
                                : PixelOf(colour);
      XPutPixel(image, column, row, pixel);
    }
  }
  // Parts of the bitmap beyond the client area are cut off by the GC's clip, which keeps the
  // border whole.
  XPutImage(d, b.pixmap, b.gc, image, 0, 0, x + kBorder, y + kBorder,
            static_cast<unsigned>(pixels.width),
            static_cast<unsigned>(pixels.height));
  XDestroyImage(image);
  Show(window, b);
  return true;
}

void X11ScriptWindows::HandleEvent(const XEvent& event) {
  if (event.type == Expose) {
    auto found = windows_.find(event.xexpose.window);
    // Repaints everything, whichever part was exposed.
    if (found != windows_.end()) Show(found->first, found->second);
    return;
  }
  // Reached when the window went by other means than Destroy, which drops the record beforehand.
  if (event.type == DestroyNotify && Owns(event.xdestroywindow.window)) {
    Free(event.xdestroywindow.window);
  }
}

// Collects first and destroys afterwards, because Destroy erases from the map being walked. An
// `owner` of 0 would match every window created without one.
std::vector<::Window> X11ScriptWindows::DestroyOwnedBy(::Window owner) {
  std::vector<::Window> orphans;
  for (const auto& [window, backing] : windows_) {
    if (backing.owner == owner) orphans.push_back(window);
  }
  std::vector<::Window> gone;
  for (::Window window : orphans) {
    if (!Owns(window)) continue;  // went with an earlier orphan
    std::vector<::Window> taken = Destroy(window);
    gone.insert(gone.end(), taken.begin(), taken.end());
  }
  return gone;
}

}  // namespace brisquel
