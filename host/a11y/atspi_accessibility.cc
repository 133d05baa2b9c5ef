// Windows, menus and controls of other programs through libatspi.
#include "host/a11y/atspi_accessibility.h"

#include <atspi/atspi.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/a11y/private_a11y_bus.h"

namespace brisquel {

namespace {

// No walk visits more objects than this: a window with thousands of
// objects still answers in bounded time.
constexpr int kMaxObjects = 3000;
// Menus deeper than this are not read.
constexpr int kMaxMenuDepth = 8;
// A text field's contents are read up to this many characters.
constexpr int kMaxTextCharacters = 1024;

// libatspi's reference-counted results, released when they go out of scope.
template <typename T>
struct Unref {
  void operator()(T* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFree>;

// The outcome of the calls of one walk: the first failure ends it.
class Calls {
 public:
  Calls() = default;
  Calls(const Calls&) = delete;
  Calls& operator=(const Calls&) = delete;
  bool ok() const { return ok_; }
  GError** error() { return &error_; }
  // False (and the walk ends) when the last call failed.
  bool Check() {
    if (error_ == nullptr) return ok_;
    g_clear_error(&error_);
    ok_ = false;
    return false;
  }
  ~Calls() { g_clear_error(&error_); }

 private:
  GError* error_ = nullptr;
  bool ok_ = true;
};

std::string Name(AtspiAccessible* object, Calls& calls) {
  GText name(atspi_accessible_get_name(object, calls.error()));
  if (!calls.Check() || name == nullptr) return {};
  return name.get();
}

AtspiRole RoleOf(AtspiAccessible* object, Calls& calls) {
  AtspiRole role = atspi_accessible_get_role(object, calls.error());
  return calls.Check() ? role : ATSPI_ROLE_INVALID;
}

int ChildCount(AtspiAccessible* object, Calls& calls) {
  int count = atspi_accessible_get_child_count(object, calls.error());
  return calls.Check() ? count : 0;
}

Ref<AtspiAccessible> Child(AtspiAccessible* object, int index, Calls& calls) {
  Ref<AtspiAccessible> child(
      atspi_accessible_get_child_at_index(object, index, calls.error()));
  if (!calls.Check()) return nullptr;
  return child;
}

// States come without an error: a gone object has none.
bool HasState(AtspiAccessible* object, AtspiStateType state) {
  Ref<AtspiStateSet> states(atspi_accessible_get_state_set(object));
  return states != nullptr && atspi_state_set_contains(states.get(), state);
}

std::string TrimRight(std::string text) {
  size_t end = text.find_last_not_of(" \t");
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

bool IsMenuEntry(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_SEPARATOR: return true;
    default: return false;
  }
}

// Where a control walk goes. Containers are passed through without being
// listed; menus are the menu bar's business; the rows of lists and tables
// and the insides of text fields are content, not controls.
enum class Visit { kListAndEnter, kList, kEnter, kSkip };

Visit VisitOf(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_SPLIT_PANE:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_GLASS_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_TOOL_BAR:
    case ATSPI_ROLE_PAGE_TAB_LIST:
    case ATSPI_ROLE_REDUNDANT_OBJECT:
    case ATSPI_ROLE_UNKNOWN:
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_WINDOW: return Visit::kEnter;
    case ATSPI_ROLE_MENU_BAR:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_TOOL_TIP:
    case ATSPI_ROLE_INVALID: return Visit::kSkip;
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_TERMINAL:
    case ATSPI_ROLE_SPIN_BUTTON: return Visit::kList;
    default: return Visit::kListAndEnter;
  }
}

// Calls `found` for each control under `window`, depth first, until it
// returns false, the walk has seen kMaxObjects or a call fails.
void WalkControls(AtspiAccessible* window,
                  const std::function<bool(AtspiAccessible*)>& found) {
  Calls calls;
  int seen = 0;
  std::function<bool(AtspiAccessible*, bool)> visit =
      [&](AtspiAccessible* object, bool top) {
        if (++seen > kMaxObjects) return false;
        Visit what = top ? Visit::kEnter : VisitOf(RoleOf(object, calls));
        if (!calls.ok()) return false;
        if (what == Visit::kSkip) return true;
        if (!top && !HasState(object, ATSPI_STATE_SHOWING)) return true;
        if ((what == Visit::kList || what == Visit::kListAndEnter) &&
            !found(object)) {
          return false;
        }
        if (what == Visit::kList) return true;
        int count = ChildCount(object, calls);
        for (int i = 0; i < count && calls.ok(); ++i) {
          Ref<AtspiAccessible> child = Child(object, i, calls);
          if (child != nullptr && !visit(child.get(), false)) return false;
        }
        return calls.ok();
      };
  visit(window, true);
}

// The first object of `role` under `root`, breadth first.
Ref<AtspiAccessible> FindRole(AtspiAccessible* root, AtspiRole role) {
  Calls calls;
  std::vector<Ref<AtspiAccessible>> queue;
  queue.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(root)));
  for (size_t next = 0; next < queue.size() && next < kMaxObjects; ++next) {
    AtspiAccessible* object = queue[next].get();
    AtspiRole found = RoleOf(object, calls);
    if (!calls.ok()) return nullptr;
    if (found == role) return std::move(queue[next]);
    if (next > 0 && (IsMenuEntry(found) || VisitOf(found) == Visit::kList)) {
      continue;
    }
    int count = ChildCount(object, calls);
    for (int i = 0; i < count && calls.ok(); ++i) {
      Ref<AtspiAccessible> child = Child(object, i, calls);
      if (child != nullptr) queue.push_back(std::move(child));
    }
  }
  return nullptr;
}

// The action a click on a menu item performs, by the names toolkits give
// it; the first action when none of them is offered.
int ClickAction(AtspiAccessible* object) {
  Ref<AtspiAction> action(atspi_accessible_get_action_iface(object));
  if (action == nullptr) return -1;
  Calls calls;
  int count = atspi_action_get_n_actions(action.get(), calls.error());
  if (!calls.Check() || count <= 0) return -1;
  for (int i = 0; i < count; ++i) {
    GText name(atspi_action_get_action_name(action.get(), i, calls.error()));
    if (!calls.Check()) return -1;
    if (name == nullptr) continue;
    std::string word = name.get();
    for (char& c : word) c = static_cast<char>(std::tolower(c));
    if (word == "click" || word == "press" || word == "activate" ||
        word == "toggle") {
      return i;
    }
  }
  return 0;
}

}  // namespace

