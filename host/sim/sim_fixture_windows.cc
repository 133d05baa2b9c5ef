// Reads the windows of a fixture with their menus and children, and the
// programs the built-in loader knows.
#include "host/sim/sim_fixture_reader.h"

namespace brisquel {
namespace {

// Where a window stands in the fixture. The kind decides which keys CheckWindowKeys accepts and
// how a wrong closes_at is explained. kOpened is a window that appears when a menu command is
// chosen or a program is started.
enum class WindowKind { kTopLevel, kChild, kMdiChild, kOpened };

// Declared ahead because the readers call each other: a window has a menu, and a menu command can
// open a window.
bool ReadWindow(FixtureReader& reader, const FixtureJson& value,
                const std::string& path, WindowKind kind, SimWindowEntry* desc);
bool CheckFocus(FixtureReader& reader, const std::string& path,
                const SimWindowEntry& desc);

// Reads one menu level and calls itself for pop-ups. The items form a tree, but `actions` is
// passed down unchanged, so commands from all levels land in the window's single list and are told
// apart by id. The depth follows the JSON, which ParseSimFixture limits to 64 levels.
bool ReadMenu(FixtureReader& reader, const FixtureJson& value,
              const std::string& path, std::vector<MenuItem>* items,
              std::vector<SimMenuAction>* actions) {
  if (!reader.Array(value, path)) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    const FixtureJson& entry = value[i];
    std::string at = FixtureReader::Index(path, i);
    // Must come first: the lookups and the key count below presume an object.
    if (!reader.Object(
            entry, at,
            {"text", "id", "separator", "items", "opens", "closes"})) {
      return false;
    }
    MenuItem item;
    if (const FixtureJson* separator = FixtureMember(entry, "separator")) {
      if (!reader.Bool(*separator, FixtureReader::Join(at, "separator"),
                       &item.separator)) {
        return false;
      }
      // size() counts the keys, so {"separator": true} has 1 and passes. With "separator": false
      // the entry is treated as an ordinary item and still needs "items" or "id".
      if (item.separator && entry.size() > 1) {
        return reader.Fail(at, "a separator takes no other keys");
      }
    }
    if (const FixtureJson* text = FixtureMember(entry, "text")) {
      if (!reader.String(*text, FixtureReader::Join(at, "text"), &item.text)) {
        return false;
      }
    }
    // The presence of "items" alone makes a pop-up, even if the list is empty. A pop-up only leads
    // on to other items, so the keys that belong to a command are refused.
    if (const FixtureJson* popup = FixtureMember(entry, "items")) {
      if (FixtureMember(entry, "id") || FixtureMember(entry, "opens") ||
          FixtureMember(entry, "closes")) {
        return reader.Fail(at,
                           "a pop-up (with \"items\") takes no \"id\", "
                           "\"opens\" or \"closes\"");
      }
      // The nested items go into this item's own pop-up, while the actions go on to the shared
      // list.
      if (!ReadMenu(reader, *popup, FixtureReader::Join(at, "items"),
                    &item.popup, actions)) {
        return false;
      }
    } else if (!item.separator) {
      const FixtureJson* id = FixtureMember(entry, "id");
      // Only commands need an id; separators and pop-ups have been dealt with above.
      if (id == nullptr)
        return reader.Fail(FixtureReader::Join(at, "id"), "missing");
      // Menu ids start at 1, unlike the control ids in ReadWindowFlags, which may be 0.
      if (!reader.Number(*id, FixtureReader::Join(at, "id"), 1, 65535,
                         &item.id)) {
        return false;
      }
      SimMenuAction action;
      action.id = item.id;
      if (const FixtureJson* closes = FixtureMember(entry, "closes")) {
        if (!reader.Bool(*closes, FixtureReader::Join(at, "closes"),
                         &action.closes)) {
          return false;
        }
      }
      if (const FixtureJson* opens = FixtureMember(entry, "opens")) {
        // The list holds no window or exactly one. The entry is created first so that ReadWindow
        // can fill it in place.
        action.opens.emplace_back();
        std::string opens_at = FixtureReader::Join(at, "opens");
        // The opened window is a tree of its own, and CountFocus follows children but not menu
        // actions. Its focus therefore has to be checked here; the check on the window that owns
        // the menu would not reach it.
        if (!ReadWindow(reader, *opens, opens_at, WindowKind::kOpened,
                        &action.opens.back()) ||
            !CheckFocus(reader, opens_at, action.opens.back())) {
          return false;
        }
      }
      // A command that neither closes nor opens anything gets no entry, so an id missing from the
      // list means a command without such an effect.
      if (action.closes || !action.opens.empty()) actions->push_back(action);
    }
    items->push_back(std::move(item));
  }
  return true;
}

// Serves both "children" and "mdi_children". Both append to desc->children, so a window with both
// keys has its plain children first and the MDI children after them.
bool ReadChildren(FixtureReader& reader, const FixtureJson& value,
                  const std::string& path, WindowKind kind,
                  SimWindowEntry* desc) {
  if (!reader.Array(value, path)) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    SimWindowEntry child;
    // Set before reading, so that a "class" key in the fixture still overrides it.
    if (kind == WindowKind::kMdiChild) child.class_name = "MDIChild";
    if (!ReadWindow(reader, value[i], FixtureReader::Index(path, i), kind,
                    &child)) {
      return false;
    }
    desc->children.push_back(std::move(child));
  }
  // Only MDI children can be marked here, since CheckWindowKeys refuses "active" for plain ones.
  // None at all is allowed, and an unset mark counts like false.
  int active = 0;
  for (const SimWindowEntry& child : desc->children) {
    active += child.active.value_or(false) ? 1 : 0;
  }
  if (active > 1) return reader.Fail(path, "more than one is \"active\"");
  return true;
}

