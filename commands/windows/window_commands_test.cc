/*
 * Runs the window commands by name on a desktop built from a JSON description, then checks the
 * result codes, the window rectangles and the records the desktop kept. The fixture gives each
 * test a host with three titled windows and their handles; tests that need another starting state
 * build a host of their own. Taking the records also clears them, so a check sees only what
 * happened since the last one. CLOSE only posts its request, so the desktop must be polled before
 * a close can show in the records.
 */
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
using Records = std::vector<std::string>;

// Commands are run by these names, so the tests also cover the pairing of a name with its handler
// and variant.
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

// Z order, topmost first: the editor (active, 200 x 100 at (100, 50)),
// "Notepad - b.txt" (200 x 100 at (10, 20)), "Notepad - a.txt", the main
// window. The screen is 640 x 480.
constexpr std::string_view kDesktop = R"({"windows": [
  {"title": "Editor", "rect": [100, 50, 299, 149], "active": true},
  {"title": "Notepad - b.txt", "rect": [10, 20, 209, 119]},
  {"title": "Notepad - a.txt"}
]})";

// The same, with "Notepad - b.txt" maximised.
constexpr std::string_view kMaximizedNotepad = R"({"windows": [
  {"title": "Editor", "rect": [100, 50, 299, 149], "active": true},
  {"title": "Notepad - b.txt", "state": "maximized"},
  {"title": "Notepad - a.txt"}
]})";

// `records` with the handle of `window` in place of each "*".
Records WithHandle(Records records, WindowHandle window) {
  // Each record must hold a "*": without one find() gives npos and replace() throws. Only the
  // first is replaced.
  for (std::string& record : records) {
    record.replace(record.find('*'), 1, std::to_string(window));
  }
  return records;
}

class WindowCommandsTest : public ::testing::Test {
 protected:
  // Runs after the members are set up and drops what that recorded, so a test sees only its own
  // records.
  WindowCommandsTest() { host_.TakeRecords(); }

