/*
 * Checks AccessibleDesktop, which wraps another desktop and adds the menus and controls that other
 * programs publish on an accessibility bus. The fixture stacks a scripted test desktop, a thin
 * wrapper, a fake bus and the desktop under test, and builds a Machine on top. Tests run commands
 * through that machine or call the desktop directly, then compare result codes, the bus's event
 * log, the error stream and the trace records. Its constructor fills the bus and drops earlier
 * records, so tests start with the editor active and its empty text field focused.
 */
#include "host/a11y/accessible_desktop.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/windows/menu_commands.h"
#include "host/posix/posix_program_loader.h"
#include "interp/expressions.h"
#include "interp/parser.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Num;
using testing::Str;

constexpr std::string_view kChooseMenu = "CHOOSEMENU";
constexpr std::string_view kFocusOn = "FOCUSON";
// desktop_ is told that this is its own process id, so a window mapped to it in pids_ must not
// cause a bus lookup.
constexpr long kOwnPid = 100;

// One accessible object of the fake bus.
struct FakeObject {
  // The fixture fills these fields by position, so their order matters: {"Name:", "label", true,
  // false} is a showing label that cannot take the focus itself.
  std::string text;
  std::string role = "push button";
  bool showing = true;
  bool focusable = true;
  AccessibleId labels = 0;  // what a label gives the focus to
};

// Programs on a pretend accessibility bus, by process id and window title.
class FakeAccessibility final : public Accessibility {
 public:
  std::map<AccessibleId, FakeObject> objects;
  // pid -> (title, window)
  std::map<long, std::pair<std::string, AccessibleId>> windows;
  // A window without an entry here makes MenuBar() fail, which is different from publishing an
  // empty menu bar.
  std::map<AccessibleId, std::vector<MenuItem>> menus;
  std::map<AccessibleId, std::vector<AccessibleId>> controls;
  AccessibleId focused = 0;
  // Counts failed lookups as well as successful ones, so a test can measure how long a program was
  // waited for.
  int lookups = 0;
  // The program of this pid joins the bus at the lookup with this number.
  long joining_pid = 0;
  // With 3 here, lookups 1 and 2 for joining_pid fail and the third goes on to the normal search
  // of windows.
  int joins_at_lookup = 0;
  std::vector<std::string> events;

  AccessibleId Add(FakeObject object) {
    // Ids count up from 1, because 0 stands for no object throughout the interface. The fixture's
    // seven objects get 1 to 7 in the order they are added.
    AccessibleId id = static_cast<AccessibleId>(objects.size() + 1);
    objects[id] = std::move(object);
    return id;
  }

  AccessibleId FindWindow(long pid, std::string_view title,
                          std::string* why) override {
    ++lookups;
    if (pid == joining_pid && lookups < joins_at_lookup) {
      *why = "the program is not on the accessibility bus";
      return 0;
    }
    auto found = windows.find(pid);
    // Both the pid and the exact title must match, so a window filed under the wrong title is as
    // absent as one never added.
    if (found == windows.end() || found->second.first != title) {
      *why = "the program is not on the accessibility bus";
      return 0;
    }
    return found->second.second;
  }
  bool MenuBar(AccessibleId window, std::vector<MenuItem>* menu) override {
    auto found = menus.find(window);
    if (found == menus.end()) return false;
    *menu = found->second;
    return true;
  }
  bool ChooseItem(AccessibleId item) override {
    events.push_back("choose " + std::to_string(item));
    return true;
  }
  std::vector<AccessibleId> Controls(AccessibleId window) override {
    return controls[window];
  }
  // The window argument is ignored: the fake has one focus for the whole bus.
  AccessibleId FocusedControl(AccessibleId) override { return focused; }
  std::string Text(AccessibleId control) override {
    return objects[control].text;
  }
  std::string Role(AccessibleId control) override {
    return objects[control].role;
  }
  bool Focus(AccessibleId control) override {
    FakeObject& object = objects[control];
    // An object that cannot take the focus hands it to the one it labels. With labels left at 0
    // there is no such object, and the call fails without logging an event.
    AccessibleId target = object.focusable ? control : object.labels;
    if (target == 0) return false;
    focused = target;
    events.push_back("focus " + std::to_string(target));
    return true;
  }
  bool IsShowing(AccessibleId object) override {
    // Uses find() rather than operator[], which would create an unknown id with showing set to
    // true and so report it as visible.
    auto found = objects.find(object);
    return found != objects.end() && found->second.showing;
  }
  bool Extents(AccessibleId, Rect* rect) override {
    *rect = Rect{10, 20, 59, 39};
    return true;
  }
  std::vector<std::pair<std::string, std::string>> ProgramEnvironment()
      override {
    return {};
  }
};