// The keys every kind of window takes, and those only some take.
bool CheckWindowKeys(FixtureReader& reader, const FixtureJson& value,
                     const std::string& path, WindowKind kind) {
  // Owner and opens_at are for top-level windows only: an opened window appears when its command
  // or program runs, not at a set time. Of the two kinds of children, only MDI children take
  // "active", and only plain ones take "mdi_children".
  switch (kind) {
    case WindowKind::kTopLevel:
      return reader.Object(value, path,
                           {"title", "text", "class", "rect", "state", "active",
                            "focus", "owner", "task", "dos", "refuses_close",
                            "menu", "children", "opens_at", "closes_at"});
    case WindowKind::kOpened:
      return reader.Object(
          value, path,
          {"title", "text", "class", "rect", "state", "active", "focus", "task",
           "dos", "refuses_close", "menu", "children", "closes_at"});
    case WindowKind::kMdiChild:
      return reader.Object(value, path,
                           {"title", "text", "class", "rect", "state", "active",
                            "focus", "id", "refuses_close", "children"});
    case WindowKind::kChild:
      return reader.Object(value, path,
                           {"title", "text", "class", "rect", "state", "focus",
                            "id", "children", "mdi_children"});
  }
  // Reached only by a value outside the enum, as each case returns.
  return false;
}

// "title" and "text" are two names for the same field, so giving both would leave it unclear which
// one counts. With neither, the title keeps its default.
bool ReadWindowText(FixtureReader& reader, const FixtureJson& value,
                    const std::string& path, SimWindowEntry* desc) {
  const FixtureJson* title = FixtureMember(value, "title");
  const FixtureJson* text = FixtureMember(value, "text");
  if (title && text)
    return reader.Fail(path, "give \"title\" or \"text\", not both");
  if (title)
    return reader.String(*title, FixtureReader::Join(path, "title"),
                         &desc->title);
  if (text)
    return reader.String(*text, FixtureReader::Join(path, "text"),
                         &desc->title);
  return true;
}

