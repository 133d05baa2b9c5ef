#include "commands/windows/window_commands.h"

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

constexpr std::string_view kSize = "SIZE";
constexpr std::string_view kMove = "MOVE";
constexpr std::string_view kMaximize = "MAXIMIZE";
constexpr std::string_view kWindow = "WINDOW";
constexpr std::string_view kMinimize = "MINIMIZE";
constexpr std::string_view kClose = "CLOSE";
constexpr std::string_view kActivate = "ACTIVATE";
constexpr std::string_view kHide = "HIDE";
constexpr std::string_view kUnhide = "UNHIDE";
constexpr std::string_view kRestore = "RESTORE";
constexpr std::string_view kCenter = "CENTER";
constexpr std::string_view kLeft = "LEFT";
constexpr std::string_view kRight = "RIGHT";
constexpr std::string_view kTop = "TOP";
constexpr std::string_view kBottom = "BOTTOM";

class WindowCommandsTest : public ::testing::Test {
 protected:
  WindowCommandsTest() {
    // Z order, topmost first: editor, "Notepad - b.txt", "Notepad - a.txt",
    // the main window.
    lower_ = desktop().AddWindow("Notepad - a.txt");
    upper_ = desktop().AddWindow("Notepad - b.txt");
    editor_ = desktop().AddWindow("Editor");
    desktop().active = editor_;
    desktop().Find(upper_)->rect = Rect{10, 20, 209, 119};  // 200 x 100
    desktop().Find(editor_)->rect = Rect{100, 50, 299, 149};
  }

