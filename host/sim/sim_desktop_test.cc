/*
 * Checks the state of the simulated desktop: Z order, activation, focus, show states, rectangles,
 * icons and task counts. A test loads a JSON fixture, makes calls that act at once or posts a
 * close and polls, then compares the queries and often the trace. Where a test needs a clean start
 * it builds a second SimDesktop on a clock and trace. Activation ties the parts together, since it
 * raises a window with what it owns and moves the focus to the control remembered there.
 */
#include "host/sim/sim_desktop.h"

#include <gtest/gtest.h>

#include "tests/support/sim_test_harness.h"

namespace brisquel {
namespace {

using sim_testing::kDesktop;
using sim_testing::kFirst;
using sim_testing::kMain;
using Handles = std::vector<WindowHandle>;
using Records = std::vector<std::string>;

class SimDesktopTest : public sim_testing::DesktopHarness {};

TEST_F(SimDesktopTest, WithoutFixtureHoldsOnlyTheMainWindow) {
  EXPECT_EQ(desktop.TopLevelWindows(), Handles{kMain});
  EXPECT_EQ(desktop.MainWindow(), kMain);
  EXPECT_EQ(desktop.WindowText(kMain), "Brisquel - (untitled)");
  EXPECT_EQ(desktop.ClassName(kMain), "VantrelWClass");
  EXPECT_EQ(desktop.ActiveWindow(), kMain);
  EXPECT_EQ(desktop.FocusWindow(), kMain);
  EXPECT_EQ(desktop.NumTasks(), 1);
  EXPECT_EQ(desktop.ScreenWidth(), 640);
  EXPECT_EQ(desktop.ScreenHeight(), 480);

  // The desktop window is a window but no top-level one; its children are.
  EXPECT_EQ(desktop.DesktopWindow(), kDesktop);
  // The desktop handle answers queries, but the show and destroy calls below refuse it.
  EXPECT_TRUE(desktop.IsWindow(kDesktop));
  EXPECT_EQ(desktop.ChildWindows(kDesktop), Handles{kMain});
  Rect screen;
  ASSERT_TRUE(desktop.GetWindowRect(kDesktop, &screen));
  // Rectangles include their last pixel, so 640 by 480 ends at 639,479.
  EXPECT_EQ(screen, (Rect{0, 0, 639, 479}));
  EXPECT_FALSE(desktop.ShowWindow(kDesktop, ShowCommand::kHide));
  EXPECT_FALSE(desktop.DestroyWindow(kDesktop));

  desktop.SetMainWindowTitle("Brisquel - DEMO.BSQ");
  EXPECT_EQ(desktop.WindowText(kMain), "Brisquel - DEMO.BSQ");
  EXPECT_EQ(TakeRecords(), Records{"window title 257 \"Brisquel - DEMO.BSQ\""});
}

TEST_F(SimDesktopTest, MainWindowGoesBelowTheFixtureWindowsUnlessPlaced) {
  Load(R"({"windows": [{"title": "A"}, {"title": "B"}]})");
  EXPECT_EQ(desktop.TopLevelWindows(), (Handles{kFirst, kFirst + 1, kMain}));
  // Nothing is marked active: the topmost shown window is.
  EXPECT_EQ(desktop.ActiveWindow(), kFirst);

  // A separate desktop, so that the windows loaded above do not mix with this fixture.
  SimDesktop placed(clock, trace);
  SimFixture fixture;
  std::string error;
  ASSERT_TRUE(ParseSimFixture(
      R"({"main_window": {"position": 1, "active": true},
          "windows": [{"title": "A"}, {"title": "B"}]})",
      &fixture, &error))
      << error;
  ASSERT_TRUE(placed.Load(fixture, &error));
  // Position 1 counts from 0 and puts the main window between A and B. Being marked active does
  // not raise it: A stays above.
  EXPECT_EQ(placed.TopLevelWindows(), (Handles{kFirst, kMain, kFirst + 1}));
  EXPECT_EQ(placed.ActiveWindow(), kMain);
}

// Editor 258, Mail 259, Send 260 (owned by Mail), Clock 261.
constexpr char kOwnedFixture[] = R"({"windows": [
  {"title": "Editor", "active": true},
  {"title": "Mail"},
  {"title": "Mail - Send", "owner": "Mail"},
  {"title": "Clock"}]})";

