// The desktop with other programs' menus and controls from accessibility.
#include "host/a11y/accessible_desktop.h"

#include <thread>

#include "host/trace_records.h"

namespace brisquel {

namespace {

// How long after its start a program may still be joining the bus, and how
// long a lookup then waits for it.
constexpr std::chrono::seconds kStartingFor{20};
// Together with kJoinPoll this allows about 30 further lookups, fewer when the lookups themselves
// take time.
constexpr std::chrono::milliseconds kJoinWait{3000};
constexpr std::chrono::milliseconds kJoinPoll{100};
// A first lookup that takes this long or longer rules out the wait for the program to join.
constexpr std::chrono::milliseconds kSlowLookup{500};

}  // namespace

AccessibleDesktop::AccessibleDesktop(
    Desktop& inner, Accessibility& accessibility,
    std::function<long(WindowHandle)> window_pid, long own_pid,
    std::ostream* err, Trace& trace)
    : inner_(inner),
      accessibility_(accessibility),
      window_pid_(std::move(window_pid)),
      own_pid_(own_pid),
      err_(err),
      trace_(trace) {}

// nullptr means the handle is not a control's and the question goes to the wrapped desktop. The
// pointer stays valid when controls are added, since a std::map does not move its entries and none
// are erased here.
const AccessibleDesktop::Control* AccessibleDesktop::ControlOf(
    WindowHandle handle) const {
  auto found = controls_.find(handle);
  return found == controls_.end() ? nullptr : &found->second;
}

// Gives a control the same handle each time it is met, or a new one counted down from
// kFirstControl. Returns 0 once the range down to kLastControl is used up; controls met before
// that keep their handles.
WindowHandle AccessibleDesktop::HandleOf(AccessibleId id, WindowHandle window) {
  auto known = handles_.find(id);
  if (known != handles_.end()) return known->second;
  // Never one the wrapped desktop uses, however it numbers its windows.
  while (next_control_ >= kLastControl &&
         (next_control_ == inner_.DesktopWindow() ||
          inner_.IsWindow(next_control_))) {
    --next_control_;
  }
  if (next_control_ < kLastControl) return 0;
  WindowHandle handle = next_control_--;
  // The two maps mirror each other, handle to control and id to handle, and must be filled
  // together.
  controls_.emplace(handle, Control{id, window});
  handles_.emplace(id, handle);
  return handle;
}

// False for a program that was never announced through ExpectProgramWindow.
bool AccessibleDesktop::StartedLately(long pid) {
  auto found = started_.find(pid);
  return found != started_.end() &&
         std::chrono::steady_clock::now() - found->second < kStartingFor;
}

void AccessibleDesktop::Explain(WindowHandle window, Reach reach,
                                const std::string& why) {
  // The key is the window together with the reach, so one window can be reported once for its
  // menus and once for its controls.
  if (reach == Reach::kQuiet || !explained_.insert({window, reach}).second) {
    return;
  }
  std::string what = reach == Reach::kMenus
                         ? "the program exposes no accessible menus"
                         : "the program exposes no accessible controls";
  if (!why.empty()) what += " (" + why + ")";
  std::string title = inner_.WindowText(window);
  if (err_ != nullptr) {
    *err_ << "brisquel: window \"" << title << "\": " << what << '\n';
  }
  trace_.Record("accessibility", "window " + std::to_string(window) + " " +
                                     QuoteForTrace(title) + ": " + what);
}

// Tries the id found earlier, then a lookup by process and title, then, for a program started
// lately, repeated lookups for up to kJoinWait. That wait blocks the caller.
AccessibleId AccessibleDesktop::AccessibleWindow(WindowHandle window,
                                                 Reach reach) {
  // These windows, and child windows, get 0 without a message: they are not other programs'
  // top-level windows.
  if (window == 0 || window == inner_.MainWindow() ||
      window == inner_.DesktopWindow() || inner_.Parent(window) != 0) {
    return 0;
  }
  auto cached = windows_.find(window);
  // An id found earlier counts only while it is showing; otherwise the window is looked up afresh.
  if (cached != windows_.end() && accessibility_.IsShowing(cached->second)) {
    return cached->second;
  }
  long pid = window_pid_(window);
  if (pid == own_pid_) return 0;
  std::string title = inner_.WindowText(window);
  std::string why;
  auto asked = std::chrono::steady_clock::now();
  AccessibleId id = accessibility_.FindWindow(pid, title, &why);
  // Waited for once per window: a program that has not joined by then
  // publishes nothing. A lookup that took long met a program that does not
  // answer; waiting would only repeat its timeouts.
  bool answered = std::chrono::steady_clock::now() - asked < kSlowLookup;
  // The insert into `waited_` must stay last: it marks the window as waited for, which may happen
  // only when the other conditions hold and the wait really follows.
  if (id == 0 && pid > 0 && answered && StartedLately(pid) &&
      waited_.insert(window).second) {
    auto until = std::chrono::steady_clock::now() + kJoinWait;
    while (id == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(kJoinPoll);
      // The title is read again for each try, as it may change while the program starts.
      id = accessibility_.FindWindow(pid, inner_.WindowText(window), &why);
    }
  }
  if (id == 0) {
    Explain(window, reach, why);
    // Drops an id that no longer holds. SendMenuCommand takes an entry in `windows_` to mean that
    // menu ids belong to the accessibility service.
    windows_.erase(window);
    return 0;
  }
  windows_[window] = id;
  return id;
}

// A control's handle stays in `controls_` for good, so whether the control still exists is judged
// by whether it is showing.
bool AccessibleDesktop::IsWindow(WindowHandle window) {
  const Control* control = ControlOf(window);
  if (control == nullptr) return inner_.IsWindow(window);
  return accessibility_.IsShowing(control->id);
}

std::string AccessibleDesktop::WindowText(WindowHandle window) {
  const Control* control = ControlOf(window);
  if (control == nullptr) return inner_.WindowText(window);
  return accessibility_.Text(control->id);
}

// The accessible role stands in for a control's window class.
std::string AccessibleDesktop::ClassName(WindowHandle window) {
  const Control* control = ControlOf(window);
  if (control == nullptr) return inner_.ClassName(window);
  return accessibility_.Role(control->id);
}

bool AccessibleDesktop::IsVisible(WindowHandle window) {
  const Control* control = ControlOf(window);
  if (control == nullptr) return inner_.IsVisible(window);
  return accessibility_.IsShowing(control->id);
}

// A control is never an icon or maximised; the wrapped desktop, which does not know its handle, is
// not asked.
bool AccessibleDesktop::IsIconic(WindowHandle window) {
  return ControlOf(window) == nullptr && inner_.IsIconic(window);
}

bool AccessibleDesktop::IsZoomed(WindowHandle window) {
  return ControlOf(window) == nullptr && inner_.IsZoomed(window);
}

bool AccessibleDesktop::GetWindowRect(WindowHandle window, Rect* rect) {
  const Control* control = ControlOf(window);
  if (control == nullptr) return inner_.GetWindowRect(window, rect);
  return accessibility_.Extents(control->id, rect);
}

// A control is placed and shown by its own program's layout.
bool AccessibleDesktop::MoveWindow(WindowHandle window, const Rect& rect) {
  return ControlOf(window) == nullptr && inner_.MoveWindow(window, rect);
}

bool AccessibleDesktop::ShowWindow(WindowHandle window, ShowCommand command) {
  return ControlOf(window) == nullptr && inner_.ShowWindow(window, command);
}

// Refines the wrapped desktop's focus to a control where it can. Each step that finds nothing
// falls back to the window the wrapped desktop named.
WindowHandle AccessibleDesktop::FocusWindow() {
  WindowHandle focus = inner_.FocusWindow();
  WindowHandle top = focus;
  // Climbs to the top-level window, as only those are looked up. With no focus, `top` stays 0 and
  // AccessibleWindow returns 0.
  for (WindowHandle up = top; up != 0; up = inner_.Parent(up)) top = up;
  AccessibleId window = AccessibleWindow(top, Reach::kControls);
  if (window == 0) return focus;
  AccessibleId control = accessibility_.FocusedControl(window);
  if (control == 0) return focus;
  WindowHandle handle = HandleOf(control, top);
  return handle != 0 ? handle : focus;
}

bool AccessibleDesktop::SetActiveWindow(WindowHandle window) {
  return ControlOf(window) == nullptr && inner_.SetActiveWindow(window);
}

// A control's parent is its top-level window directly, however deeply the control is nested in the
// program.
WindowHandle AccessibleDesktop::Parent(WindowHandle window) {
  const Control* control = ControlOf(window);
  return control == nullptr ? inner_.Parent(window) : control->window;
}

WindowHandle AccessibleDesktop::Owner(WindowHandle window) {
  return ControlOf(window) == nullptr ? inner_.Owner(window) : 0;
}

std::vector<WindowHandle> AccessibleDesktop::ChildWindows(WindowHandle window) {
  if (ControlOf(window) != nullptr) return {};
  // Asked by the MDI commands too, which answer for every toolkit alike.
  AccessibleId accessible = AccessibleWindow(window, Reach::kQuiet);
  if (accessible == 0) return inner_.ChildWindows(window);
  std::vector<WindowHandle> children;
  for (AccessibleId control : accessibility_.Controls(accessible)) {
    WindowHandle handle = HandleOf(control, window);
    // Once the handles have run out, new controls are left out of the list rather than listed as
    // 0.
    if (handle != 0) children.push_back(handle);
  }
  return children;
}

bool AccessibleDesktop::SetFocus(WindowHandle window) {
  const Control* control = ControlOf(window);
  if (control == nullptr) return inner_.SetFocus(window);
  // The control's program takes the focus only in its active window.
  if (inner_.ActiveWindow() != control->window) {
    inner_.SetActiveWindow(control->window);
  }
  // The result is the service's answer alone; whether the activation worked is not looked at.
  return accessibility_.Focus(control->id);
}

bool AccessibleDesktop::IsDosApplication(WindowHandle window) {
  return ControlOf(window) == nullptr && inner_.IsDosApplication(window);
}

bool AccessibleDesktop::PostClose(WindowHandle window) {
  return ControlOf(window) == nullptr && inner_.PostClose(window);
}

std::vector<MenuItem> AccessibleDesktop::MenuBar(WindowHandle window) {
  if (ControlOf(window) != nullptr) return {};
  AccessibleId accessible = AccessibleWindow(window, Reach::kMenus);
  // Only a window without an accessible counterpart falls back. One that has it gets the service's
  // menu, even if that is empty.
  if (accessible == 0) return inner_.MenuBar(window);
  std::vector<MenuItem> menu;
  accessibility_.MenuBar(accessible, &menu);
  return menu;
}

// The meaning of `id` depends on where the menu came from. For a window in `windows_`, which
// MenuBar fills through AccessibleWindow, a positive id is an AccessibleId; otherwise it is the
// wrapped desktop's own command id.
bool AccessibleDesktop::SendMenuCommand(WindowHandle window, int id) {
  if (ControlOf(window) != nullptr) return false;
  if (windows_.count(window) == 0 || id <= 0) {
    return inner_.SendMenuCommand(window, id);
  }
  return accessibility_.ChooseItem(static_cast<AccessibleId>(id));
}

WindowHandle AccessibleDesktop::MdiActiveChild(WindowHandle client) {
  return ControlOf(client) == nullptr ? inner_.MdiActiveChild(client) : 0;
}

bool AccessibleDesktop::PostMdiMessage(WindowHandle client, MdiMessage message,
                                       WindowHandle child) {
  return ControlOf(client) == nullptr &&
         inner_.PostMdiMessage(client, message, child);
}

void AccessibleDesktop::ExpectProgramWindow(long pid, ShowCommand show) {
  // A process id met again gets the new time, so kStartingFor counts from its latest start.
  started_[pid] = std::chrono::steady_clock::now();
  inner_.ExpectProgramWindow(pid, show);
}

}  // namespace brisquel