  ResultCode Show(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  ResultCode MoveSize(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  ResultCode Place(std::string_view command) {
    return host_.RunCommand(command, {});
  }
  testing::FakeDesktop& desktop() { return host_.desktop; }
  Rect RectOf(WindowHandle window) { return desktop().Find(window)->rect; }
  std::string Id(WindowHandle window) { return std::to_string(window); }

  testing::TestMachine host_;
  WindowHandle lower_ = 0;
  WindowHandle upper_ = 0;
  WindowHandle editor_ = 0;
};

TEST_F(WindowCommandsTest, EachShowCommandActsOnTheWindowItsTitleFinds) {
  struct Case {
    std::string_view command;
    std::string event;  // with the window's handle in place of *
  };
  const std::vector<Case> cases = {
      {kActivate, "activate *"}, {kMaximize, "show * 3"},
      {kMinimize, "show * 2"},   {kRestore, "show * 9"},
      {kWindow, "show * 1"},     {kHide, "show * 0"},
      {kUnhide, "show * 5"},     {kClose, "close *"},
  };
  for (const Case& c : cases) {
    desktop().events.clear();
    // A beginning of the title in another case finds the upper of the two
    // Notepad windows.
    EXPECT_EQ(Show(c.command, {Str("NOTEPAD")}), kSuccess) << c.event;
    std::string expected = c.event;
    expected.replace(expected.find('*'), 1, Id(upper_));
    EXPECT_EQ(desktop().events, std::vector<std::string>{expected});
  }
}

TEST_F(WindowCommandsTest, ShowTargetsTheActiveWindowOrAHandle) {
  EXPECT_EQ(Show(kMaximize, {}), kSuccess);
  EXPECT_EQ(Show(kHide, {Handle(lower_), Str("ignored"), Num(1)}), kSuccess);
  EXPECT_EQ(desktop().events,
            (std::vector<std::string>{"show " + Id(editor_) + " 3",
                                      "show " + Id(lower_) + " 0"}));
  // A handle is not checked: one that names no window does nothing.
  EXPECT_EQ(Show(kClose, {Handle(0x7777)}), kSuccess);
  EXPECT_EQ(desktop().events.size(), 2u);
}

TEST_F(WindowCommandsTest, ShowRefusesBadTargets) {
  const std::vector<std::pair<std::vector<Arg>, ResultCode>> cases = {
      {{Num(3)}, kInvalidParameter},
      {{Num(100000)}, kInvalidParameter},
      {{Word("Notepad")}, kInvalidParameter},
      {{Str("")}, kEmptyString},
      {{Str("Notepad - c")}, kNoWindowWithTitle},
      {{Str("pad")}, kNoWindowWithTitle},  // the beginning, not a part
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(Show(kClose, args), code);
  }
  EXPECT_TRUE(desktop().events.empty());
}

TEST_F(WindowCommandsTest, MoveKeepsTheSizeAndSizeKeepsTheCorner) {
  EXPECT_EQ(MoveSize(kMove, {Str("notepad"), Word("TO"), Num(5), Num(-7)}),
            kSuccess);
  EXPECT_EQ(RectOf(upper_), (Rect{5, -7, 204, 92}));
  EXPECT_EQ(MoveSize(kSize, {Handle(upper_), Num(300), Num(1)}), kSuccess);
  EXPECT_EQ(RectOf(upper_), (Rect{5, -7, 304, -7}));
  EXPECT_EQ(RectOf(upper_).Width(), 300);
  EXPECT_EQ(RectOf(upper_).Height(), 1);
}

TEST_F(WindowCommandsTest, MoveAndSizeWithoutATitleActOnTheActiveWindow) {
  EXPECT_EQ(MoveSize(kMove, {Num(0), Num(0)}), kSuccess);
  EXPECT_EQ(RectOf(editor_), (Rect{0, 0, 199, 99}));
  EXPECT_EQ(MoveSize(kSize, {Word("TO"), Num(640), Num(480)}), kSuccess);
  EXPECT_EQ(RectOf(editor_), (Rect{0, 0, 639, 479}));
}

TEST_F(WindowCommandsTest, MoveAndSizeRefuseBadArguments) {
  const std::vector<std::pair<std::vector<Arg>, ResultCode>> cases = {
      {{}, kMissingParameter},
      {{Num(5)}, kMissingParameter},
      {{Str("Notepad"), Num(5)}, kInvalidParameter},
      {{Str("Notepad"), Word("TO"), Num(5)}, kInvalidParameter},
      {{Str("Notepad"), Word("TO"), Word("TO"), Num(1), Num(2)},
       kInvalidParameter},
      {{Num(1), Num(100000)}, kInvalidParameter},
      {{Num(1), Str("2")}, kInvalidParameter},
      {{Str(""), Num(1), Num(2)}, kEmptyString},
      {{Str("Calculator"), Num(1), Num(2)}, kNoWindowWithTitle},
  };
  for (std::string_view command : {kMove, kSize}) {
    for (const auto& [args, code] : cases) {
      EXPECT_EQ(MoveSize(command, args), code) << command;
    }
  }
  EXPECT_EQ(RectOf(upper_), (Rect{10, 20, 209, 119}));
  EXPECT_EQ(RectOf(editor_), (Rect{100, 50, 299, 149}));
}

TEST_F(WindowCommandsTest, PlacementMovesTheActiveWindowOnTheScreen) {
  // The screen is 640 x 480; the editor is 200 x 100 at (100, 50).
  const std::vector<std::pair<std::string_view, Rect>> cases = {
      {kCenter, {220, 190, 419, 289}}, {kLeft, {0, 50, 199, 149}},
      {kRight, {440, 50, 639, 149}},   {kTop, {100, 0, 299, 99}},
      {kBottom, {100, 380, 299, 479}},
  };
  for (const auto& [command, expected] : cases) {
    desktop().Find(editor_)->rect = Rect{100, 50, 299, 149};
    EXPECT_EQ(Place(command), kSuccess) << command;
    EXPECT_EQ(RectOf(editor_), expected) << command;
  }
}

TEST_F(WindowCommandsTest, CenterTruncatesTowardsZeroForAWindowTooLarge) {
  desktop().Find(editor_)->rect = Rect{0, 0, 800, 600};  // 801 x 601
  EXPECT_EQ(Place(kCenter), kSuccess);
  // (640 - 801) / 2 = -80 and (480 - 601) / 2 = -60, not -81 and -61.
  EXPECT_EQ(RectOf(editor_), (Rect{-80, -60, 720, 540}));
}

TEST_F(WindowCommandsTest, CenterDropsTheHalfPixelOfAnOddDifference) {
  desktop().Find(editor_)->rect = Rect{100, 50, 300, 150};  // 201 x 101
  EXPECT_EQ(Place(kCenter), kSuccess);
  // (640 - 201) / 2 = 219 and (480 - 101) / 2 = 189, not 220 and 190.
  EXPECT_EQ(RectOf(editor_), (Rect{219, 189, 419, 289}));
}

TEST_F(WindowCommandsTest, WithoutAnActiveWindowNothingMoves) {
  desktop().active = 0;
  EXPECT_EQ(Place(kCenter), kSuccess);
  EXPECT_EQ(MoveSize(kMove, {Num(1), Num(2)}), kSuccess);
  EXPECT_EQ(RectOf(editor_), (Rect{100, 50, 299, 149}));
}

}  // namespace
}  // namespace brisquel