AtspiAccessibility::AtspiAccessibility() = default;

AtspiAccessibility::~AtspiAccessibility() {
  for (AtspiAccessible* object : objects_) g_object_unref(object);
  // libatspi keeps its connection for the process's life; it is simply no
  // longer used. Our private bus goes with us.
}

bool AtspiAccessibility::EnsureBus(std::string* why) {
  if (private_bus_ != nullptr) return !private_bus_->address().empty();
  if (std::getenv("AT_SPI_BUS_ADDRESS") != nullptr ||
      std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
    return true;
  }
  private_bus_ = std::make_unique<PrivateA11yBus>();
  if (!private_bus_->Start(why)) return false;
  // libatspi (and every program started after this) finds it here.
  setenv("AT_SPI_BUS_ADDRESS", private_bus_->address().c_str(), 1);
  return true;
}

bool AtspiAccessibility::Connect(std::string* why) {
  if (tried_) {
    if (!connected_) *why = failure_;
    return connected_;
  }
  tried_ = true;
  if (!EnsureBus(&failure_)) {
    *why = failure_;
    return false;
  }
  if (atspi_init() > 1) {  // 1: already initialised in this process
    failure_ = "no accessibility bus could be reached";
    *why = failure_;
    return false;
  }
  context_ = g_main_context_new();
  atspi_set_main_context(context_);
  atspi_set_timeout(static_cast<int>(kCallTimeout.count()),
                    static_cast<int>(kCallTimeout.count()));
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (desktop == nullptr) {
    failure_ = "no accessibility bus could be reached";
    *why = failure_;
    return false;
  }
  connected_ = true;
  return true;
}

void AtspiAccessibility::Drain() {
  if (context_ == nullptr) return;
  for (int i = 0; i < 1000 && g_main_context_iteration(context_, FALSE); ++i) {
  }
}

AtspiAccessible* AtspiAccessibility::Object(AccessibleId id) const {
  if (id == 0 || id > objects_.size()) return nullptr;
  return objects_[id - 1];
}

AccessibleId AtspiAccessibility::IdOf(AtspiAccessible* object) {
  // libatspi hands out one object per remote object while it is referenced,
  // so the pointer names it for as long as we keep our reference.
  auto known = ids_.find(object);
  if (known != ids_.end()) return known->second;
  objects_.push_back(static_cast<AtspiAccessible*>(g_object_ref(object)));
  AccessibleId id = static_cast<AccessibleId>(objects_.size());
  ids_.emplace(object, id);
  return id;
}