MenuItem Command(std::string text, int id) {
  return {std::move(text), id, false, {}};
}
MenuItem Separator() {
  return {"", 0, true, {}};
}
MenuItem Popup(std::string text, std::vector<MenuItem> items) {
  return {std::move(text), 0, false, std::move(items)};
}

// Other programs' windows, the editor active: an editor that publishes a
// menu bar and a form, a terminal that publishes nothing (it has a menu bar
// of its own) and a second one, one of our own windows, and two programs
// just started.
constexpr std::string_view kDesktop = R"({"windows": [
  {"title": "Editor - notes.txt", "active": true},
  {"title": "Terminal",
   "menu": [{"text": "X", "items": [{"text": "Y", "id": 7}]}]},
  {"title": "UserWindow"},
  {"title": "Terminal \"2\""},
  {"title": "Late"},
  {"title": "Never"}
]})";

// The built-in desktop, but with its desktop window at the top of the handle
// space, where the controls' handles begin.
class DesktopWindowAtTheTop final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  // Leaves 0xFFFE as the first free handle for a control, so a test can see that the desktop
  // window's own handle is skipped.
  WindowHandle DesktopWindow() override { return 0xFFFF; }
};

class AccessibleDesktopTest : public ::testing::Test {
 protected:
  AccessibleDesktopTest() {
    // The terminals get pids but no entry in bus_.windows, so looking them up fails as it does for
    // a program that publishes nothing.
    pids_ = {{editor_, 200}, {terminal_, 300}, {own_, kOwnPid},
             {second_, 301}, {late_, 400},     {never_, 500}};

    window_ = bus_.Add({"Editor - notes.txt", "frame"});
    bus_.windows[200] = {"Editor - notes.txt", window_};
    new_ = bus_.Add({"New", "menu item"});
    deep_ = bus_.Add({"Deep", "menu item"});
    // Positions in File count the separator: New is 0, the separator 1, Recent 2 and Empty 3. Each
    // command's id is its object's accessible id, which is what ChooseItem() logs.
    bus_.menus[window_] = {
        Popup("File",
              {Command("New", static_cast<int>(new_)), Separator(),
               Popup("Recent", {Command("Deep", static_cast<int>(deep_))}),
               Popup("Empty", {})}),
    };
    start_ = bus_.Add({"Start"});
    name_label_ = bus_.Add({"Name:", "label", true, false});
    name_ = bus_.Add({"", "text"});
    bus_.objects[name_label_].labels = name_;
    apply_ = bus_.Add({"Apply"});
    // The order matters: FOCUSON searches along it from the focused control, and the controls'
    // handles are given out in it.
    bus_.controls[window_] = {start_, name_label_, name_, apply_};
    bus_.focused = name_;
    base_.TakeRecords();
  }