  ResultCode Show(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  ResultCode MoveSize(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  ResultCode Place(std::string_view command) {
    return host_.RunCommand(command, {});
  }
  // EXPECT_TRUE rather than ASSERT_TRUE, which can only be used in a function that returns void.
  Rect RectOf(WindowHandle window) {
    Rect rect;
    EXPECT_TRUE(host_.desktop.GetWindowRect(window, &rect)) << window;
    return rect;
  }
  // What the desktop recorded, once it has read what was posted to it.
  Records RecordsAfterPoll() {
    host_.desktop.Poll();
    return host_.TakeRecords();
  }

  // Must stay ahead of the handles: members are initialised in the order of declaration, and the
  // handles are read from the host.
  testing::TestMachine host_{kDesktop};
  const WindowHandle editor_ = host_.Window(0);
  const WindowHandle upper_ = host_.Window(1);
  const WindowHandle lower_ = host_.Window(2);
};

TEST_F(WindowCommandsTest, EachShowCommandActsOnTheWindowItsTitleFinds) {
  // The upper Notepad window, inactive, starts maximised or as the icon of a
  // maximised window: from the two, each command's states tell it apart.
  const std::string activated = "window activate * \"Notepad - b.txt\"";
  struct Case {
    std::string_view command;
    Records from_maximized;  // with the window's handle in place of *
    Records from_icon;
  };
  // One starting state would not be enough. From maximised, MAXIMIZE and UNHIDE record the same,
  // as do WINDOW and RESTORE; from the icon, MAXIMIZE matches RESTORE and MINIMIZE matches UNHIDE.
  // No two commands agree in both columns. HIDE and CLOSE expect no activation.
  const std::vector<Case> cases = {
      {kActivate, {activated}, {activated}},
      {kMaximize,
       {"window show * maximized", activated},
       {"window show * maximized", activated}},
      {kMinimize,
       {"window show * minimized", activated},
       {"window show * minimized", activated}},
      {kRestore,
       {"window show * normal", activated},
       {"window show * maximized", activated}},
      {kWindow,
       {"window show * normal", activated},
       {"window show * normal", activated}},
      {kHide, {"window show * hidden"}, {"window show * hidden"}},
      {kUnhide,
       {"window show * maximized", activated},
       {"window show * minimized", activated}},
      {kClose, {"window close *"}, {"window close *"}},
  };
  for (const Case& c : cases) {
    for (bool icon : {false, true}) {
      // A new host for each run, so no command starts from the state another one left.
      testing::TestMachine host(kMaximizedNotepad);
      const WindowHandle upper = host.Window(1);
      // Minimises without activating, so the window is still inactive and the command's own
      // activation gets recorded.
      if (icon) host.desktop.ShowWindow(upper, ShowCommand::kShowMinNoActive);
      host.TakeRecords();
      // A beginning of the title in another case finds the upper of the two
      // Notepad windows.
      EXPECT_EQ(host.RunCommand(c.command, {Str("NOTEPAD")}), kSuccess)
          << c.command;
      host.desktop.Poll();  // reads a posted close
      EXPECT_EQ(host.TakeRecords(),
                WithHandle(icon ? c.from_icon : c.from_maximized, upper))
          << c.command << (icon ? " from the icon" : " from maximised");
    }
  }
}

TEST_F(WindowCommandsTest, ShowTargetsTheActiveWindowOrAHandle) {
  EXPECT_EQ(Show(kMaximize, {}), kSuccess);
  EXPECT_EQ(Show(kHide, {Handle(lower_), Str("ignored"), Num(1)}), kSuccess);
  // No activation is expected: the editor is active already, and hiding does not activate.
  EXPECT_EQ(RecordsAfterPoll(),
            (Records{"window show " + std::to_string(editor_) + " maximized",
                     "window show " + std::to_string(lower_) + " hidden"}));
  // A handle is not checked: one that names no window does nothing.
  EXPECT_EQ(Show(kClose, {Handle(0x7777)}), kSuccess);
  EXPECT_EQ(RecordsAfterPoll(), Records{});
}

TEST_F(WindowCommandsTest, ShowRefusesBadTargets) {
  // The first three are neither string nor handle. "pad" occurs in "Notepad" but does not begin
  // it.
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
  // The poll inside matters: a close posted by mistake would show up only after it.
  EXPECT_EQ(RecordsAfterPoll(), Records{});
}

TEST_F(WindowCommandsTest, MoveKeepsTheSizeAndSizeKeepsTheCorner) {
  EXPECT_EQ(MoveSize(kMove, {Str("notepad"), Word("TO"), Num(5), Num(-7)}),
            kSuccess);
  // The size stays 200 x 100, so right is 5 + 200 - 1 = 204 and bottom is -7 + 100 - 1 = 92.
  EXPECT_EQ(RectOf(upper_), (Rect{5, -7, 204, 92}));
  EXPECT_EQ(MoveSize(kSize, {Handle(upper_), Num(300), Num(1)}), kSuccess);
  // Right is 5 + 300 - 1 = 304; with a height of 1, top and bottom are the same row.
  EXPECT_EQ(RectOf(upper_), (Rect{5, -7, 304, -7}));
  EXPECT_EQ(RectOf(upper_).Width(), 300);
  EXPECT_EQ(RectOf(upper_).Height(), 1);
}

TEST_F(WindowCommandsTest, MoveAndSizeWithoutATitleActOnTheActiveWindow) {
  EXPECT_EQ(MoveSize(kMove, {Num(0), Num(0)}), kSuccess);
  EXPECT_EQ(RectOf(editor_), (Rect{0, 0, 199, 99}));
  // A bare word in first place is no title, so the target stays the active window and the word is
  // skipped.
  EXPECT_EQ(MoveSize(kSize, {Word("TO"), Num(640), Num(480)}), kSuccess);
  EXPECT_EQ(RectOf(editor_), (Rect{0, 0, 639, 479}));
}

TEST_F(WindowCommandsTest, MoveAndSizeRefuseBadArguments) {
  // Fewer than two arguments count as missing, whatever they are. From two on, the title is
  // resolved first and the numbers are tested after it, so an empty or unknown title gives its own
  // code. The second TO stands where the first number belongs.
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
  // The refused commands must have left both the named and the active window in place.
  EXPECT_EQ(RectOf(upper_), (Rect{10, 20, 209, 119}));
  EXPECT_EQ(RectOf(editor_), (Rect{100, 50, 299, 149}));
}

TEST_F(WindowCommandsTest, PlacementMovesTheActiveWindowOnTheScreen) {
  // The editor is 200 x 100 on a 640 x 480 screen: centred it starts at (640 - 200) / 2 = 220 and
  // (480 - 100) / 2 = 190. The other four change one axis and keep 100 or 50 on the other.
  const std::vector<std::pair<std::string_view, Rect>> cases = {
      {kCenter, {220, 190, 419, 289}}, {kLeft, {0, 50, 199, 149}},
      {kRight, {440, 50, 639, 149}},   {kTop, {100, 0, 299, 99}},
      {kBottom, {100, 380, 299, 479}},
  };
  for (const auto& [command, expected] : cases) {
    // Put back each time, since a placement keeps one coordinate: TOP would otherwise keep the
    // left 440 that RIGHT gave.
    host_.desktop.MoveWindow(editor_, Rect{100, 50, 299, 149});
    EXPECT_EQ(Place(command), kSuccess) << command;
    EXPECT_EQ(RectOf(editor_), expected) << command;
  }
}

// The size must survive the move: right is -80 + 801 - 1 = 720 and bottom is -60 + 601 - 1 = 540.
TEST_F(WindowCommandsTest, CenterTruncatesTowardsZeroForAWindowTooLarge) {
  host_.desktop.MoveWindow(editor_, Rect{0, 0, 800, 600});  // 801 x 601
  EXPECT_EQ(Place(kCenter), kSuccess);
  // (640 - 801) / 2 = -80 and (480 - 601) / 2 = -60, not -81 and -61.
  EXPECT_EQ(RectOf(editor_), (Rect{-80, -60, 720, 540}));
}

// The spare column ends up on the right: columns 219 to 419 leave 219 free on the left and 220 on
// the right.
TEST_F(WindowCommandsTest, CenterDropsTheHalfPixelOfAnOddDifference) {
  host_.desktop.MoveWindow(editor_, Rect{100, 50, 300, 150});  // 201 x 101
  EXPECT_EQ(Place(kCenter), kSuccess);
  // (640 - 201) / 2 = 219 and (480 - 101) / 2 = 189, not 220 and 190.
  EXPECT_EQ(RectOf(editor_), (Rect{219, 189, 419, 289}));
}

TEST_F(WindowCommandsTest, WithoutAnActiveWindowNothingMoves) {
  // Every window is hidden, so none is active.
  testing::TestMachine host(R"({"main_window": {"state": "hidden"},
    "windows": [{"title": "Editor", "rect": [100, 50, 299, 149],
                 "state": "hidden"}]})");
  // Stops the test if some window is active, as the checks below would then prove nothing.
  ASSERT_EQ(host.desktop.ActiveWindow(), 0);
  host.TakeRecords();
  // Both handlers get 0 as their target, fail to read its rectangle and still report success.
  EXPECT_EQ(host.RunCommand(kCenter, {}), kSuccess);
  EXPECT_EQ(host.RunCommand(kMove, {Num(1), Num(2)}), kSuccess);
  Rect rect;
  ASSERT_TRUE(host.desktop.GetWindowRect(host.Window(0), &rect));
  EXPECT_EQ(rect, (Rect{100, 50, 299, 149}));
  EXPECT_EQ(host.TakeRecords(), Records{});
}

}  // namespace
}  // namespace brisquel
