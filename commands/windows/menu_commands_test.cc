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

constexpr std::string_view kChooseMenu = "CHOOSEMENU";
constexpr std::string_view kFocusOn = "FOCUSON";

MenuItem Command(std::string text, int id) {
  return {std::move(text), id, false, {}};
}
MenuItem Separator() {
  return {"", 0, true, {}};
}
MenuItem Popup(std::string text, std::vector<MenuItem> items) {
  return {std::move(text), 0, false, std::move(items)};
}

class MenuCommandsTest : public ::testing::Test {
 protected:
  MenuCommandsTest() {
    editor_ = desktop().AddWindow("Editor");
    desktop().active = editor_;
    desktop().Find(editor_)->menu = {
        Popup("&File", {Command("&Open", 101), Separator(),
                        Command("E&xit", 102), Command("(disabled)", 0)}),
        Popup("&Edit",
              {Command("&Copy", 201), Popup("&More", {Command("&Deep", 301)})}),
    };
  }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  testing::FakeDesktop& desktop() { return host_.desktop; }
  std::string Sent(int id) {
    return "menu " + std::to_string(editor_) + " " + std::to_string(id);
  }

  testing::TestMachine host_;
  WindowHandle editor_ = 0;
};

TEST_F(MenuCommandsTest, ChooseMenuFollowsThePathToACommandItem) {
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kSuccess);
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(2)}), kSuccess);
  EXPECT_EQ(Run(kChooseMenu, {Num(1), Num(1), Num(0)}), kSuccess);
  EXPECT_EQ(desktop().events,
            (std::vector<std::string>{Sent(101), Sent(102), Sent(301)}));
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
  EXPECT_TRUE(desktop().events.empty());
}

TEST_F(MenuCommandsTest, ChooseMenuOnAWindowWithoutMenuGives102) {
  desktop().active = 1;
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu);
  desktop().active = 0;
  EXPECT_EQ(Run(kChooseMenu, {Num(0), Num(0)}), kNoSuchMenu);
}

class FocusOnTest : public MenuCommandsTest {
 protected:
  FocusOnTest() {
    dialog_ = desktop().AddWindow("Save As");
    ok_ = desktop().AddChild(dialog_, "OK");
    cancel_ = desktop().AddChild(dialog_, "Cancel");
    help_ = desktop().AddChild(dialog_, "Help");
    desktop().focus = cancel_;
  }
  WindowHandle dialog_ = 0, ok_ = 0, cancel_ = 0, help_ = 0;
};

TEST_F(FocusOnTest, FindsTheExactTextFromTheFocusOn) {
  EXPECT_EQ(FindControlByText(desktop(), "Cancel"), cancel_);
  EXPECT_EQ(FindControlByText(desktop(), "Help"), help_);
  EXPECT_EQ(Run(kFocusOn, {Str("Help")}), kSuccess);
  EXPECT_EQ(desktop().focus, help_);
  EXPECT_EQ(desktop().events,
            std::vector<std::string>{"focus " + std::to_string(help_)});
}

TEST_F(FocusOnTest, MissesOtherCaseBeginningsAndEarlierSiblings) {
  for (const char* text : {"help", "Hel", "Help ", "OK", "Save As"}) {
    EXPECT_EQ(Run(kFocusOn, {Str(text)}), kNoWindowWithTitle) << text;
  }
  EXPECT_EQ(desktop().focus, cancel_);
  desktop().focus = 0;
  EXPECT_EQ(Run(kFocusOn, {Str("Cancel")}), kNoWindowWithTitle);
  EXPECT_TRUE(desktop().events.empty());
}

TEST_F(FocusOnTest, AFocusedTopLevelWindowSearchesTheWindowsBelowIt) {
  desktop().focus = dialog_;  // above the editor in Z order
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