  // Runs the command's handler directly on a hand-built statement. The result is kept in a
  // variable so the arguments can be released before returning.
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    Statement statement = MakeStatement(machine_, command, args);
    ResultCode code = machine_.commands.Command(statement.command)
                          .handler(machine_, statement);
    ReleaseArguments(machine_, statement);
    return code;
  }
  // What ACTIVECHILD gives.
  std::string ActiveChild() {
    std::string text;
    EvalString(machine_, "ACTIVECHILD", 0, &text);
    return text;
  }
  void Activate(WindowHandle window) {
    ASSERT_TRUE(base_.desktop.SetActiveWindow(window));
  }

  // Members are built in this order and destroyed in reverse. The window handles, inner_,
  // desktop_, host_ and machine_ each use members above them, so moving one up would use an object
  // not yet built.
  testing::TestMachine base_{kDesktop};
  const WindowHandle editor_ = base_.Window(0), terminal_ = base_.Window(1),
                     own_ = base_.Window(2), second_ = base_.Window(3),
                     late_ = base_.Window(4), never_ = base_.Window(5);
  DesktopWindowAtTheTop inner_{base_.desktop};
  FakeAccessibility bus_;
  std::map<WindowHandle, long> pids_;
  std::ostringstream err_;
  // The pid callback uses operator[], so a window missing from pids_ yields pid 0 instead of an
  // error.
  AccessibleDesktop desktop_{
      inner_,  bus_,  [this](WindowHandle w) { return pids_[w]; },
      kOwnPid, &err_, base_.trace};
  // Only the fourth argument is the desktop under test; the next two are the scripted desktop
  // itself.
  Host host_{base_.dialogs,   base_.break_key, base_.clock,    desktop_,
             base_.desktop,   base_.desktop,   base_.profiles, base_.system,
             base_.files,     base_.keyboard,  base_.trace,    base_.programs,
             base_.clipboard, base_.mouse,     base_.sound,    base_.channel,
             base_.network};
  MemoryScriptSource script_;
  Machine machine_{host_, script_, Commands()};
  AccessibleId window_ = 0, new_ = 0, deep_ = 0;
  AccessibleId start_ = 0, name_label_ = 0, name_ = 0, apply_ = 0;
};

TEST_F(AccessibleDesktopTest, ChooseMenuWalksThePublishedMenuBar) {
  struct Case {
    std::vector<Arg> path;
    ResultCode code;
    std::vector<std::string> chosen;
  };
  const std::vector<Case> cases = {
      {{Num(0), Num(0)}, kSuccess, {"choose " + std::to_string(new_)}},
      {{Num(0), Num(2), Num(0)}, kSuccess, {"choose " + std::to_string(deep_)}},
      {{Num(0), Num(1)}, kNoSuchMenu, {}},          // the separator
      {{Num(0), Num(4)}, kNoSuchMenu, {}},          // past the end
      {{Num(0), Num(2)}, kNoSuchMenu, {}},          // a pop-up, not a command
      {{Num(0), Num(3), Num(0)}, kNoSuchMenu, {}},  // into an empty pop-up
      {{Num(1), Num(0)}, kNoSuchMenu, {}},          // no second pop-up
  };
  for (const Case& c : cases) {
    // The log builds up across commands, so without this a failing path would still show the
    // choice of an earlier case.
    bus_.events.clear();
    EXPECT_EQ(Run(kChooseMenu, c.path), c.code);
    EXPECT_EQ(bus_.events, c.chosen);
  }
  EXPECT_EQ(err_.str(), "");  // the program publishes its menus
}