TEST_F(SimDesktopTest, ActivatingBringsTheWindowAndWhatItOwnsToTheTop) {
  Load(kOwnedFixture);
  const WindowHandle editor = kFirst, mail = kFirst + 1, send = kFirst + 2,
                     clock_window = kFirst + 3;
  EXPECT_EQ(desktop.Owner(send), mail);

  ASSERT_TRUE(desktop.SetActiveWindow(mail));
  // Mail - Send comes up although it was not named, and stays above its owner. The windows outside
  // the group keep their order below.
  EXPECT_EQ(desktop.TopLevelWindows(),
            (Handles{send, mail, editor, clock_window, kMain}));
  EXPECT_EQ(desktop.ActiveWindow(), mail);
  EXPECT_EQ(desktop.FocusWindow(), mail);
  EXPECT_EQ(TakeRecords(), Records{"window activate 259 \"Mail\""});

  // Recorded again when asked again, as every call is.
  desktop.SetActiveWindow(mail);
  EXPECT_EQ(TakeRecords(), Records{"window activate 259 \"Mail\""});
}

TEST_F(SimDesktopTest, ClosingAnOwnedWindowGivesActivationBackToItsOwner) {
  Load(kOwnedFixture);
  const WindowHandle mail = kFirst + 1, send = kFirst + 2;
  // Raises Send alone, as the group holds what a window owns and not its owner.
  desktop.SetActiveWindow(send);
  // Editor is now above Mail, yet the owner wins.
  desktop.PostClose(send);
  desktop.Poll();
  EXPECT_EQ(desktop.ActiveWindow(), mail);
  EXPECT_EQ(desktop.TopLevelWindows().front(), mail);
}

TEST_F(SimDesktopTest, ActivationPassesToShownWindowsThenToIconsThenNone) {
  // The main window is hidden here, since it would otherwise be the one to take over when the
  // others go.
  Load(R"({"main_window": {"state": "hidden"}, "windows": [
    {"title": "A", "active": true}, {"title": "B", "state": "minimized"},
    {"title": "C", "state": "hidden"}, {"title": "D"}]})");
  // C is 260 and needs no name here: it stays hidden and is never chosen.
  const WindowHandle a = kFirst, b = kFirst + 1, d = kFirst + 3;
  TakeRecords();

  desktop.ShowWindow(a, ShowCommand::kHide);
  EXPECT_EQ(desktop.ActiveWindow(), d);  // B is an icon, C hidden
  desktop.ShowWindow(d, ShowCommand::kMinimize);
  EXPECT_EQ(desktop.ActiveWindow(), b);  // only icons are left
  // D is still shown as an icon, so the second search, which accepts minimised windows, finds it.
  desktop.ShowWindow(b, ShowCommand::kHide);
  EXPECT_EQ(desktop.ActiveWindow(), d);
  // No shown window is left. Both the active window and the focus become 0, and the trace says
  // "activate 0".
  desktop.ShowWindow(d, ShowCommand::kHide);
  EXPECT_EQ(desktop.ActiveWindow(), 0);
  EXPECT_EQ(desktop.FocusWindow(), 0);
  EXPECT_EQ(TakeRecords(), (Records{
                               "window show 258 hidden",
                               "window activate 261 \"D\"",
                               "window show 261 minimized",
                               "window activate 259 \"B\"",
                               "window show 259 hidden",
                               "window activate 261 \"D\"",
                               "window show 261 hidden",
                               "window activate 0",
                           }));
}

// The expected outcome of one command on a shown, normal window that is not active. Where
// activates is false, the other window must stay both active and topmost.
struct ShowCase {
  ShowCommand command;
  bool visible;
  bool iconic;
  bool zoomed;
  bool activates;
  Rect rect;
};

