// Show states, placement, activation and focus of the built-in desktop.
#include <algorithm>
#include <set>

#include "host/sim/sim_desktop.h"
#include "host/trace_records.h"

namespace brisquel {

// Applies the table entry of the command in steps: show state, visibility, record, then
// activation. The show record therefore comes before any activate record it causes. Fails without
// a record for an unknown window or a command outside the table.
bool SimDesktop::ShowWindow(WindowHandle window, ShowCommand command) {
  Window* w = Find(window);
  if (w == nullptr) return false;
  const ShowEffect* effect = ShowEffectOf(command);
  if (effect == nullptr) return false;
  switch (effect->state) {
    case ShowEffect::State::kUnchanged: break;
    case ShowEffect::State::kNormal: RestoreNormal(w); break;
    case ShowEffect::State::kMinimized: Minimize(w); break;
    case ShowEffect::State::kMaximized: Maximize(w); break;
    case ShowEffect::State::kRestored: Restore(w); break;
  }
  // Set before the record, since StateText reads both the visibility and the state.
  w->visible = effect->visible;
  Record("show " + std::to_string(window) + " " + StateText(*w));
  if (w->parent != 0) {
    // Controls are never active; a hidden one loses the focus.
    WindowHandle top = TopLevelOf(window);
    // The check is on the window that has the focus, so hiding some other control leaves the focus
    // alone. Clearing focus_child keeps a later activation from going back to the hidden control.
    if (!w->visible && TopLevelOf(focus_) == top && !IsVisible(focus_)) {
      focus_ = top;
      Find(top)->focus_child = 0;
    }
    return true;
  }
  if (effect->activation == ShowEffect::Activation::kActivates) {
    Activate(window, false);
  } else if (effect->activation == ShowEffect::Activation::kPassesOn &&
             window == active_) {
    // The window leaving may be minimised and still count as visible, so it is named here to be
    // left out of the search.
    ActivateNext(window, w->owner);
  }
  return true;
}

bool SimDesktop::MoveWindow(WindowHandle window, const Rect& rect) {
  Window* w = Find(window);
  if (w == nullptr) return false;
  w->rect = rect;
  // Only a move in the normal state changes the restore rectangle. A maximised window moved to
  // [1,1,50,50] still restores to where it was before.
  if (w->state == SimShowState::kNormal) w->restore_rect = rect;
  // An icon moved by hand keeps its place until the icons are arranged.
  if (w->state == SimShowState::kMinimized) w->icon_slot = -1;
  Record("move " + std::to_string(window) + " " + RectForTrace(rect));
  return true;
}

bool SimDesktop::SetActiveWindow(WindowHandle window) {
  const Window* w = Find(window);
  if (w == nullptr || w->parent != 0) return false;
  // The true flag asks for a record even if the window is active already.
  Activate(window, true);
  return true;
}

bool SimDesktop::SetFocus(WindowHandle window) {
  if (window == 0) {
    // Neither the active window nor its remembered control changes, so activating another window
    // and coming back restores the focus.
    focus_ = 0;
    Record("focus 0");
    return true;
  }
  if (Find(window) == nullptr) return false;
  WindowHandle top = TopLevelOf(window);
  // Must come before focus_ is set, because Activate sets focus_ to the control remembered for
  // that window.
  if (top != active_) Activate(top, false);
  focus_ = window;
  Find(top)->focus_child = window == top ? 0 : window;
  Record("focus " + std::to_string(window));
  return true;
}

void SimDesktop::ArrangeIconicWindows() {
  int slot = 0;
  for (WindowHandle handle : z_order_) {
    Window* w = Find(handle);
    // Hidden icons and windows that are not minimised use up no slot number.
    if (w->state != SimShowState::kMinimized || !w->visible) continue;
    w->icon_slot = slot;
    w->rect = IconRect(slot++);
  }
  Record("arrange");
}

void SimDesktop::Activate(WindowHandle window, bool explicit_call) {
  const Window* w = Find(window);
  if (w == nullptr || w->parent != 0) return;
  // Done before the check for the active window, so activating that one again still raises it.
  BringToTop(window);
  if (window == active_) {
    if (explicit_call) Record("activate " + Describe(window));
    return;
  }
  active_ = window;
  focus_ = RememberedFocus(window);
  Record("activate " + Describe(window));
}

// The window that takes over when the active one is hidden, minimised or
// gone: its owner if that is shown, else the topmost shown window that is
// not minimised, else the topmost shown one, else none.
void SimDesktop::ActivateNext(WindowHandle leaving, WindowHandle prefer) {
  auto shown = [&](WindowHandle handle) {
    const Window* w = Find(handle);
    // The null check also covers a preferred handle of 0, passed when there is no owner.
    return handle != leaving && w != nullptr && w->parent == 0 && w->visible;
  };
  // A shown owner wins even if it is minimised; the state matters only in the search below.
  WindowHandle next = shown(prefer) ? prefer : 0;
  for (WindowHandle handle : z_order_) {
    if (next != 0) break;
    if (shown(handle) && Find(handle)->state != SimShowState::kMinimized) {
      next = handle;
    }
  }
  for (WindowHandle handle : z_order_) {
    if (next != 0) break;
    if (shown(handle)) next = handle;
  }
  if (next != 0) {
    Activate(next, false);
    return;
  }
  active_ = focus_ = 0;
  Record("activate 0");
}

// Owned windows stay above their owner, so they come up with it.
void SimDesktop::BringToTop(WindowHandle window) {
  std::set<WindowHandle> group{window};
  // Repeats until a pass adds nothing, since a window may be listed before its owner joins the
  // group. With A owning B, B owning C and the order C, B, X, A, raising A adds B, then C, and
  // gives C, B, A, X.
  for (bool grew = true; grew;) {
    grew = false;
    for (WindowHandle handle : z_order_) {
      if (!group.count(handle) && group.count(Find(handle)->owner)) {
        group.insert(handle);
        grew = true;
      }
    }
  }
  std::vector<WindowHandle> order;
  for (WindowHandle handle : z_order_) {
    if (handle != window && group.count(handle)) order.push_back(handle);
  }
  order.push_back(window);
  for (WindowHandle handle : z_order_) {
    if (!group.count(handle)) order.push_back(handle);
  }
  z_order_ = std::move(order);
}

WindowHandle SimDesktop::RememberedFocus(WindowHandle top) const {
  const Window* w = Find(top);
  if (w == nullptr) return 0;
  // A control counts only while this is still its top-level window; otherwise the window itself
  // takes the focus.
  if (w->focus_child != 0 && TopLevelOf(w->focus_child) == top) {
    return w->focus_child;
  }
  return top;
}

void SimDesktop::Minimize(Window* w) {
  // Minimising twice must not run the next line again, or an icon that was maximised would forget
  // it.
  if (w->state == SimShowState::kMinimized) return;
  w->restore_maximized = w->state == SimShowState::kMaximized;
  w->state = SimShowState::kMinimized;
  // Minimised controls (MDI children) keep their place in the sim.
  if (w->parent != 0) return;
  w->icon_slot = FreeIconSlot();
  w->rect = IconRect(w->icon_slot);
}

// Leaves restore_rect alone, so a later RestoreNormal finds the old place, and gives up the icon
// slot for FreeIconSlot to hand out.
void SimDesktop::Maximize(Window* w) {
  w->icon_slot = -1;
  w->restore_maximized = false;
  w->state = SimShowState::kMaximized;
  w->rect = MaximizedRect(*w);
}

void SimDesktop::RestoreNormal(Window* w) {
  w->icon_slot = -1;
  w->restore_maximized = false;
  w->state = SimShowState::kNormal;
  w->rect = w->restore_rect;
}

// A window minimised from maximised goes back to maximised.
void SimDesktop::Restore(Window* w) {
  if (w->state == SimShowState::kMinimized && w->restore_maximized) {
    Maximize(w);
  } else {
    RestoreNormal(w);
  }
}

// Slots fill rows from the bottom left upwards. With slots of 72 and icons of 32 the margin is 20,
// and a screen of 640 by 480 holds 8 in a row: slot 2 starts at 164,428 and slot 8 at 20,356.
Rect SimDesktop::IconRect(int slot) const {
  // At least one per row, as a screen narrower than a slot would otherwise divide by zero below.
  int per_row = std::max(1, screen_width_ / kIconSlot);
  int margin = (kIconSlot - kIconSize) / 2;
  int left = slot % per_row * kIconSlot + margin;
  int top = screen_height_ - (slot / per_row + 1) * kIconSlot + margin;
  return Rect{left, top, left + kIconSize - 1, top + kIconSize - 1};
}

// Gives the lowest slot no top-level window holds, so a gap left by a restored icon is filled
// first.
int SimDesktop::FreeIconSlot() const {
  std::set<int> used;
  for (const auto& [handle, w] : windows_) {
    if (w.parent == 0 && w.icon_slot >= 0) used.insert(w.icon_slot);
  }
  int slot = 0;
  while (used.count(slot)) ++slot;
  return slot;
}

// Right and bottom are the last pixels inside, hence the minus one. A child's result is relative
// to its parent and so starts at 0,0.
Rect SimDesktop::MaximizedRect(const Window& w) const {
  const Window* parent = Find(w.parent);
  if (parent == nullptr) {
    return Rect{0, 0, screen_width_ - 1, screen_height_ - 1};
  }
  return Rect{0, 0, parent->rect.Width() - 1, parent->rect.Height() - 1};
}

std::string SimDesktop::StateText(const Window& w) const {
  if (!w.visible) return "hidden";
  switch (w.state) {
    case SimShowState::kMinimized: return "minimized";
    case SimShowState::kMaximized: return "maximized";
    default: return "normal";
  }
}

}  // namespace brisquel