TEST_F(AccessibleDesktopTest,
       AProgramThatPublishesNothingIsExplainedOncePerWindow) {
  Activate(terminal_);
  base_.TakeRecords();

  // Listing its children says nothing: the MDI commands ask for them.
  EXPECT_TRUE(desktop_.ChildWindows(terminal_).empty());
  EXPECT_EQ(err_.str(), "");
  // The wrapped desktop still answers: its own menus are used.
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kSuccess);
  // A second failed lookup for the same window must not add another message; the error text below
  // holds one line for each terminal.
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(1)}), kNoSuchMenu);
  Activate(second_);
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu);
  EXPECT_EQ(err_.str(),
            "brisquel: window \"Terminal\": the program exposes no accessible "
            "menus (the program is not on the accessibility bus)\n"
            "brisquel: window \"Terminal \"2\"\": the program exposes no "
            "accessible menus (the program is not on the accessibility bus)\n");
  // One menu command reached the terminal; a record stays one record
  // whatever the title holds.
  const std::string terminal = std::to_string(terminal_);
  const std::string second = std::to_string(second_);
  // The explanation comes before the menu record because the bus is tried before the wrapped
  // desktop. The trace escapes the quotes in the title, while the error stream prints them as they
  // are.
  EXPECT_EQ(
      base_.TakeRecords(),
      (std::vector<std::string>{
          "accessibility window " + terminal +
              " \"Terminal\": the program exposes no accessible menus (the "
              "program is not on the accessibility bus)",
          "window menu " + terminal + " id=7",
          "window activate " + second + " \"Terminal \\\"2\\\"\"",
          "accessibility window " + second +
              " \"Terminal \\\"2\\\"\": the program exposes no accessible "
              "menus (the program is not on the accessibility bus)",
      }));
  EXPECT_TRUE(bus_.events.empty());
}

TEST_F(AccessibleDesktopTest, FocusOnSearchesFromTheFocusedControlOn) {
  EXPECT_EQ(ActiveChild(), "");  // the empty text field has the focus
  // Before the focused control: not searched.
  EXPECT_EQ(Run(kFocusOn, {Str("Start")}), kNoWindowWithTitle);
  EXPECT_EQ(Run(kFocusOn, {Str("apply")}), kNoWindowWithTitle);  // case
  EXPECT_EQ(Run(kFocusOn, {Str("App")}), kNoWindowWithTitle);    // beginning
  // The field at index 2 has the focus, so the search covers only the field and Apply, and finds
  // Apply.
  EXPECT_EQ(Run(kFocusOn, {Str("Apply")}), kSuccess);
  EXPECT_EQ(bus_.focused, apply_);
  EXPECT_EQ(ActiveChild(), "Apply");

  // A label passes the focus on to the field it labels.
  bus_.focused = start_;
  EXPECT_EQ(Run(kFocusOn, {Str("Name:")}), kSuccess);
  EXPECT_EQ(bus_.focused, name_);
  // Changing the text after the focus has moved shows that ACTIVECHILD reads the control's current
  // text.
  bus_.objects[name_].text = "typed";
  EXPECT_EQ(ActiveChild(), "typed");
}

TEST_F(AccessibleDesktopTest, FocusOnActivatesTheControlsWindowFirst) {
  bus_.focused = start_;
  // The handle is taken while the editor is active, since FocusWindow() answers for the active
  // window. It must still lead back to the editor once the terminal is active.
  WindowHandle start = desktop_.FocusWindow();
  Activate(terminal_);
  base_.TakeRecords();
  EXPECT_TRUE(desktop_.SetFocus(start));
  EXPECT_EQ(
      base_.TakeRecords("window"),
      std::vector<std::string>{"window activate " + std::to_string(editor_) +
                               " \"Editor - notes.txt\""});
  EXPECT_EQ(bus_.events.back(), "focus " + std::to_string(start_));
}