TEST_F(SimDesktopTest, ShowCommandsOnANormalWindow) {
  constexpr Rect kNormal{10, 20, 209, 119};
  constexpr Rect kIcon{20, 428, 51, 459};  // slot 0, bottom left
  constexpr Rect kScreen{0, 0, 639, 479};
  // The minimising commands differ in activation: kShowMinimized activates the icon, the other two
  // do not. Hiding leaves the rectangle and the state as they were.
  const ShowCase cases[] = {
      {ShowCommand::kHide, false, false, false, false, kNormal},
      {ShowCommand::kShowNormal, true, false, false, true, kNormal},
      {ShowCommand::kShowMinimized, true, true, false, true, kIcon},
      {ShowCommand::kShowMaximized, true, false, true, true, kScreen},
      {ShowCommand::kShowNoActivate, true, false, false, false, kNormal},
      {ShowCommand::kShow, true, false, false, true, kNormal},
      {ShowCommand::kMinimize, true, true, false, false, kIcon},
      {ShowCommand::kShowMinNoActive, true, true, false, false, kIcon},
      {ShowCommand::kShowNA, true, false, false, false, kNormal},
      {ShowCommand::kRestore, true, false, false, true, kNormal},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    // A new desktop for each row, so no state is carried from one command to the next.
    SimDesktop fresh(clock, trace);
    SimFixture fixture;
    std::string error;
    ASSERT_TRUE(ParseSimFixture(R"({"windows": [
      {"title": "Other", "active": true},
      {"title": "W", "rect": [10, 20, 209, 119]}]})",
                                &fixture, &error));
    ASSERT_TRUE(fresh.Load(fixture, &error));
    // Other is 258 and W 259.
    const WindowHandle w = kFirst + 1;
    ASSERT_TRUE(fresh.ShowWindow(w, c.command));
    EXPECT_EQ(fresh.IsVisible(w), c.visible);
    EXPECT_EQ(fresh.IsIconic(w), c.iconic);
    EXPECT_EQ(fresh.IsZoomed(w), c.zoomed);
    EXPECT_EQ(fresh.ActiveWindow(), c.activates ? w : kFirst);
    EXPECT_EQ(fresh.TopLevelWindows().front(), c.activates ? w : kFirst);
    Rect rect;
    ASSERT_TRUE(fresh.GetWindowRect(w, &rect));
    EXPECT_EQ(rect, c.rect);
  }
}

// Every show command does what the table of host/desktop.h says, which the
// X11 desktop reads too: from a maximised window that is not the active one
// and from one that is.
TEST(SimShowEffectsTest, EveryShowCommandDoesWhatTheTableSays) {
  using State = ShowEffect::State;
  using Activation = ShowEffect::Activation;
  // Takes each index of the table as a command value, so a new entry is checked without a change
  // here.
  for (int value = 0; value < static_cast<int>(std::size(kShowEffects));
       ++value) {
    const ShowCommand command = static_cast<ShowCommand>(value);
    const ShowEffect& effect = *ShowEffectOf(command);
    for (bool starts_active : {false, true}) {
      SCOPED_TRACE("show command " + std::to_string(value) +
                   (starts_active ? ", active" : ", not active"));
      SimClock clock;
      Trace trace;
      SimDesktop desktop(clock, trace);
      SimFixture fixture;
      std::string error;
      ASSERT_TRUE(ParseSimFixture(
          R"({"windows": [{"title": "Other", "active": true},
                          {"title": "Window", "state": "maximized"}]})",
          &fixture, &error))
          << error;
      ASSERT_TRUE(desktop.Load(fixture, &error)) << error;
      const WindowHandle other = kFirst, window = kFirst + 1;
      // Also puts Other directly below the window, where it is next in line if activation passes
      // on.
      if (starts_active) desktop.SetActiveWindow(window);
      ASSERT_TRUE(desktop.ShowWindow(window, command));
      EXPECT_EQ(desktop.IsVisible(window), effect.visible);
      switch (effect.state) {
        // The window starts maximised, so a command that leaves the state alone must show the same
        // result as one that maximises.
        case State::kUnchanged:
        case State::kMaximized: EXPECT_TRUE(desktop.IsZoomed(window)); break;
        // Restoring gives the normal state here because the window is maximised and not an icon;
        // only an icon can go back to maximised.
        case State::kNormal:
        case State::kRestored:
          EXPECT_FALSE(desktop.IsZoomed(window));
          EXPECT_FALSE(desktop.IsIconic(window));
          break;
        case State::kMinimized: EXPECT_TRUE(desktop.IsIconic(window)); break;
      }
      const WindowHandle active = desktop.ActiveWindow();
      switch (effect.activation) {
        case Activation::kActivates: EXPECT_EQ(active, window); break;
        case Activation::kKeeps:
          EXPECT_EQ(active, starts_active ? window : other);
          break;
        // Holds for both starts: an inactive window changes nothing, and an active one hands over
        // to Other, the topmost shown window that is not minimised.
        case Activation::kPassesOn: EXPECT_EQ(active, other); break;
      }
    }
  }
  // Value 10 has no table entry. ShowWindow relies on this null to refuse such a command.
  EXPECT_EQ(ShowEffectOf(static_cast<ShowCommand>(10)), nullptr);
}