AccessibleId AtspiAccessibility::FindWindow(long pid, std::string_view title,
                                            std::string* why) {
  if (!Connect(why)) return 0;
  Drain();
  Calls calls;
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  int apps = ChildCount(desktop.get(), calls);
  bool program_found = false;
  bool silent = false;  // some program did not answer
  for (int i = 0; i < apps; ++i) {
    // One program that does not answer must not hide the others.
    Calls app_calls;
    Ref<AtspiAccessible> app = Child(desktop.get(), i, app_calls);
    if (app == nullptr) continue;
    if (pid > 0) {
      guint app_pid =
          atspi_accessible_get_process_id(app.get(), app_calls.error());
      if (!app_calls.Check()) silent = true;
      if (!app_calls.ok() || static_cast<long>(app_pid) != pid) continue;
    }
    program_found = true;
    // The window of that title; of several, the active one. A program with
    // one window whose name is not its title (some leave it empty) still
    // has that window found.
    Ref<AtspiAccessible> match;
    Ref<AtspiAccessible> only;
    int windows = 0;
    int count = ChildCount(app.get(), app_calls);
    for (int w = 0; w < count && app_calls.ok(); ++w) {
      Ref<AtspiAccessible> window = Child(app.get(), w, app_calls);
      if (window == nullptr) continue;
      ++windows;
      if (Name(window.get(), app_calls) == title &&
          (match == nullptr || HasState(window.get(), ATSPI_STATE_ACTIVE))) {
        match = std::move(window);
      } else if (windows == 1) {
        only = std::move(window);
      }
    }
    if (match == nullptr && windows == 1 && pid > 0) match = std::move(only);
    if (match != nullptr) return IdOf(match.get());
  }
  *why = program_found ? "its window is not on the accessibility bus"
         : silent      ? "the program is not on the accessibility bus or "
                         "does not answer"
                       : "the program is not on the accessibility bus";
  return 0;
}

bool AtspiAccessibility::MenuBar(AccessibleId window,
                                 std::vector<MenuItem>* menu) {
  AtspiAccessible* frame = Object(window);
  menu->clear();
  if (frame == nullptr || !connected_) return false;
  Drain();
  Ref<AtspiAccessible> bar = FindRole(frame, ATSPI_ROLE_MENU_BAR);
  if (bar == nullptr) return false;
  Calls calls;
  int seen = 0;
  // Reads the entries of a menu bar or pop-up. Entries a program hides are
  // left out: positions count what a user sees. Some toolkits mark every
  // entry of a closed pop-up as not visible; there, none is left out.
  std::function<void(AtspiAccessible*, int, std::vector<MenuItem>*)> read =
      [&](AtspiAccessible* parent, int depth, std::vector<MenuItem>* out) {
        struct Entry {
          Ref<AtspiAccessible> object;
          AtspiRole role;
          bool visible;
        };
        std::vector<Entry> entries;
        bool any_visible = false;
        int count = ChildCount(parent, calls);
        for (int i = 0; i < count && calls.ok() && seen < kMaxObjects; ++i) {
          ++seen;
          Ref<AtspiAccessible> child = Child(parent, i, calls);
          if (child == nullptr) continue;
          AtspiRole role = RoleOf(child.get(), calls);
          if (role == ATSPI_ROLE_POPUP_MENU) {
            // A toolkit that puts a pop-up under its item as an object of
            // its own: its entries are the item's.
            if (depth < kMaxMenuDepth) read(child.get(), depth + 1, out);
            continue;
          }
          if (!IsMenuEntry(role)) continue;
          bool visible = role != ATSPI_ROLE_SEPARATOR &&
                         HasState(child.get(), ATSPI_STATE_VISIBLE);
          any_visible = any_visible || visible;
          entries.push_back({std::move(child), role, visible});
        }
        for (Entry& entry : entries) {
          if (!calls.ok()) break;
          AtspiAccessible* child = entry.object.get();
          AtspiRole role = entry.role;
          if (any_visible && role != ATSPI_ROLE_SEPARATOR && !entry.visible) {
            continue;
          }
          MenuItem item;
          if (role == ATSPI_ROLE_SEPARATOR) {
            item.separator = true;
            out->push_back(std::move(item));
            continue;
          }
          item.text = TrimRight(Name(child, calls));
          if (role == ATSPI_ROLE_MENU || ChildCount(child, calls) > 0) {
            if (depth < kMaxMenuDepth) read(child, depth + 1, &item.popup);
          } else {
            item.id = static_cast<int>(IdOf(child));
          }
          out->push_back(std::move(item));
        }
      };
  read(bar.get(), 0, menu);
  return true;
}

bool AtspiAccessibility::ChooseItem(AccessibleId item) {
  AtspiAccessible* object = Object(item);
  if (object == nullptr || !connected_) return false;
  Drain();
  int index = ClickAction(object);
  if (index < 0) return false;
  Ref<AtspiAction> action(atspi_accessible_get_action_iface(object));
  Calls calls;
  bool done = atspi_action_do_action(action.get(), index, calls.error());
  return calls.Check() && done;
}

