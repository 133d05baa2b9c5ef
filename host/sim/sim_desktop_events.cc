// What happens to the built-in desktop's windows from outside the show
// commands: posted messages, windows opening and closing on schedule,
// programs, menus, script windows and their drawing.
#include <algorithm>

#include "host/bmp_pixels.h"
#include "host/sim/sim_desktop.h"
#include "host/trace_records.h"

namespace brisquel {
namespace {

constexpr char kScriptWindowTitle[] = "UserWindow";
constexpr char kScriptWindowClass[] = "VantrelBClass";

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The program's file name without directory, extension or case.
std::string ProgramKey(std::string_view name) {
  // The directory goes first so that a dot in it isn't taken for an extension: "/apps.v2/EDIT.EXE"
  // becomes "EDIT.EXE", then "EDIT", then "edit". A name that starts with its only dot is kept
  // whole.
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string key;
  for (char c : name) key += AsciiLower(c);
  return key;
}

// The first word of a command line; a quoted first word may hold spaces.
std::string_view FirstWord(std::string_view command_line) {
  // Only spaces separate words, and an opening quote without its partner takes the rest of the
  // line. The result points into the caller's text.
  size_t start = command_line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  command_line.remove_prefix(start);
  if (command_line.front() == '"') {
    command_line.remove_prefix(1);
    return command_line.substr(0, command_line.find('"'));
  }
  return command_line.substr(0, command_line.find(' '));
}

const char* MdiName(MdiMessage message) {
  switch (message) {
    case MdiMessage::kRestore: return "restore";
    case MdiMessage::kMaximize: return "maximize";
    case MdiMessage::kTile: return "tile";
    case MdiMessage::kCascade: return "cascade";
    case MdiMessage::kIconArrange: return "arrange";
  }
  return "unknown";
}

}  // namespace

void SimDesktop::Poll() {
  clock_.Sleep(kPollMilliseconds);
  if (!posted_.empty()) {
    // Swapped out so that a message posted during delivery goes into the emptied posted_ and waits
    // for the next Poll(), and the vector being looped over can't change.
    std::vector<Posted> posted;
    posted.swap(posted_);
    for (const Posted& message : posted) Deliver(message);
  }
  RunSchedule();
}

// Checks only that the window exists now; Deliver() looks it up again and handles refusal. kTile
// is a filler that a close doesn't read.
bool SimDesktop::PostClose(WindowHandle window) {
  if (Find(window) == nullptr) return false;
  posted_.push_back(Posted{true, window, MdiMessage::kTile, 0});
  return true;
}

bool SimDesktop::PostMdiMessage(WindowHandle client, MdiMessage message,
                                WindowHandle child) {
  if (Find(client) == nullptr) return false;
  posted_.push_back(Posted{false, client, message, child});
  return true;
}

void SimDesktop::Deliver(const Posted& posted) {
  const Window* w = Find(posted.target);
  if (w == nullptr) return;  // gone before it could read the message
  if (!posted.close) {
    DeliverMdi(posted);
  } else if (posted.target == main_) {
    // The shell decides (it may ask to save the script first).
    main_close_requested_ = true;
    Record("close-request " + std::to_string(main_));
  } else if (w->refuses_close) {
    Record("close " + std::to_string(posted.target) + " refused");
  } else {
    Remove(posted.target, "close");
  }
}

// Tile, cascade and arrange are only traced. Maximise and restore change the child if its parent
// is the target; otherwise nothing changes, yet the line is still recorded.
void SimDesktop::DeliverMdi(const Posted& posted) {
  std::string what =
      "mdi " + std::to_string(posted.target) + " " + MdiName(posted.message);
  bool to_child = posted.message == MdiMessage::kMaximize ||
                  posted.message == MdiMessage::kRestore;
  if (to_child) {
    what += " " + std::to_string(posted.child);
    Window* child = Find(posted.child);
    if (child != nullptr && child->parent == posted.target) {
      if (posted.message == MdiMessage::kMaximize) {
        Maximize(child);
      } else {
        RestoreNormal(child);
      }
      Find(posted.target)->mdi_active = posted.child;
    }
  }
  Record(what);
}

WindowHandle SimDesktop::MdiActiveChild(WindowHandle client) {
  const Window* w = Find(client);
  if (w == nullptr || w->children.empty()) return 0;
  if (Find(w->mdi_active) != nullptr) return w->mdi_active;
  return w->children.front();
}

void SimDesktop::Schedule(Scheduled entry) {
  entry.sequence = next_sequence_++;
  schedule_.push_back(std::move(entry));
}

void SimDesktop::RunSchedule() {
  // Called at every poll, that is at every script line.
  if (schedule_.empty()) return;
  uint64_t now = clock_.Elapsed();
  auto not_due = [now](const Scheduled& entry) { return entry.due > now; };
  // Due entries leave schedule_ before any of them runs, because OpenWindow() may schedule a close
  // and grow the vector. Such a new entry waits for the next Poll() even if already due.
  auto split =
      std::stable_partition(schedule_.begin(), schedule_.end(), not_due);
  std::vector<Scheduled> due(std::make_move_iterator(split),
                             std::make_move_iterator(schedule_.end()));
  schedule_.erase(split, schedule_.end());
  // Runs by due time, then in the order scheduled. Entries due at 40 (sequence 3), 20 (sequence 5)
  // and 20 (sequence 4) run as 4, 5, 3.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  });
  for (const Scheduled& entry : due) {
    if (entry.open) {
      OpenScheduled(entry);
      continue;
    }
    // Looked up now, since a fixture window has no handle until it opens. A scheduled close
    // doesn't consult refuses_close, and is skipped without a trace if the window has gone.
    WindowHandle window =
        entry.window != 0 ? entry.window : FixtureWindow(entry.fixture_index);
    if (Find(window) != nullptr) Remove(window, "close");
  }
}

void SimDesktop::OpenScheduled(const Scheduled& entry) {
  WindowHandle owner = entry.owner;
  // A fixture owner is resolved at opening time; if it isn't open, this gives 0 and the window
  // opens unowned.
  if (entry.fixture_index >= 0 && entry.desc.owner >= 0) {
    owner = FixtureWindow(entry.desc.owner);
  }
  OpenWindow(entry.desc, owner, entry.fixture_index, entry.has_show,
             entry.show);
}

WindowHandle SimDesktop::OpenWindow(const SimWindowEntry& desc,
                                    WindowHandle owner, int fixture_index,
                                    bool has_show, ShowCommand show) {
  // An owner given as a child window is lifted to its top-level window. Without an owner, the task
  // 0 passed below goes unused: CreateTree() takes the entry's task or a fresh number.
  owner = TopLevelOf(owner);
  const Window* owner_window = Find(owner);
  WindowHandle handle = CreateFromEntry(
      desc, 0, owner, owner_window != nullptr ? owner_window->task : 0);
  if (handle == 0) {
    Record("open-failed " + QuoteForTrace(desc.title));
    return 0;
  }
  Window* w = Find(handle);
  w->fixture_index = fixture_index;
  if (fixture_index >= 0) fixture_handles_[fixture_index] = handle;
  z_order_.insert(z_order_.begin(), handle);
  BringToTop(handle);
  Record("open " + Describe(handle));
  if (has_show) {
    w->visible = false;  // the loader's show command decides
    ShowWindow(handle, show);
  } else if (w->visible && desc.active.value_or(true)) {
    // Unlike at load time, an entry that doesn't mention active is activated when it opens.
    Activate(handle, false);
  }
  // Here closes_at counts from the opening: opened at 500 with closes_at 200, the window closes at
  // 700. Fixture windows are excluded because LoadWindows() has already scheduled their close.
  if (desc.closes_at && fixture_index < 0) {
    Scheduled close;
    close.open = false;
    close.due = clock_.Elapsed() + *desc.closes_at;
    close.window = handle;
    Schedule(std::move(close));
  }
  return handle;
}

// The order matters: collect the handles and note the active window's owner while the entries
// exist, trace, unlink from the parent, erase, and only then choose a new active window. The
// handle passed in must be in the table.
void SimDesktop::Remove(WindowHandle window, std::string_view verb) {
  std::vector<WindowHandle> doomed;
  CollectDoomed(window, &doomed);
  auto is_doomed = [&](WindowHandle handle) {
    return std::find(doomed.begin(), doomed.end(), handle) != doomed.end();
  };
  bool active_gone = is_doomed(active_);
  WindowHandle prefer = active_gone ? Find(active_)->owner : 0;
  Record(std::string(verb) + " " + std::to_string(window));
  for (WindowHandle handle : doomed) {
    if (handle != window && Find(handle)->parent == 0) {
      Record("destroy " + std::to_string(handle));
    }
  }
  // Only the window asked for can leave a parent behind; the other doomed ones are top-level or
  // lose their parent too.
  if (Window* parent = Find(Find(window)->parent)) {
    std::erase(parent->children, window);
    if (parent->mdi_active == window) parent->mdi_active = 0;
  }
  for (WindowHandle handle : doomed) {
    // The containers must agree, since other methods use Find() on handles from z_order_ without
    // testing for null.
    std::erase(z_order_, handle);
    std::replace(fixture_handles_.begin(), fixture_handles_.end(), handle,
                 WindowHandle{0});
    windows_.erase(handle);
  }
  if (active_gone) {
    active_ = 0;
    ActivateNext(0, prefer);
  } else if (Find(focus_) == nullptr) {
    focus_ = RememberedFocus(active_);
  }
}

// The window, its children, and the windows it owns with theirs.
void SimDesktop::CollectDoomed(WindowHandle window,
                               std::vector<WindowHandle>* doomed) {
  // Stops the recursion when owners form a loop, and keeps each handle in the list once.
  if (std::find(doomed->begin(), doomed->end(), window) != doomed->end()) {
    return;
  }
  doomed->push_back(window);
  for (WindowHandle child : Find(window)->children) {
    CollectDoomed(child, doomed);
  }
  for (WindowHandle handle : z_order_) {
    if (Find(handle)->owner == window) CollectDoomed(handle, doomed);
  }
}

// Acts at once, without waiting for Poll(). True means the window exists and got the command, even
// if no action has this id; only the first match is carried out.
bool SimDesktop::SendMenuCommand(WindowHandle window, int id) {
  const Window* w = Find(window);
  if (w == nullptr) return false;
  Record("menu " + std::to_string(window) + " id=" + std::to_string(id));
  for (const SimMenuAction& action : w->menu_actions) {
    if (action.id != id) continue;
    SimMenuAction chosen = action;  // the window may go while it acts
    if (!chosen.opens.empty()) {
      OpenWindow(chosen.opens.front(), window, -1, false,
                 ShowCommand::kShowNormal);
    }
    // Closing through a menu action doesn't consult refuses_close.
    if (chosen.closes && Find(window) != nullptr) Remove(window, "close");
    break;
  }
  return true;
}

// Both names are reduced to the same key, so "EDIT.EXE notes.txt" finds an entry called "edit",
// and the first match wins. The pointer leads into programs_ and holds while that list is
// unchanged.
const SimProgramEntry* SimDesktop::FindProgram(
    std::string_view command_line) const {
  std::string key = ProgramKey(FirstWord(command_line));
  if (key.empty()) return nullptr;
  for (const SimProgramEntry& candidate : programs_) {
    if (ProgramKey(candidate.name) == key) return &candidate;
  }
  return nullptr;
}

bool SimDesktop::HasProgram(std::string_view command_line) const {
  return FindProgram(command_line) != nullptr;
}

// The command that started it records the start in the trace.
bool SimDesktop::StartProgram(std::string_view command_line, ShowCommand show) {
  const SimProgramEntry* program = FindProgram(command_line);
  if (program == nullptr || program->fails) return false;
  if (program->window.empty()) return true;
  if (program->delay == 0) {
    OpenWindow(program->window.front(), 0, -1, true, show);
    return true;
  }
  // fixture_index stays -1, so the window's closes_at will count from its opening. Started at 300
  // with a delay of 250, it opens at 550.
  Scheduled open;
  open.due = clock_.Elapsed() + program->delay;
  open.desc = program->window.front();
  open.has_show = true;
  open.show = show;
  Schedule(std::move(open));
  return true;
}

bool SimDesktop::FlashWindow(WindowHandle window, bool invert) {
  if (Find(window) == nullptr) return false;
  Record("flash " + std::to_string(window) + (invert ? " on" : " off"));
  return true;
}

void SimDesktop::MessageBeep(int type) {
  trace_.Record("sound", "beep " + std::to_string(type));
}

// The window starts hidden, at the top of the z-order and without activation. Its task keeps the
// default 0, so NumTasks() doesn't grow. Without a free handle it returns 0 and records nothing.
WindowHandle SimDesktop::CreateScriptWindow(const Rect& rect,
                                            WindowHandle owner) {
  WindowHandle handle = NewHandle();
  if (handle == 0) return 0;
  Window& w = windows_[handle];
  w.handle = handle;
  w.owner = TopLevelOf(owner);
  w.title = kScriptWindowTitle;
  w.class_name = kScriptWindowClass;
  w.rect = w.restore_rect = rect;
  w.visible = false;
  z_order_.insert(z_order_.begin(), handle);
  Record("create " + std::to_string(handle) + " " + RectForTrace(rect) +
         " owner=" + std::to_string(w.owner));
  return handle;
}

// Refuses the main window, and the desktop too because Find() has no entry for it. Windows owned
// by this one go with it.
bool SimDesktop::DestroyWindow(WindowHandle window) {
  if (window == main_ || Find(window) == nullptr) return false;
  Remove(window, "destroy");
  return true;
}

bool SimDesktop::DrawText(WindowHandle window, int x, int y,
                          std::string_view text) {
  // IsWindow() accepts the desktop as well, so text can be drawn there.
  if (!IsWindow(window)) return false;
  Record("text " + std::to_string(window) + " " + std::to_string(x) + "," +
         std::to_string(y) + " " + QuoteForTrace(text));
  return true;
}

bool SimDesktop::FillWindow(WindowHandle window, Rgb colour) {
  if (!IsWindow(window)) return false;
  Record("paint " + std::to_string(window) + " rgb(" +
         std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue) + ")");
  return true;
}

// Decoded by the same code as on X11, so that what is drawn here is what
// a real desktop draws; the pixels themselves are not kept.
bool SimDesktop::DrawBitmap(WindowHandle window, int x, int y,
                            std::string_view bmp_file) {
  BmpPixels pixels;
  // The window is tested first, so nothing is decoded for a missing one; either failure leaves no
  // trace line.
  if (!IsWindow(window) || !DecodeBmp(bmp_file, &pixels)) return false;
  Record("bitmap " + std::to_string(window) + " " + std::to_string(x) + "," +
         std::to_string(y) + " " + std::to_string(pixels.width) + "x" +
         std::to_string(pixels.height));
  return true;
}

}  // namespace brisquel