TEST_F(SimDesktopTest, RestoreRemembersWhetherTheIconWasMaximised) {
  Load(R"({"windows": [{"title": "W", "rect": [10, 20, 209, 119]}]})");
  const WindowHandle w = kFirst;
  Rect rect;

  // Minimising notes that the window was maximised, so the first restore makes it maximised again.
  // That clears the note, and the second restore goes to the normal rectangle.
  desktop.ShowWindow(w, ShowCommand::kShowMaximized);
  desktop.ShowWindow(w, ShowCommand::kShowMinimized);
  desktop.ShowWindow(w, ShowCommand::kRestore);
  EXPECT_TRUE(desktop.IsZoomed(w));
  desktop.ShowWindow(w, ShowCommand::kRestore);
  EXPECT_FALSE(desktop.IsZoomed(w));
  desktop.GetWindowRect(w, &rect);
  EXPECT_EQ(rect, (Rect{10, 20, 209, 119}));

  // Show-normal always goes back to the normal rectangle.
  desktop.ShowWindow(w, ShowCommand::kShowMaximized);
  desktop.ShowWindow(w, ShowCommand::kShowMinimized);
  // Unlike kRestore, this ignores how the window was before it became an icon.
  desktop.ShowWindow(w, ShowCommand::kShowNormal);
  EXPECT_FALSE(desktop.IsZoomed(w));
  EXPECT_FALSE(desktop.IsIconic(w));

  // Hiding and showing without activation keeps the show state.
  desktop.ShowWindow(w, ShowCommand::kShowMinimized);
  // Hiding changes the visibility alone. The icon state underneath comes back with kShowNA, which
  // shows the window without touching the state.
  desktop.ShowWindow(w, ShowCommand::kHide);
  desktop.ShowWindow(w, ShowCommand::kShowNA);
  EXPECT_TRUE(desktop.IsIconic(w));
  EXPECT_TRUE(desktop.IsVisible(w));
  EXPECT_EQ(TakeRecords().back(), "window show 258 minimized");
}

TEST_F(SimDesktopTest, MoveKeepsTheExactSizeAndTheRestoreRectangle) {
  Load(R"({"windows": [{"title": "W", "rect": [10, 20, 209, 119],
                        "children": [{"class": "Edit",
                                      "rect": [5, 5, 54, 24]}]}]})");
  const WindowHandle w = kFirst, edit = kFirst + 1;
  Rect rect;
  // From 0 to 199 and 0 to 99 inclusive gives 200 by 100.
  ASSERT_TRUE(desktop.MoveWindow(w, Rect{0, 0, 199, 99}));
  desktop.GetWindowRect(w, &rect);
  EXPECT_EQ(rect.Width(), 200);
  EXPECT_EQ(rect.Height(), 100);
  // Children are placed relative to their parent and move with it.
  desktop.GetWindowRect(edit, &rect);
  // With the parent at 0,0 the screen position equals the relative one. Before the move it was
  // [15,25,64,44].
  EXPECT_EQ(rect, (Rect{5, 5, 54, 24}));

  // Moving a maximised window does not change where it is restored to.
  desktop.ShowWindow(w, ShowCommand::kShowMaximized);
  // The restore rectangle still holds the [0,0,199,99] of the first move, as this one happens
  // while maximised.
  desktop.MoveWindow(w, Rect{1, 1, 50, 50});
  desktop.ShowWindow(w, ShowCommand::kRestore);
  desktop.GetWindowRect(w, &rect);
  EXPECT_EQ(rect, (Rect{0, 0, 199, 99}));
  EXPECT_EQ(TakeRecords().front(), "window move 258 [0,0,199,99]");
  EXPECT_FALSE(desktop.MoveWindow(0x7777, Rect{}));
}