// Fills the text, class, rectangle and state; absent keys leave the defaults in place. The class
// must be known before ReadWindow comes to "mdi_children", which depends on it.
bool ReadWindowLooks(FixtureReader& reader, const FixtureJson& value,
                     const std::string& path, SimWindowEntry* desc) {
  if (!ReadWindowText(reader, value, path, desc)) return false;
  if (const FixtureJson* v = FixtureMember(value, "class")) {
    if (!reader.String(*v, FixtureReader::Join(path, "class"),
                       &desc->class_name)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "rect")) {
    // The optional needs a value before the reader can write into it. Without "rect" it stays
    // empty, which tells a window without a given rectangle from one at 0, 0.
    desc->rect.emplace();
    if (!reader.Rectangle(*v, FixtureReader::Join(path, "rect"),
                          &*desc->rect)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "state")) {
    if (!reader.State(*v, FixtureReader::Join(path, "state"), &desc->state)) {
      return false;
    }
  }
  return true;
}

// Handles the keys of all kinds alike. That works because CheckWindowKeys has already refused
// those the kind does not take, such as "dos" on a child.
bool ReadWindowFlags(FixtureReader& reader, const FixtureJson& value,
                     const std::string& path, SimWindowEntry* desc) {
  // Read through a local because desc->active is optional: an absent key stays different from an
  // explicit false.
  if (const FixtureJson* v = FixtureMember(value, "active")) {
    bool active = false;
    if (!reader.Bool(*v, FixtureReader::Join(path, "active"), &active))
      return false;
    desc->active = active;
  }
  // Pairs each key with the field it sets. The pointers lead into *desc, so the table is of use
  // only during this call.
  const std::pair<const char*, bool*> flags[] = {
      {"focus", &desc->focus},
      {"dos", &desc->dos},
      {"refuses_close", &desc->refuses_close},
  };
  for (const auto& [key, flag] : flags) {
    const FixtureJson* v = FixtureMember(value, key);
    if (v && !reader.Bool(*v, FixtureReader::Join(path, key), flag))
      return false;
  }
  // Task numbers start at 1 and stay within a signed 32-bit integer. Without the key the task
  // stays unset.
  if (const FixtureJson* v = FixtureMember(value, "task")) {
    desc->task.emplace();
    if (!reader.Number(*v, FixtureReader::Join(path, "task"), 1, 0x7FFFFFFF,
                       &*desc->task)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "id")) {
    if (!reader.Number(*v, FixtureReader::Join(path, "id"), 0, 65535,
                       &desc->control_id)) {
      return false;
    }
  }
  return true;
}

// opens_at has to be read first, because closes_at is compared with it.
bool ReadWindowTimes(FixtureReader& reader, const FixtureJson& value,
                     const std::string& path, WindowKind kind,
                     SimWindowEntry* desc) {
  if (const FixtureJson* v = FixtureMember(value, "opens_at")) {
    if (!reader.Ticks(*v, FixtureReader::Join(path, "opens_at"),
                      &desc->opens_at)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "closes_at")) {
    std::string at = FixtureReader::Join(path, "closes_at");
    desc->closes_at.emplace();
    if (!reader.Ticks(*v, at, &*desc->closes_at)) return false;
    // Equal times are refused as well: opening at 50 and closing at 50 would leave no time in
    // between. An opened window cannot give opens_at, so its closing time counts from its opening,
    // and 0 fails with a message worded for that case.
    if (*desc->closes_at <= desc->opens_at) {
      return reader.Fail(at, kind == WindowKind::kOpened
                                 ? "must be at least 1 (milliseconds after "
                                   "the window opens)"
                                 : "must be later than opens_at");
    }
  }
  return true;
}

