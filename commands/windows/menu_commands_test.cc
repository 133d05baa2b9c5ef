#include "commands/windows/menu_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Handle;
using testing::Num;
using testing::Str;
using testing::Word;
using Records = std::vector<std::string>;

constexpr std::string_view kChooseMenu = "CHOOSEMENU";
constexpr std::string_view kFocusOn = "FOCUSON";

// The editor, active, over the main window. Its File menu ends in an item
// without an id (an empty pop-up reads as one); Edit holds a pop-up.
constexpr std::string_view kEditorDesktop = R"json({"windows": [
  {"title": "Editor", "active": true, "menu": [
    {"text": "&File", "items": [{"text": "&Open", "id": 101},
                                {"separator": true},
                                {"text": "E&xit", "id": 102},
                                {"text": "(disabled)", "items": []}]},
    {"text": "&Edit", "items": [
      {"text": "&Copy", "id": 201},
      {"text": "&More", "items": [{"text": "&Deep", "id": 301}]}]}]}
]})json";

class MenuCommandsTest : public ::testing::Test {
 protected:
  MenuCommandsTest() { host_.TakeRecords(); }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  std::string Sent(int id) {
    return "window menu " + std::to_string(editor_) +
           " id=" + std::to_string(id);
  }

  testing::TestMachine host_{kEditorDesktop};
  const WindowHandle editor_ = host_.Window(0);
};

TEST_F(MenuCommandsTest, ChooseMenuFollowsThePathToACommandItem) {
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kSuccess);
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(2)}), kSuccess);
  EXPECT_EQ(Run(kChooseMenu, {Num(1), Num(1), Num(0)}), kSuccess);
  EXPECT_EQ(host_.TakeRecords(), (Records{Sent(101), Sent(102), Sent(301)}));
}

TEST_F(MenuCommandsTest, ChooseMenuRefusesPathsThatNameNoCommand) {
  const std::vector<std::pair<std::vector<Arg>, ResultCode>> cases = {
      {{}, kMissingParameter},
      {{Num(0)}, kMissingParameter},
      {{Num(0), Word("Open")}, kInvalidParameter},
      {{Num(0), Num(100000)}, kInvalidParameter},
      {{Str("File"), Num(0)}, kInvalidParameter},
      {{Num(0), Num(1)}, kNoSuchMenu},  // a separator
      {{Num(0), Num(3)}, kNoSuchMenu},  // an item without an id
      {{Num(0), Num(4)}, kNoSuchMenu},  // past the end
      {{Num(1), Num(1)}, kNoSuchMenu},  // a pop-up, not a command
      {{Num(2), Num(0)}, kNoSuchMenu},  // past the last pop-up
      {{Num(-1), Num(0)}, kNoSuchMenu},
      {{Num(0), Num(0), Num(0)}, kNoSuchMenu},  // Open is no pop-up
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(Run(kChooseMenu, args), code) << ::testing::PrintToString(code);
  }
  EXPECT_EQ(host_.TakeRecords(), Records{});
}

TEST_F(MenuCommandsTest, ChooseMenuOnAWindowWithoutMenuGives102) {
  // The editor's menu is on top, but the menu of the active window counts.
  const std::vector<std::string_view> fixtures = {
      // The main window, without a menu, is active.
      R"({"main_window": {"active": true}, "windows": [
           {"title": "Editor", "menu": [
             {"text": "&File", "items": [{"text": "&Open", "id": 101}]}]}]})",
      // No window is active: both are icons.
      R"({"main_window": {"state": "minimized"}, "windows": [
           {"title": "Editor", "state": "minimized", "menu": [
             {"text": "&File", "items": [{"text": "&Open", "id": 101}]}]}]})",
  };
  for (std::string_view fixture : fixtures) {
    testing::TestMachine host(fixture);
    ASSERT_EQ(host.desktop.TopLevelWindows().front(), host.Window(0));
    ASSERT_NE(host.desktop.ActiveWindow(), host.Window(0));
    host.TakeRecords();
    EXPECT_EQ(host.RunCommand(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu)
        << fixture;
    EXPECT_EQ(host.TakeRecords(), Records{}) << fixture;
  }
}

// The "Save As" dialog, active, over the editor; the focus is on its Cancel
// button, between OK and Help.
constexpr std::string_view kDialogDesktop = R"({"windows": [
  {"title": "Save As", "active": true, "children": [
    {"class": "Button", "text": "OK"},
    {"class": "Button", "text": "Cancel", "focus": true},
    {"class": "Button", "text": "Help"}]},
  {"title": "Editor"}
]})";

class FocusOnTest : public ::testing::Test {
 protected:
  FocusOnTest() { host_.TakeRecords(); }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  Desktop& desktop() { return host_.desktop; }

  testing::TestMachine host_{kDialogDesktop};
  // Handles in fixture order: the dialog, OK, Cancel, Help, the editor.
  const WindowHandle dialog_ = host_.Window(0);
  const WindowHandle cancel_ = dialog_ + 2;
  const WindowHandle help_ = dialog_ + 3;
  const WindowHandle editor_ = host_.Window(1);
};

TEST_F(FocusOnTest, FindsTheExactTextFromTheFocusOn) {
  EXPECT_EQ(FindControlByText(desktop(), "Cancel"), cancel_);
  EXPECT_EQ(FindControlByText(desktop(), "Help"), help_);
  EXPECT_EQ(Run(kFocusOn, {Str("Help")}), kSuccess);
  EXPECT_EQ(desktop().FocusWindow(), help_);
  EXPECT_EQ(host_.TakeRecords(),
            Records{"window focus " + std::to_string(help_)});
}

TEST_F(FocusOnTest, MissesOtherCaseBeginningsAndEarlierSiblings) {
  for (const char* text : {"help", "Hel", "Help ", "OK", "Save As"}) {
    EXPECT_EQ(Run(kFocusOn, {Str(text)}), kNoWindowWithTitle) << text;
  }
  EXPECT_EQ(desktop().FocusWindow(), cancel_);
  EXPECT_EQ(host_.TakeRecords(), Records{});
  desktop().SetFocus(0);
  host_.TakeRecords();
  EXPECT_EQ(Run(kFocusOn, {Str("Cancel")}), kNoWindowWithTitle);
  EXPECT_EQ(host_.TakeRecords(), Records{});
}

TEST_F(FocusOnTest, AFocusedTopLevelWindowSearchesTheWindowsBelowIt) {
  desktop().SetFocus(dialog_);  // above the editor in Z order
  EXPECT_EQ(FindControlByText(desktop(), "Editor"), editor_);
  EXPECT_EQ(FindControlByText(desktop(), "OK"), 0);  // a child, not a sibling
}

TEST_F(FocusOnTest, RefusesBadArguments) {
  EXPECT_EQ(Run(kFocusOn, {}), kMissingParameter);
  EXPECT_EQ(Run(kFocusOn, {Word("Help")}), kInvalidParameter);
  EXPECT_EQ(Run(kFocusOn, {Handle(help_)}), kInvalidParameter);
  EXPECT_EQ(Run(kFocusOn, {Str("")}), kEmptyString);
}

}  // namespace
}  // namespace brisquel