TEST_F(AccessibleDesktopTest, ControlsHaveHandlesOfTheirOwn) {
  std::vector<WindowHandle> children = desktop_.ChildWindows(editor_);
  ASSERT_EQ(children.size(), 4u);
  // From the top down, stable, and never one the wrapped desktop uses (its
  // desktop window is 0xFFFF here).
  EXPECT_EQ(children[0], 0xFFFE);
  // Four controls count down from 0xFFFE: 0xFFFE, 0xFFFD, 0xFFFC and 0xFFFB.
  EXPECT_EQ(children[3], 0xFFFB);
  EXPECT_EQ(desktop_.ChildWindows(editor_), children);
  // Index 2 is the text field, which the fixture gave the focus.
  EXPECT_EQ(desktop_.FocusWindow(), children[2]);

  WindowHandle apply = children[3];
  EXPECT_EQ(desktop_.Parent(apply), editor_);
  EXPECT_EQ(desktop_.WindowText(apply), "Apply");
  EXPECT_EQ(desktop_.ClassName(apply), "push button");
  EXPECT_TRUE(desktop_.ChildWindows(apply).empty());
  Rect rect;
  ASSERT_TRUE(desktop_.GetWindowRect(apply, &rect));
  // Both edges belong to the rectangle, so the fake's 10 to 59 is 59 - 10 + 1 = 50 wide.
  EXPECT_EQ(rect.Width(), 50);
  // A control is its program's to place, show and close.
  EXPECT_FALSE(desktop_.MoveWindow(apply, Rect{0, 0, 9, 9}));
  EXPECT_FALSE(desktop_.ShowWindow(apply, ShowCommand::kHide));
  EXPECT_FALSE(desktop_.PostClose(apply));
  // Polling first gives a request that was wrongly passed on the chance to leave a record.
  base_.desktop.Poll();
  EXPECT_EQ(base_.TakeRecords("window"), std::vector<std::string>{});

  EXPECT_TRUE(desktop_.IsWindow(apply));
  // A control's handle is valid only while its object is showing, even though the handle was given
  // out earlier.
  bus_.objects[apply_].showing = false;
  EXPECT_FALSE(desktop_.IsWindow(apply));
  // Top-level windows stay the wrapped desktop's.
  EXPECT_EQ(desktop_.WindowText(editor_), "Editor - notes.txt");
}

TEST_F(AccessibleDesktopTest, OurOwnWindowsAreNeverLookedUp) {
  Activate(own_);
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu);
  EXPECT_EQ(desktop_.FocusWindow(), own_);
  desktop_.ChildWindows(desktop_.MainWindow());
  EXPECT_EQ(bus_.lookups, 0);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(AccessibleDesktopTest, AProgramJustStartedIsWaitedForOnce) {
  // Late shares the editor's accessible window and so its menu. The scripted desktop gives Late no
  // menu, so success can only come through the bus.
  bus_.windows[400] = {"Late", window_};
  bus_.joining_pid = 400;
  bus_.joins_at_lookup = 3;
  desktop_.ExpectProgramWindow(400, ShowCommand::kShowNormal);
  Activate(late_);
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kSuccess);
  // Two failed lookups and the one that succeeds; finding the window ends the wait.
  EXPECT_EQ(bus_.lookups, 3);

  // A program that never joins costs one wait, not one per command.
  desktop_.ExpectProgramWindow(500, ShowCommand::kShowNormal);
  Activate(never_);
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu);
  int after_wait = bus_.lookups;
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu);
  // The second command still looks once, so a program that joins later can be found, but it does
  // not wait again.
  EXPECT_EQ(bus_.lookups, after_wait + 1);
}

// A variable the user already set keeps its value, here 0 rather than the offered 1. Existing
// entries keep their order and new ones follow them.
TEST(EnvironmentWithTest, AddsWhatIsMissingAndKeepsTheUsersValues) {
  char user_value[] = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0";
  char path[] = "PATH=/bin";
  // The list ends with a null pointer, as environ does, because no length is passed.
  char* base[] = {path, user_value, nullptr};
  EXPECT_EQ(EnvironmentWith(base, {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                   {"AT_SPI_BUS_ADDRESS", "unix:path=/x"}}),
            (std::vector<std::string>{"PATH=/bin",
                                      "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0",
                                      "AT_SPI_BUS_ADDRESS=unix:path=/x"}));
}

}  // namespace
}  // namespace brisquel