// Compares the class without regard to case, so "MDICLIENT" and "MDIClient" both match. Only A to
// Z are folded, which keeps the result independent of the locale.
bool IsMdiClient(const SimWindowEntry& desc) {
  std::string lower;
  for (char c : desc.class_name) {
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower == "mdiclient";
}

// Reads one window of any kind and, through ReadMenu and ReadChildren, all that hangs below it.
// The focus rule is left to the callers at the top of a tree, since this also runs for each child,
// where the count would be incomplete.
bool ReadWindow(FixtureReader& reader, const FixtureJson& value,
                const std::string& path, WindowKind kind,
                SimWindowEntry* desc) {
  // The keys are checked before anything is read, which also makes sure that the value is an
  // object. The first step to fail ends the chain, so its message stands.
  if (!CheckWindowKeys(reader, value, path, kind) ||
      !ReadWindowLooks(reader, value, path, desc) ||
      !ReadWindowFlags(reader, value, path, desc) ||
      !ReadWindowTimes(reader, value, path, kind, desc)) {
    return false;
  }
  if (const FixtureJson* v = FixtureMember(value, "menu")) {
    if (!ReadMenu(reader, *v, FixtureReader::Join(path, "menu"), &desc->menu,
                  &desc->menu_actions)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "children")) {
    if (!ReadChildren(reader, *v, FixtureReader::Join(path, "children"),
                      WindowKind::kChild, desc)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "mdi_children")) {
    std::string at = FixtureReader::Join(path, "mdi_children");
    // Relies on the class that ReadWindowLooks stored. A window without a "class" key is judged by
    // its default class.
    if (!IsMdiClient(*desc)) {
      return reader.Fail(at,
                         "only a window of class \"MDICLIENT\" has MDI "
                         "children");
    }
    if (!ReadChildren(reader, *v, at, WindowKind::kMdiChild, desc)) {
      return false;
    }
  }
  return true;
}

// A window and its children may hold the focus in one place only.
bool CountFocus(const SimWindowEntry& desc, int* count) {
  *count += desc.focus ? 1 : 0;
  // The result of the inner calls can be ignored: they add to the same total, which is tested once
  // more at the end of the outermost call.
  for (const SimWindowEntry& child : desc.children) CountFocus(child, count);
  return *count <= 1;
}

// To be called once for the outermost window of a tree, whose path the error then names. Two
// focused children of the first window give an error at "windows[0]", not at either child.
bool CheckFocus(FixtureReader& reader, const std::string& path,
                const SimWindowEntry& desc) {
  int focus = 0;
  if (!CountFocus(desc, &focus)) {
    return reader.Fail(path,
                       "more than one of this window and its children "
                       "has \"focus\"");
  }
  return true;
}

// Works on the raw JSON list, because an owner may stand later in the list than the window it owns
// and is then not yet read. The result is an index into that list.
bool ReadOwner(FixtureReader& reader, const FixtureJson& list, size_t index,
               SimWindowEntry* desc) {
  const FixtureJson* owner = FixtureMember(list[index], "owner");
  // An absent key and a null both leave the default, which means no owner.
  if (owner == nullptr || owner->is_null()) return true;
  std::string at =
      FixtureReader::Join(FixtureReader::Index("windows", index), "owner");
  if (owner->is_string()) {
    // The first other window with that title wins, so an owner whose title occurs twice is better
    // named by index. The window itself is skipped, which lets it share its owner's title. Only
    // the "title" key is compared, not "text".
    for (size_t i = 0; i < list.size(); ++i) {
      const FixtureJson* title = FixtureMember(list[i], "title");
      if (i != index && title && *title == *owner) {
        desc->owner = static_cast<int>(i);
        return true;
      }
    }
    // dump() writes the string as JSON, which puts the quotes around the name in the message.
    return reader.Fail(at, "no other window has the title " + owner->dump());
  }
  // The list holds at least the window being read, so the upper limit is never negative. With 3
  // windows the range is 0 to 2.
  if (!reader.Number(*owner, at, 0, static_cast<int64_t>(list.size()) - 1,
                     &desc->owner)) {
    return false;
  }
  if (static_cast<size_t>(desc->owner) == index) {
    return reader.Fail(at, "a window cannot own itself");
  }
  return true;
}

// Follows the owners upwards from each window until one has none (-1). Needs the complete list,
// since owners can point forward.
bool CheckOwnerCycles(FixtureReader& reader,
                      const std::vector<SimWindowEntry>& all) {
  for (size_t i = 0; i < all.size(); ++i) {
    int at = static_cast<int>(i);
    for (size_t steps = 0; at >= 0; ++steps) {
      // A chain without a circle visits each window at most once, so more steps than windows prove
      // a circle. With 2 windows owning each other, the walk goes 0, 1, 0 and fails when steps
      // reaches 3. The window named is where the walk began, which may only lead into the circle.
      if (steps > all.size()) {
        return reader.Fail(
            FixtureReader::Join(FixtureReader::Index("windows", i), "owner"),
            "the owners form a circle");
      }
      at = all[at].owner;
    }
  }
  return true;
}

}  // namespace

