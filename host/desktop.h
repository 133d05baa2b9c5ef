// The desktop's windows, as the window commands and keywords need them:
// the window tree, show states and activation, menus, MDI clients, the
// session. Handles are 16-bit, 0 = none, never reused within a run. Called
// on the runner's thread only. Where a desktop cannot do a thing, the call
// answers false (or 0, or empty) and changes nothing: a window it cannot
// move, a menu it cannot read, a session it may not end.
// The windows scripts make are in host/script_windows.h, flashing and the
// beep in host/attention.h.
#ifndef BRISQUEL_HOST_DESKTOP_H_
#define BRISQUEL_HOST_DESKTOP_H_

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

using WindowHandle = uint16_t;

// Inclusive: right = left + width - 1.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
  bool operator==(const Rect&) const = default;
};

// Show commands with the values scripts and the runner rely on.
enum class ShowCommand : int {
  kHide = 0,
  kShowNormal = 1,
  kShowMinimized = 2,
  kShowMaximized = 3,
  kShowNoActivate = 4,
  kShow = 5,
  kMinimize = 6,
  kShowMinNoActive = 7,
  kShowNA = 8,
  kRestore = 9,
};

// What a show command does to a window, on every desktop alike.
struct ShowEffect {
  enum class State : uint8_t {
    kUnchanged,  // stays as it is (a hidden window comes back as it was)
    kNormal,     // neither minimised nor maximised
    kMinimized,
    kMaximized,
    kRestored,  // an icon as it was before; a maximised window normal
  };
  enum class Activation : uint8_t {
    kActivates,  // it becomes the active window
    kKeeps,      // the active window stays the one it was
    kPassesOn,   // when it was the active one, the next window becomes it
  };
  State state;
  bool visible;  // false: hidden
  Activation activation;
};

// Indexed by the ShowCommand value.
inline constexpr ShowEffect kShowEffects[] = {
    // kHide
    {ShowEffect::State::kUnchanged, false, ShowEffect::Activation::kPassesOn},
    // kShowNormal
    {ShowEffect::State::kNormal, true, ShowEffect::Activation::kActivates},
    // kShowMinimized
    {ShowEffect::State::kMinimized, true, ShowEffect::Activation::kActivates},
    // kShowMaximized
    {ShowEffect::State::kMaximized, true, ShowEffect::Activation::kActivates},
    // kShowNoActivate
    {ShowEffect::State::kNormal, true, ShowEffect::Activation::kKeeps},
    // kShow
    {ShowEffect::State::kUnchanged, true, ShowEffect::Activation::kActivates},
    // kMinimize
    {ShowEffect::State::kMinimized, true, ShowEffect::Activation::kPassesOn},
    // kShowMinNoActive
    {ShowEffect::State::kMinimized, true, ShowEffect::Activation::kKeeps},
    // kShowNA
    {ShowEffect::State::kUnchanged, true, ShowEffect::Activation::kKeeps},
    // kRestore
    {ShowEffect::State::kRestored, true, ShowEffect::Activation::kActivates},
};

// The effect of `command`; null for a value that is no show command.
constexpr const ShowEffect* ShowEffectOf(ShowCommand command) {
  const int index = static_cast<int>(command);
  if (index < 0 || index >= static_cast<int>(std::size(kShowEffects))) {
    return nullptr;
  }
  return &kShowEffects[index];
}

// One entry of a menu bar or pop-up. A pop-up has items in `popup` and id 0;
// a separator has id 0; an item with id 0 names no command.
struct MenuItem {
  std::string text;
  int id = 0;
  bool separator = false;
  std::vector<MenuItem> popup;
  bool operator==(const MenuItem&) const = default;
};

// Messages an MDI client takes, with their message numbers.
enum class MdiMessage : int {
  kRestore = 0x0223,
  kMaximize = 0x0225,
  kTile = 0x0226,
  kCascade = 0x0227,
  kIconArrange = 0x0228,
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Top-level windows in Z order, topmost first; hidden ones included.
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  virtual std::string WindowText(WindowHandle window) = 0;
  virtual std::string ClassName(WindowHandle window) = 0;
  virtual bool IsVisible(WindowHandle window) = 0;
  virtual bool IsIconic(WindowHandle window) = 0;
  virtual bool IsZoomed(WindowHandle window) = 0;
  virtual bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
  virtual bool MoveWindow(WindowHandle window, const Rect& rect) = 0;
  // Does what ShowEffectOf(command) says. False for no window.
  virtual bool ShowWindow(WindowHandle window, ShowCommand command) = 0;

  virtual WindowHandle ActiveWindow() = 0;
  // The window with the keyboard focus (a child or a top-level window).
  virtual WindowHandle FocusWindow() = 0;
  virtual bool SetActiveWindow(WindowHandle window) = 0;

  // The program's own main window and the desktop (root) window.
  virtual WindowHandle MainWindow() = 0;
  virtual void SetMainWindowTitle(std::string_view title) = 0;
  virtual WindowHandle DesktopWindow() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Running client programs, the program itself included.
  virtual int NumTasks() = 0;

  virtual void ArrangeIconicWindows() = 0;
  // Asks the session to end; false when it stays up.
  virtual bool EndSession(uint16_t code) = 0;

  // Lets other programs run once without taking any message of ours.
  virtual void Poll() = 0;

  // The window tree. Parent is 0 for a top-level window; Owner is 0 for an
  // unowned one. ChildWindows lists direct children topmost first; for
  // DesktopWindow() it is TopLevelWindows().
  virtual WindowHandle Parent(WindowHandle window) = 0;
  virtual WindowHandle Owner(WindowHandle window) = 0;
  virtual std::vector<WindowHandle> ChildWindows(WindowHandle window) = 0;
  // Gives `window` (a control or a top-level window) the keyboard focus,
  // activating its top-level window; 0 removes the focus. False when it is
  // no window.
  virtual bool SetFocus(WindowHandle window) = 0;
  // True when the window belongs to a DOS program run by the desktop.
  virtual bool IsDosApplication(WindowHandle window) = 0;

  // Posts a close request (the system menu's Close) and returns at once;
  // the window acts on it when it next runs. False when it is no window.
  virtual bool PostClose(WindowHandle window) = 0;

  // A copy of the window's menu bar; empty when it has none.
  virtual std::vector<MenuItem> MenuBar(WindowHandle window) = 0;
  // Sends the menu command `id` and returns once the window has handled it.
  virtual bool SendMenuCommand(WindowHandle window, int id) = 0;

  // The active child of an MDI client window, 0 when it has none.
  virtual WindowHandle MdiActiveChild(WindowHandle client) = 0;
  // Posts `message` to the MDI client; `child` is the MDI child that
  // kMaximize and kRestore act on and 0 for the others.
  virtual bool PostMdiMessage(WindowHandle client, MdiMessage message,
                              WindowHandle child) = 0;

  // A program was just started as process `pid`: its first top-level
  // window should open in the show state `show`.
  virtual void ExpectProgramWindow(long pid, ShowCommand show) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DESKTOP_H_