std::vector<AccessibleId> AtspiAccessibility::Controls(AccessibleId window) {
  std::vector<AccessibleId> controls;
  AtspiAccessible* frame = Object(window);
  if (frame == nullptr || !connected_) return controls;
  Drain();
  WalkControls(frame, [&](AtspiAccessible* object) {
    controls.push_back(IdOf(object));
    return true;
  });
  return controls;
}

AccessibleId AtspiAccessibility::FocusedControl(AccessibleId window) {
  AtspiAccessible* frame = Object(window);
  if (frame == nullptr || !connected_) return 0;
  Drain();
  AccessibleId focused = 0;
  WalkControls(frame, [&](AtspiAccessible* object) {
    if (!HasState(object, ATSPI_STATE_FOCUSED)) return true;
    focused = IdOf(object);
    return false;
  });
  return focused;
}

std::string AtspiAccessibility::Text(AccessibleId control) {
  AtspiAccessible* object = Object(control);
  if (object == nullptr || !connected_) return {};
  Calls calls;
  AtspiRole role = RoleOf(object, calls);
  if (role != ATSPI_ROLE_PASSWORD_TEXT &&
      HasState(object, ATSPI_STATE_EDITABLE)) {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(object));
    if (text != nullptr) {
      int length = atspi_text_get_character_count(text.get(), calls.error());
      if (!calls.Check()) return {};
      if (length > kMaxTextCharacters) length = kMaxTextCharacters;
      GText contents(atspi_text_get_text(text.get(), 0, length, calls.error()));
      if (!calls.Check() || contents == nullptr) return {};
      return contents.get();
    }
  }
  return Name(object, calls);
}

std::string AtspiAccessibility::Role(AccessibleId control) {
  AtspiAccessible* object = Object(control);
  if (object == nullptr || !connected_) return {};
  Calls calls;
  GText name(atspi_accessible_get_role_name(object, calls.error()));
  if (!calls.Check() || name == nullptr) return {};
  return name.get();
}

bool AtspiAccessibility::Focus(AccessibleId control) {
  AtspiAccessible* object = Object(control);
  if (object == nullptr || !connected_) return false;
  Drain();
  Ref<AtspiAccessible> target(
      static_cast<AtspiAccessible*>(g_object_ref(object)));
  if (!HasState(object, ATSPI_STATE_FOCUSABLE)) {
    // A label gives the focus to what it labels, as a dialog's mnemonic
    // does.
    Calls calls;
    GArray* relations =
        atspi_accessible_get_relation_set(object, calls.error());
    if (calls.Check() && relations != nullptr) {
      for (guint i = 0; i < relations->len; ++i) {
        AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
        if (atspi_relation_get_relation_type(relation) ==
                ATSPI_RELATION_LABEL_FOR &&
            atspi_relation_get_n_targets(relation) > 0) {
          target.reset(atspi_relation_get_target(relation, 0));
        }
      }
      for (guint i = 0; i < relations->len; ++i) {
        g_object_unref(g_array_index(relations, AtspiRelation*, i));
      }
      g_array_free(relations, TRUE);
    }
  }
  if (target == nullptr) return false;
  Ref<AtspiComponent> component(
      atspi_accessible_get_component_iface(target.get()));
  if (component == nullptr) return false;
  Calls calls;
  bool done = atspi_component_grab_focus(component.get(), calls.error());
  return calls.Check() && done;
}

bool AtspiAccessibility::IsShowing(AccessibleId object) {
  AtspiAccessible* found = Object(object);
  if (found == nullptr || !connected_) return false;
  return HasState(found, ATSPI_STATE_SHOWING);
}

bool AtspiAccessibility::Extents(AccessibleId object, Rect* rect) {
  AtspiAccessible* found = Object(object);
  if (found == nullptr || !connected_) return false;
  Ref<AtspiComponent> component(atspi_accessible_get_component_iface(found));
  if (component == nullptr) return false;
  Calls calls;
  AtspiRect* box = atspi_component_get_extents(
      component.get(), ATSPI_COORD_TYPE_SCREEN, calls.error());
  if (!calls.Check() || box == nullptr) {
    g_free(box);
    return false;
  }
  *rect =
      Rect{box->x, box->y, box->x + box->width - 1, box->y + box->height - 1};
  g_free(box);
  return true;
}

std::vector<std::pair<std::string, std::string>>
AtspiAccessibility::ProgramEnvironment() {
  // Qt publishes only when asked to (or when a screen reader is on); GTK
  // always does once it finds the bus.
  std::vector<std::pair<std::string, std::string>> environment = {
      {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
  std::string why;
  if (EnsureBus(&why) && private_bus_ != nullptr) {
    environment.emplace_back("AT_SPI_BUS_ADDRESS", private_bus_->address());
  }
  return environment;
}

}  // namespace brisquel