// Reads the windows in list order, so that an entry's place in the JSON is also its index in
// fixture->windows; the owner indexes depend on this. Owner circles can be looked for only after
// the last window is in.
bool ReadFixtureWindows(FixtureReader& reader, const FixtureJson& value,
                        SimFixture* fixture) {
  if (!reader.Array(value, "windows")) return false;
  // The main window takes part in the count, so fixture->main_window must be filled in before this
  // runs.
  int active = fixture->main_window.active ? 1 : 0;
  for (size_t i = 0; i < value.size(); ++i) {
    std::string at = FixtureReader::Index("windows", i);
    SimWindowEntry desc;
    if (!ReadWindow(reader, value[i], at, WindowKind::kTopLevel, &desc) ||
        !ReadOwner(reader, value, i, &desc) || !CheckFocus(reader, at, desc)) {
      return false;
    }
    // Only windows present from the start compete. One that opens later may be marked active too,
    // and because of the short circuit it does not raise the count.
    if (desc.opens_at == 0 && desc.active.value_or(false) && ++active > 1) {
      return reader.Fail(FixtureReader::Join(at, "active"),
                         "only one window can be active at the start");
    }
    fixture->windows.push_back(std::move(desc));
  }
  return CheckOwnerCycles(reader, fixture->windows);
}

// Reads the list of programs. Only "name" is required; the other keys keep their defaults when
// absent.
bool ReadFixturePrograms(FixtureReader& reader, const FixtureJson& value,
                         SimFixture* fixture) {
  if (!reader.Array(value, "programs")) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    std::string at = FixtureReader::Index("programs", i);
    const FixtureJson& entry = value[i];
    SimProgramEntry program;
    if (!reader.Object(entry, at, {"name", "fails", "delay", "window"})) {
      return false;
    }
    const FixtureJson* name = FixtureMember(entry, "name");
    if (name == nullptr)
      return reader.Fail(FixtureReader::Join(at, "name"), "missing");
    if (!reader.String(*name, FixtureReader::Join(at, "name"), &program.name)) {
      return false;
    }
    // The string check accepts "", so a name without characters has to be refused separately.
    if (program.name.empty()) {
      return reader.Fail(FixtureReader::Join(at, "name"), "may not be empty");
    }
    const FixtureJson* fails = FixtureMember(entry, "fails");
    if (fails && !reader.Bool(*fails, FixtureReader::Join(at, "fails"),
                              &program.fails)) {
      return false;
    }
    const FixtureJson* delay = FixtureMember(entry, "delay");
    if (delay && !reader.Ticks(*delay, FixtureReader::Join(at, "delay"),
                               &program.delay)) {
      return false;
    }
    if (const FixtureJson* window = FixtureMember(entry, "window")) {
      std::string window_at = FixtureReader::Join(at, "window");
      // As with a menu command's "opens", the list holds no window or exactly one.
      program.window.emplace_back();
      // The window follows the rules for opened ones: no "opens_at" or "owner", and a closing time
      // counted from its opening. It is a tree of its own, so its focus is checked here.
      if (!ReadWindow(reader, *window, window_at, WindowKind::kOpened,
                      &program.window.back()) ||
          !CheckFocus(reader, window_at, program.window.back())) {
        return false;
      }
    }
    fixture->programs.push_back(std::move(program));
  }
  return true;
}

}  // namespace brisquel
