/*
 * Builds an in-memory desktop from a fixture and answers questions about its windows. One map
 * holds the windows by handle, z_order_ lists the top-level ones, and fixture_handles_ leads from
 * a fixture index to the open window, so the three must be kept in step. Load() comes first: it
 * creates the windows, links owners and tasks, sets the z-order and then picks the active window.
 * Later queries go through Find(), with the desktop handle answered separately where it has an
 * answer of its own.
 */
#include "host/sim/sim_desktop.h"

#include <set>

#include "host/trace_records.h"

namespace brisquel {
namespace {

constexpr char kMainTitle[] = "Brisquel - (untitled)";
constexpr char kMainClass[] = "VantrelWClass";
constexpr char kDesktopClass[] = "#32769";
constexpr char kTopLevelClass[] = "SimWindow";
constexpr char kChildClass[] = "SimChild";
constexpr Rect kMainRect{40, 30, 599, 429};
constexpr Rect kTopLevelRect{60, 50, 459, 349};

}  // namespace

SimDesktop::SimDesktop(SimClock& clock, Trace& trace)
    : clock_(clock), trace_(trace) {
  desktop_ = NewHandle();
  main_ = NewHandle();
  Window main;
  main.handle = main_;
  main.title = kMainTitle;
  main.class_name = kMainClass;
  main.rect = main.restore_rect = kMainRect;
  windows_[main_] = main;
  z_order_.push_back(main_);
  active_ = focus_ = main_;
}

SimDesktop::Window* SimDesktop::Find(WindowHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const SimDesktop::Window* SimDesktop::Find(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

// Climbs parent links only, not owner links, so an owned window is its own top level. Gives 0 for
// the desktop and for an unknown handle.
WindowHandle SimDesktop::TopLevelOf(WindowHandle window) const {
  const Window* w = Find(window);
  while (w != nullptr && w->parent != 0) w = Find(w->parent);
  return w == nullptr ? 0 : w->handle;
}

// Returns 0, which stands for no window, once 0xFFFF has been handed out. The 32-bit counter then
// rests at 0x10000 instead of wrapping round to handles in use. Starting from 0x0100, that allows
// 65,280 handles.
WindowHandle SimDesktop::NewHandle() {
  if (next_handle_ > 0xFFFF) return 0;
  return static_cast<WindowHandle>(next_handle_++);
}

void SimDesktop::Record(const std::string& what) {
  trace_.Record("window", what);
}

std::string SimDesktop::Describe(WindowHandle window) const {
  const Window* w = Find(window);
  return std::to_string(window) + " " + QuoteForTrace(w ? w->title : "");
}

bool SimDesktop::Load(const SimFixture& fixture, std::string* error) {
  screen_width_ = fixture.screen_width;
  screen_height_ = fixture.screen_height;
  end_session_answer_ = fixture.end_session;
  programs_ = fixture.programs;
  Window& main = windows_[main_];
  if (fixture.main_window.rect) {
    main.rect = main.restore_rect = *fixture.main_window.rect;
  }
  // Running out of handles doesn't stop the load: z-order, show state and active window are still
  // set before false is returned.
  bool out_of_handles = false;
  LoadWindows(fixture, &out_of_handles);
  switch (fixture.main_window.state) {
    case SimShowState::kMinimized: Minimize(&main); break;
    case SimShowState::kMaximized: Maximize(&main); break;
    case SimShowState::kHidden: main.visible = false; break;
    case SimShowState::kNormal: break;
  }
  ChooseInitialActive(fixture);
  if (out_of_handles) {
    *error = "windows: more windows than the desktop has handles";
    return false;
  }
  return true;
}

// Works in passes: create the windows present from the start, link owners, settle tasks, then
// place the main window. Windows that open later are only scheduled and keep handle 0 until then.
void SimDesktop::LoadWindows(const SimFixture& fixture, bool* out_of_handles) {
  fixture_handles_.assign(fixture.windows.size(), 0);
  std::vector<WindowHandle> present;
  for (size_t i = 0; i < fixture.windows.size(); ++i) {
    const SimWindowEntry& desc = fixture.windows[i];
    if (desc.opens_at > 0) {
      Scheduled open;
      open.due = desc.opens_at;
      open.desc = desc;
      open.fixture_index = static_cast<int>(i);
      Schedule(std::move(open));
    } else {
      WindowHandle handle = CreateFromEntry(desc, 0, 0, 0);
      if (handle == 0) {
        *out_of_handles = true;
        continue;
      }
      Find(handle)->fixture_index = static_cast<int>(i);
      fixture_handles_[i] = handle;
      present.push_back(handle);
    }
    // closes_at is a time on the clock here, not a delay after opening. The open was scheduled
    // first, so when both are due at the same moment the close runs second.
    if (desc.closes_at) {
      Scheduled close;
      close.open = false;
      close.due = *desc.closes_at;
      close.fixture_index = static_cast<int>(i);
      Schedule(std::move(close));
    }
  }
  // Owners may come later in the list than the windows they own.
  for (WindowHandle handle : present) {
    Window* w = Find(handle);
    int owner = fixture.windows[w->fixture_index].owner;
    // An owner that has not opened yet still has handle 0, so the window starts unowned.
    if (owner >= 0 && static_cast<size_t>(owner) < fixture_handles_.size()) {
      w->owner = fixture_handles_[owner];
    }
  }
  // An owned window belongs to the task of the first window up its owner
  // chain that names a task or has no owner.
  for (WindowHandle handle : present) {
    Window* w = Find(handle);
    int at = w->fixture_index;
    // The step limit ends the walk when owners form a loop. If window 2 is owned by 1, and 1 by 0,
    // which names task 5, the walk goes 2, 1, 0 and window 2 gets task 5.
    for (size_t steps = 0; steps < fixture.windows.size(); ++steps) {
      const SimWindowEntry& desc = fixture.windows[at];
      if (desc.task || desc.owner < 0 || fixture_handles_[desc.owner] == 0) {
        break;
      }
      at = desc.owner;
    }
    w->task = Find(fixture_handles_[at])->task;
  }
  int position = fixture.main_window.position;
  // A negative position, or one beyond the list, puts the main window at the bottom. With three
  // windows present, position 1 makes it second from the top and 3 makes it last.
  if (position < 0 || static_cast<size_t>(position) > present.size()) {
    position = static_cast<int>(present.size());
  }
  present.insert(present.begin() + position, main_);
  z_order_ = present;
}

// A window marked active wins over the main window, and the last one marked wins over earlier
// ones, even if hidden or minimised. Without a mark the topmost visible window that isn't
// minimised is taken; failing that, active_ stays 0.
void SimDesktop::ChooseInitialActive(const SimFixture& fixture) {
  active_ = 0;
  if (fixture.main_window.active) active_ = main_;
  for (size_t i = 0; i < fixture.windows.size(); ++i) {
    if (fixture_handles_[i] != 0 && fixture.windows[i].active.value_or(false)) {
      active_ = fixture_handles_[i];
    }
  }
  if (active_ == 0) {
    for (WindowHandle handle : z_order_) {
      const Window* w = Find(handle);
      if (w->visible && w->state != SimShowState::kMinimized) {
        active_ = handle;
        break;
      }
    }
  }
  focus_ = RememberedFocus(active_);
}

WindowHandle SimDesktop::CreateFromEntry(const SimWindowEntry& desc,
                                         WindowHandle parent,
                                         WindowHandle owner, int64_t task) {
  WindowHandle focus = 0;
  WindowHandle handle = CreateTree(desc, parent, owner, task, &focus);
  if (handle != 0 && parent == 0) Find(handle)->focus_child = focus;
  return handle;
}

// Depth first: the window takes its handle before its children do. If handles run out further
// down, the missing children are left out and the window itself is still returned.
WindowHandle SimDesktop::CreateTree(const SimWindowEntry& desc,
                                    WindowHandle parent, WindowHandle owner,
                                    int64_t task, WindowHandle* focus) {
  WindowHandle handle = NewHandle();
  if (handle == 0) return 0;
  Window& w = windows_[handle];
  w.handle = handle;
  w.parent = parent;
  w.owner = owner;
  w.title = desc.title;
  w.class_name = desc.class_name.empty()
                     ? (parent == 0 ? kTopLevelClass : kChildClass)
                     : desc.class_name;
  w.dos = desc.dos;
  w.refuses_close = desc.refuses_close;
  w.control_id = desc.control_id;
  w.menu = desc.menu;
  w.menu_actions = desc.menu_actions;
  if (desc.task) {
    w.task = *desc.task;
  } else if (parent != 0 || owner != 0) {
    w.task = task;
  } else {
    w.task = next_task_--;
  }
  // A later mark overwrites an earlier one, and a mark on the top-level window itself is ignored.
  if (desc.focus && parent != 0) *focus = handle;
  // Must precede the children, whose default rectangle is read from this window's restore_rect.
  PlaceNewWindow(&w, desc);
  // std::map keeps `w` in place while the children are added.
  for (const SimWindowEntry& child_desc : desc.children) {
    WindowHandle child = CreateTree(child_desc, handle, 0, w.task, focus);
    if (child == 0) continue;
    w.children.push_back(child);
    if (child_desc.active.value_or(false) || w.mdi_active == 0) {
      w.mdi_active = child;
    }
  }
  return handle;
}

void SimDesktop::PlaceNewWindow(Window* w, const SimWindowEntry& desc) {
  Rect rect = kTopLevelRect;
  if (desc.rect) {
    rect = *desc.rect;
  } else if (w->parent != 0) {
    // Fills the parent at its restored size, so a minimised parent doesn't shrink the child to an
    // icon. A parent 400 wide and 300 high gives 0,0 to 399,299.
    const Window* parent = Find(w->parent);
    rect = Rect{0, 0, parent->restore_rect.Width() - 1,
                parent->restore_rect.Height() - 1};
  }
  w->rect = w->restore_rect = rect;
  w->visible = desc.state != SimShowState::kHidden;
  if (desc.state == SimShowState::kMinimized) Minimize(w);
  if (desc.state == SimShowState::kMaximized) Maximize(w);
}

bool SimDesktop::IsWindow(WindowHandle window) {
  return window == desktop_ || Find(window) != nullptr;
}

std::string SimDesktop::WindowText(WindowHandle window) {
  const Window* w = Find(window);
  return w ? w->title : std::string();
}

std::string SimDesktop::ClassName(WindowHandle window) {
  if (window == desktop_) return kDesktopClass;
  const Window* w = Find(window);
  return w ? w->class_name : std::string();
}

// A child counts as visible only if it and each window above it are; the owner plays no part.
bool SimDesktop::IsVisible(WindowHandle window) {
  if (window == desktop_) return true;
  const Window* w = Find(window);
  while (w != nullptr && w->visible) {
    if (w->parent == 0) return true;
    w = Find(w->parent);
  }
  return false;
}

bool SimDesktop::IsIconic(WindowHandle window) {
  const Window* w = Find(window);
  return w && w->state == SimShowState::kMinimized;
}

bool SimDesktop::IsZoomed(WindowHandle window) {
  const Window* w = Find(window);
  return w && w->state == SimShowState::kMaximized;
}

bool SimDesktop::GetWindowRect(WindowHandle window, Rect* rect) {
  if (window == desktop_) {
    *rect = Rect{0, 0, screen_width_ - 1, screen_height_ - 1};
    return true;
  }
  const Window* w = Find(window);
  if (w == nullptr) return false;
  // Children store coordinates relative to their parent, so each ancestor's corner is added. A
  // child at 10,20 to 109,69 in a top-level window at 60,50 gives 70,70 to 169,119.
  Rect result = w->rect;
  for (const Window* p = Find(w->parent); p != nullptr; p = Find(p->parent)) {
    result.left += p->rect.left;
    result.right += p->rect.left;
    result.top += p->rect.top;
    result.bottom += p->rect.top;
  }
  *rect = result;
  return true;
}

void SimDesktop::SetMainWindowTitle(std::string_view title) {
  windows_[main_].title = title;
  Record("title " + Describe(main_));
}

// Starts from task 0, so the result is at least 1. Windows with tasks 0, 5, 5 and -1 give 3.
int SimDesktop::NumTasks() {
  std::set<int64_t> tasks{0};
  for (WindowHandle handle : z_order_) tasks.insert(Find(handle)->task);
  return static_cast<int>(tasks.size());
}

bool SimDesktop::EndSession(uint16_t code) {
  trace_.Record("session", "end " + std::to_string(code) +
                               (end_session_answer_ ? " ends" : " stays"));
  return end_session_answer_;
}

WindowHandle SimDesktop::Parent(WindowHandle window) {
  const Window* w = Find(window);
  return w ? w->parent : 0;
}

WindowHandle SimDesktop::Owner(WindowHandle window) {
  const Window* w = Find(window);
  return w ? w->owner : 0;
}

std::vector<WindowHandle> SimDesktop::ChildWindows(WindowHandle window) {
  if (window == desktop_) return z_order_;
  const Window* w = Find(window);
  return w ? w->children : std::vector<WindowHandle>();
}

bool SimDesktop::IsDosApplication(WindowHandle window) {
  const Window* w = Find(TopLevelOf(window));
  return w && w->dos;
}

std::vector<MenuItem> SimDesktop::MenuBar(WindowHandle window) {
  const Window* w = Find(window);
  return w ? w->menu : std::vector<MenuItem>();
}

// Index -1, used for windows outside the fixture, turns into a huge size_t and so gives 0.
WindowHandle SimDesktop::FixtureWindow(size_t index) const {
  return index < fixture_handles_.size() ? fixture_handles_[index] : 0;
}

void SimDesktop::RecordKey(std::string_view what) {
  trace_.Record("key", std::to_string(focus_) + " " + std::string(what));
}

}  // namespace brisquel