TEST_F(SimDesktopTest, ArrangingIconsFillsTheSlotsInZOrder) {
  Load(R"({"windows": [{"title": "A"}, {"title": "B"}, {"title": "C"}]})");
  const WindowHandle a = kFirst, b = kFirst + 1, c = kFirst + 2;
  for (WindowHandle w : {a, b, c}) {
    // Each call also activates, so the icons take slots 0, 1 and 2 in this order while the Z order
    // turns into C, B, A.
    desktop.ShowWindow(w, ShowCommand::kShowMinimized);
  }
  Rect rect;
  desktop.GetWindowRect(c, &rect);
  EXPECT_EQ(rect, (Rect{164, 428, 195, 459}));  // third slot
  // Frees slot 0 and raises A. C and B keep slots 2 and 1 until the icons are arranged.
  desktop.ShowWindow(a, ShowCommand::kRestore);

  desktop.ArrangeIconicWindows();  // Z order is now A, C, B
  desktop.GetWindowRect(c, &rect);
  // C is the topmost icon and takes slot 0; B follows in slot 1, 72 pixels to the right.
  EXPECT_EQ(rect, (Rect{20, 428, 51, 459}));
  desktop.GetWindowRect(b, &rect);
  EXPECT_EQ(rect, (Rect{92, 428, 123, 459}));
  EXPECT_EQ(TakeRecords().back(), "window arrange");
}

// W 258 with Edit 259 (focus) and OK 260; X 261.
constexpr char kFocusFixture[] = R"({"windows": [
  {"title": "W", "active": true, "children": [
    {"class": "Edit", "text": "hello", "focus": true},
    {"class": "Button", "text": "OK", "id": 1}]},
  {"title": "X"}]})";

TEST_F(SimDesktopTest, FocusFollowsActivationAndIsRememberedPerWindow) {
  Load(kFocusFixture);
  const WindowHandle w = kFirst, edit = kFirst + 1, ok = kFirst + 2,
                     x = kFirst + 3;
  EXPECT_EQ(desktop.FocusWindow(), edit);
  EXPECT_EQ(desktop.ChildWindows(w), (Handles{edit, ok}));
  EXPECT_EQ(desktop.Parent(ok), w);
  EXPECT_EQ(desktop.WindowText(ok), "OK");

  // Remembers OK as the control of W, in place of the Edit the fixture gave the focus.
  ASSERT_TRUE(desktop.SetFocus(ok));
  desktop.SetActiveWindow(x);
  // X has no remembered control and takes the focus itself.
  EXPECT_EQ(desktop.FocusWindow(), x);
  desktop.SetActiveWindow(w);
  EXPECT_EQ(desktop.FocusWindow(), ok);

  // Focusing a control of another window activates that window.
  desktop.SetActiveWindow(x);
  TakeRecords();
  // Activating W first puts the focus on the remembered OK, then the call moves it to Edit. The
  // trace shows the activation and the final focus, not the step between.
  desktop.SetFocus(edit);
  EXPECT_EQ(desktop.ActiveWindow(), w);
  EXPECT_EQ(TakeRecords(),
            (Records{"window activate 258 \"W\"", "window focus 259"}));

  // A hidden control loses the focus to its window.
  desktop.ShowWindow(edit, ShowCommand::kHide);
  EXPECT_EQ(desktop.FocusWindow(), w);
  // The focus moves within W, so the active window does not change.
  EXPECT_EQ(desktop.ActiveWindow(), w);
  EXPECT_FALSE(desktop.SetActiveWindow(ok));  // controls are never active
  EXPECT_FALSE(desktop.SetFocus(0x7777));
}

TEST_F(SimDesktopTest, TasksAreCountedOncePerProgram) {
  // The help window's owner comes later in the list than itself.
  Load(R"({"windows": [
    {"title": "C - Help", "owner": "C - Options"},
    {"title": "A", "task": 2}, {"title": "B", "task": 2},
    {"title": "C"}, {"title": "C - Options", "owner": "C"},
    {"title": "DOS", "dos": true, "children": [{"class": "Tty"}]}]})");
  // The program itself, task 2, C with its two dialogs, DOS.
  EXPECT_EQ(desktop.NumTasks(), 4);
  // DOS is the sixth window, and its Tty takes the next handle.
  EXPECT_TRUE(desktop.IsDosApplication(kFirst + 5));
  EXPECT_TRUE(desktop.IsDosApplication(kFirst + 6));  // its child
  EXPECT_FALSE(desktop.IsDosApplication(kFirst));
}

}  // namespace
}  // namespace brisquel
