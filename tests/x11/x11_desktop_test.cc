// The X11 desktop against real X clients, under each window manager the
// test script starts and under none. Peer tools (xwininfo, xprop, xdotool)
// read back what the desktop did, so that no result rests on our own view.
#include "host/x11/x11_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/x11/x11_connection.h"
#include "interp/window_lookup.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"
// Last: it brings in Xlib's macros.
#include "tests/x11/x11_window_maker.h"

namespace brisquel {
namespace {

using std::chrono::steady_clock;
using testing::Output;
using testing::Peer;
using testing::WaitUntil;
using testing::WindowManager;
using testing::X11Test;
using testing::XwininfoField;

// Drives an X11Desktop against real client programs and checks each effect twice where it can: in
// the desktop's own answer and in the output of xprop, xwininfo or xdotool. A test opens its peers
// through Open, which returns the handle the desktop gave the window, and Id turns that handle
// into the X window id the tools take. The desktop learns of changes made by others through Poll,
// so most waits pass Poll as the step to run between two looks. Commands, in contrast, are mostly
// checked straight after they return, so they must have taken effect by then.
class X11DesktopTest : public X11Test {
 protected:
  // The base class may skip or fail, and then connection_ must not be used. desktop_ stays null in
  // that case, which TearDown's reset accepts.
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop_ = std::make_unique<X11Desktop>(*connection_);
  }
  // The peers go first, while the desktop still exists, and the desktop goes before the connection
  // it was built on, which belongs to the base class.
  void TearDown() override {
    peers_.clear();
    desktop_.reset();
  }

  bool HasWm() { return desktop_->HasWindowManager(); }
  void Poll() { desktop_->Poll(); }

  // Starts an xmessage titled `title` and waits for its window.
  WindowHandle Open(const std::string& title,
                    const std::string& at = "+80+80") {
    // The fixture owns the peer before the wait begins, so the program is cleaned up in TearDown
    // even if its window never appears.
    peers_.push_back(std::make_unique<Peer>(std::vector<std::string>{
        "xmessage", "-title", title, "-geometry", at, "A peer of the tests"}));
    WindowHandle found = 0;
    bool shown = WaitUntil(
        [&] {
          // Being found is not enough, since a window that is not mapped can be found by title
          // too. The lookup matches prefixes, so a title must not be the beginning of another one
          // open in the same test.
          found = FindWindowByTitle(*desktop_, title);
          return found != 0 && desktop_->IsVisible(found);
        },
        [&] { Poll(); });
    // An ASSERT cannot be used in a function that returns a value. The test goes on after a
    // failure here, which is why callers check the handle against 0 themselves.
    EXPECT_TRUE(shown) << "no window '" << title << "' appeared";
    return found;
  }
  // Needs an earlier Open, as back() on an empty vector is undefined. The reference stays good
  // when more peers are opened, because the vector holds pointers.
  Peer& LastPeer() { return *peers_.back(); }

  std::string Id(WindowHandle handle) {
    return std::to_string(desktop_->XWindow(handle));
  }
  std::string Xprop(WindowHandle handle, const std::string& property) {
    return Output("xprop -id " + Id(handle) + " " + property);
  }
  // The client window's place as xwininfo reports it, framed by the
  // extents the window manager publishes: the outer rectangle.
  Rect PeerRect(WindowHandle handle) {
    // The right and bottom edges are inclusive, hence the - 1. A client of 290 by 170 at 105,124
    // with no border and extents 5, 5, 24, 6 gives left 100, top 100, right 105 + 290 + 5 - 1 =
    // 399 and bottom 124 + 170 + 6 - 1 = 299: a frame of 300 by 200.
    std::string info = Output("xwininfo -id " + Id(handle));
    int x = XwininfoField(info, "Absolute upper-left X:");
    int y = XwininfoField(info, "Absolute upper-left Y:");
    int width = XwininfoField(info, "Width:");
    int height = XwininfoField(info, "Height:");
    int border = XwininfoField(info, "Border width:");
    // The zeros stand when the window has no such property: xprop then prints another text, sscanf
    // matches no number, and the client with its border is the whole outer rectangle. The property
    // lists left, right, top, bottom, in that order.
    int left = 0, right = 0, top = 0, bottom = 0;
    std::string extents = Xprop(handle, "_NET_FRAME_EXTENTS");
    sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d",
           &left, &right, &top, &bottom);
    // xwininfo's corner is already outside the border.
    return Rect{x - left, y - top, x + width + 2 * border + right - 1,
                y + height + 2 * border + bottom - 1};
  }
  // Another client's view settles on it too; a window manager may name no
  // window for a moment while it restacks.
  bool PeerSeesActive(WindowHandle handle) {
    // The active window is a property that a window manager publishes. Without one only the input
    // focus can be asked for.
    std::string command =
        HasWm() ? "xdotool getactivewindow" : "xdotool getwindowfocus";
    return WaitUntil([&] {
      // The leading 0 lets empty output, as when xdotool fails, parse as 0 instead of making stoul
      // throw. It does not change a real id, since stoul reads base 10 by default.
      return std::stoul("0" + Output(command)) == desktop_->XWindow(handle);
    });
  }
  // Index 0 is the topmost window. A handle that is not listed gives the size of the list, so it
  // compares as below every listed window.
  size_t ZIndex(WindowHandle handle) {
    std::vector<WindowHandle> all = desktop_->TopLevelWindows();
    return static_cast<size_t>(std::find(all.begin(), all.end(), handle) -
                               all.begin());
  }

  std::unique_ptr<X11Desktop> desktop_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

TEST_F(X11DesktopTest, FindsByTitlePrefixInZOrderAndActivates) {
  WindowHandle alpha = Open("BrisquelPeer Alpha");
  WindowHandle beta = Open("BrisquelPeer Beta", "+300+200");
  ASSERT_NE(alpha, 0);
  ASSERT_NE(beta, 0);
  EXPECT_NE(alpha, beta);
  EXPECT_EQ(desktop_->WindowText(alpha), "BrisquelPeer Alpha");
  EXPECT_EQ(desktop_->ClassName(alpha), "Xmessage");
  // The whole title in another case: matching ignores case.
  EXPECT_EQ(FindWindowByTitle(*desktop_, "brisquelpeer BETA"), beta);

  // Going back to alpha after beta makes each window rise above the other once, so a fixed order
  // of the two cannot pass.
  for (WindowHandle target : {alpha, beta, alpha}) {
    EXPECT_TRUE(desktop_->SetActiveWindow(target));
    // Some window managers clear the active window for a moment while they
    // restack; what counts is that it settles on the target.
    EXPECT_TRUE(WaitUntil([&] { return desktop_->ActiveWindow() == target; }));
    EXPECT_TRUE(PeerSeesActive(target));
    // The topmost of the two is the one a bare prefix finds.
    EXPECT_EQ(FindWindowByTitle(*desktop_, "BRISQUELPEER"), target);
    WindowHandle other = target == alpha ? beta : alpha;
    EXPECT_LT(ZIndex(target), ZIndex(other));
  }
}

TEST_F(X11DesktopTest, MaximisesMinimisesAndRestores) {
  if (!HasWm()) GTEST_SKIP() << "show states are kept by a window manager";
  WindowHandle window = Open("BrisquelPeer States");
  ASSERT_NE(window, 0);

  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShowMaximized));
  EXPECT_TRUE(desktop_->IsZoomed(window));
  EXPECT_NE(Xprop(window, "_NET_WM_STATE").find("MAXIMIZED_HORZ"),
            std::string::npos);
  Rect maximised;
  ASSERT_TRUE(desktop_->GetWindowRect(window, &maximised));
  // Well short of the full width, because a window manager may keep room for panels or frames.
  EXPECT_GT(maximised.Width(), desktop_->ScreenWidth() * 3 / 4);

  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShowMinimized));
  EXPECT_TRUE(desktop_->IsIconic(window));
  EXPECT_TRUE(desktop_->IsVisible(window));  // an icon is not hidden
  EXPECT_NE(Xprop(window, "WM_STATE").find("Iconic"), std::string::npos);

  // An icon comes back as it was before: maximised.
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kRestore));
  EXPECT_FALSE(desktop_->IsIconic(window));
  EXPECT_TRUE(desktop_->IsZoomed(window));
  EXPECT_NE(Xprop(window, "WM_STATE").find("Normal"), std::string::npos);

  // Unlike kRestore on the icon above, which brought back the maximised state, kShowNormal ends
  // that state.
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShowNormal));
  EXPECT_FALSE(desktop_->IsZoomed(window));
  EXPECT_EQ(Xprop(window, "_NET_WM_STATE").find("MAXIMIZED"),
            std::string::npos);
  EXPECT_EQ(desktop_->ActiveWindow(), window);
}

// As the table of host/desktop.h has it: shown without activation, a
// maximised window becomes a normal one and the active window stays so.
TEST_F(X11DesktopTest, AMaximisedWindowShownWithoutActivationIsNormal) {
  if (!HasWm()) GTEST_SKIP() << "show states are kept by a window manager";
  WindowHandle window = Open("BrisquelPeer Quiet");
  WindowHandle other = Open("BrisquelPeer Loud", "+300+200");
  ASSERT_NE(window, 0);
  ASSERT_NE(other, 0);
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShowMaximized));
  ASSERT_TRUE(desktop_->IsZoomed(window));
  // The other window has to be active before the command, or the last check could not tell whether
  // activation was left alone.
  ASSERT_TRUE(desktop_->SetActiveWindow(other));
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShowNoActivate));
  EXPECT_FALSE(desktop_->IsZoomed(window));
  EXPECT_EQ(desktop_->ActiveWindow(), other);
}

TEST_F(X11DesktopTest, HiddenWindowStaysFindableAndComesBack) {
  WindowHandle window = Open("BrisquelPeer Hidden");
  ASSERT_NE(window, 0);
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kHide));
  EXPECT_FALSE(desktop_->IsVisible(window));
  EXPECT_NE(Output("xwininfo -id " + Id(window)).find("IsUnMapped"),
            std::string::npos);
  // The title lookup covers unmapped windows as well, so a script can still name a window it has
  // hidden.
  EXPECT_EQ(FindWindowByTitle(*desktop_, "BrisquelPeer Hid"), window);

  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShow));
  EXPECT_TRUE(desktop_->IsVisible(window));
  EXPECT_NE(Output("xwininfo -id " + Id(window)).find("IsViewable"),
            std::string::npos);
}

TEST_F(X11DesktopTest, MoveAndSizePlaceTheOuterFrame) {
  WindowHandle window = Open("BrisquelPeer Moved");
  ASSERT_NE(window, 0);
  // Corners are inclusive: 120 to 120 + 299 is 300 pixels wide. The cases build on one another, as
  // the same window goes through all of them in turn.
  const Rect targets[] = {
      {120, 90, 120 + 299, 90 + 199},
      {40, 300, 40 + 299, 300 + 199},  // a Move: same size elsewhere
      {40, 300, 40 + 449, 300 + 259},  // a Size: same corner, larger
  };
  for (const Rect& target : targets) {
    ASSERT_TRUE(desktop_->MoveWindow(window, target));
    Rect read;
    ASSERT_TRUE(desktop_->GetWindowRect(window, &read));
    // Read at once and compared exactly: MoveWindow has to return with the frame settled, and the
    // window manager's decorations must be counted in the asked size.
    EXPECT_EQ(read, target);
    EXPECT_EQ(PeerRect(window), target);
  }
}

TEST_F(X11DesktopTest, CloseAsksTheProgramToEnd) {
  WindowHandle window = Open("BrisquelPeer Closed");
  ASSERT_NE(window, 0);
  ASSERT_TRUE(desktop_->PostClose(window));
  // The process has to end, not merely lose its window. The next wait is separate because the
  // desktop notices the loss only when it handles the server's events.
  EXPECT_TRUE(WaitUntil([&] { return LastPeer().Exited(); }, [&] { Poll(); }));
  EXPECT_TRUE(
      WaitUntil([&] { return !desktop_->IsWindow(window); }, [&] { Poll(); }));
}

TEST_F(X11DesktopTest, VanishedWindowIsSimplyNotThere) {
  WindowHandle window = Open("BrisquelPeer Vanishing");
  ASSERT_NE(window, 0);
  // The program gets no chance to close its window itself. The server destroys it when the
  // connection drops.
  LastPeer().Kill();
  ASSERT_TRUE(
      WaitUntil([&] { return !desktop_->IsWindow(window); }, [&] { Poll(); }));
  Rect rect;
  // From here on every call gets a handle that was once valid. Each must report failure by its
  // return value, an empty text or false, and none may bring the test down with an X error.
  EXPECT_EQ(desktop_->WindowText(window), "");
  EXPECT_FALSE(desktop_->GetWindowRect(window, &rect));
  EXPECT_FALSE(desktop_->MoveWindow(window, Rect{0, 0, 99, 99}));
  EXPECT_FALSE(desktop_->ShowWindow(window, ShowCommand::kShowMaximized));
  EXPECT_FALSE(desktop_->SetActiveWindow(window));
  EXPECT_FALSE(desktop_->PostClose(window));
  EXPECT_FALSE(desktop_->FlashWindow(window, true));
  EXPECT_FALSE(desktop_->IsVisible(window));
  std::vector<WindowHandle> all = desktop_->TopLevelWindows();
  EXPECT_EQ(std::count(all.begin(), all.end(), window), 0);

  // The handle is not given again, to this window's successor or another.
  WindowHandle next = Open("BrisquelPeer Vanishing");
  EXPECT_NE(next, 0);
  EXPECT_NE(next, window);
}

TEST_F(X11DesktopTest, ProgramWindowOpensInTheAskedState) {
  struct Case {
    ShowCommand show;
    bool needs_wm;
    const char* title;
  };
  const Case cases[] = {
      {ShowCommand::kHide, false, "BrisquelRun Hidden"},
      {ShowCommand::kShowMinimized, true, "BrisquelRun Minimised"},
      {ShowCommand::kShowMaximized, true, "BrisquelRun Maximised"},
  };
  for (const Case& c : cases) {
    // Passes over the single case and not the whole test, so that the hidden case still runs
    // without a window manager.
    if (c.needs_wm && !HasWm()) continue;
    SCOPED_TRACE(c.title);
    // Lives for one round only, so each case starts without the previous xterm. The sleep keeps
    // the window open while the wait runs.
    Peer peer({"xterm", "-T", c.title, "-e", "sleep", "60"});
    // Registered before the first Poll, so that the expectation is in place when the desktop first
    // hears of the new window. The wait below then sees the state applied by polling alone, with
    // no ShowWindow call.
    desktop_->ExpectProgramWindow(peer.pid(), c.show);
    WindowHandle window = 0;
    auto applied = [&] {
      window = FindWindowByTitle(*desktop_, c.title);
      // Without this a window that does not exist yet would count as hidden, and the kHide case
      // would pass at once.
      if (window == 0) return false;
      switch (c.show) {
        case ShowCommand::kHide: return !desktop_->IsVisible(window);
        case ShowCommand::kShowMinimized: return desktop_->IsIconic(window);
        default: return desktop_->IsZoomed(window);
      }
    };
    EXPECT_TRUE(WaitUntil(applied, [&] { Poll(); }));
  }
}

TEST_F(X11DesktopTest, FlashDemandsAttention) {
  WindowHandle flashing = Open("BrisquelPeer Flashing");
  WindowHandle other = Open("BrisquelPeer Other", "+400+300");
  ASSERT_NE(flashing, 0);
  // Window managers drop the attention state of the active window.
  desktop_->SetActiveWindow(other);
  // The result is read through xprop, since the attention state is a property any client can see.
  ASSERT_TRUE(desktop_->FlashWindow(flashing, true));
  auto attention = [&] {
    return Xprop(flashing, "_NET_WM_STATE").find("DEMANDS_ATTENTION") !=
           std::string::npos;
  };
  EXPECT_TRUE(WaitUntil(attention, [&] { Poll(); }));
  ASSERT_TRUE(desktop_->FlashWindow(flashing, false));
  if (WindowManager() == "fluxbox") {
    // fluxbox ignores requests to take the attention state away: the title
    // keeps flashing until the window is activated.
    desktop_->SetActiveWindow(flashing);
  }
  EXPECT_TRUE(WaitUntil([&] { return !attention(); }, [&] { Poll(); }));
  desktop_->MessageBeep(0);  // the bell has nothing to read back
}

TEST_F(X11DesktopTest, LookupsAnswerFromMemoryAndFollowRetitling) {
  WindowHandle window = Open("BrisquelPeer Before");
  ASSERT_NE(window, 0);
  Display* display = connection_->display();
  // NextRequest is Xlib's own count of the requests on this connection. It grows with each request
  // sent, so an unchanged number after the loop proves that the lookups were answered locally.
  const unsigned long before = NextRequest(display);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(FindWindowByTitle(*desktop_, "brisquelpeer before"), window);
    // A miss must be as cheap as a hit: it may not fall back to asking the server.
    EXPECT_EQ(FindWindowByTitle(*desktop_, "No window has this title"), 0);
    EXPECT_TRUE(desktop_->IsWindow(window));
  }
  EXPECT_EQ(NextRequest(display), before) << "lookups sent X requests";

  // The program renames its window: lookups find the new title only.
  Output("xdotool set_window --name 'BrisquelPeer After' " + Id(window));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return FindWindowByTitle(*desktop_, "BrisquelPeer After") == window;
      },
      [&] { Poll(); }));
  EXPECT_EQ(FindWindowByTitle(*desktop_, "BrisquelPeer Before"), 0);
  EXPECT_EQ(desktop_->WindowText(window), "BrisquelPeer After");
}

TEST_F(X11DesktopTest, CommandsStopWaitingForAWindowThatIsGone) {
  testing::WindowMaker maker;
  ASSERT_TRUE(maker.ok());
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // A title of its own for each round, so that the lookup cannot match the window of an earlier
    // one.
    std::string title = "BrisquelVanishing " + std::to_string(round);
    maker.Open(title);
    WindowHandle window = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
          window = FindWindowByTitle(*desktop_, title);
          return window != 0 && desktop_->IsVisible(window);
        },
        [&] { Poll(); }));
    // Gone before the commands start, or while they act.
    maker.DestroyAfter(std::chrono::microseconds(round % 2 * 1500));
    auto start = steady_clock::now();
    // The results are not checked, as each command may succeed or fail depending on when the
    // window goes. Only the time they take together counts.
    desktop_->SetActiveWindow(window);
    desktop_->MoveWindow(window, Rect{10, 10, 209, 109});
    desktop_->ShowWindow(window, ShowCommand::kShowMaximized);
    desktop_->ShowWindow(window, ShowCommand::kHide);
    // Not a speed figure: each of these would otherwise wait 1.5 s for a
    // change that can no longer come.
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(WaitUntil([&] { return !desktop_->IsWindow(window); },
                          [&] { Poll(); }));
  }
}

TEST_F(X11DesktopTest, HidingTheActiveWindowPassesActivationOn) {
  WindowHandle below = Open("BrisquelPeer Below");
  WindowHandle hiding = Open("BrisquelPeer Hiding", "+300+200");
  ASSERT_NE(hiding, 0);
  ASSERT_TRUE(desktop_->SetActiveWindow(hiding));
  ASSERT_TRUE(desktop_->ShowWindow(hiding, ShowCommand::kHide));
  // Read without a wait or a Poll: by the time ShowWindow returns, the desktop must already name
  // the next window.
  EXPECT_EQ(desktop_->ActiveWindow(), below);
  EXPECT_TRUE(PeerSeesActive(below));

  // The last shown window goes: nothing is active, least of all it.
  ASSERT_TRUE(desktop_->ShowWindow(below, ShowCommand::kHide));
  // Only the two hidden windows are ruled out. What is answered in their place is left open.
  EXPECT_NE(desktop_->ActiveWindow(), below);
  EXPECT_NE(desktop_->ActiveWindow(), hiding);
}

// The two commands differ in who is active afterwards: kShowMinimized keeps the icon active,
// kMinimize hands activation to the other window.
TEST_F(X11DesktopTest, MinimizeLeavesTheIconActiveAndMinimizeNoActivePassesOn) {
  if (!HasWm()) GTEST_SKIP() << "icons are kept by a window manager";
  WindowHandle other = Open("BrisquelPeer Other");
  WindowHandle window = Open("BrisquelPeer Icon", "+300+200");
  ASSERT_NE(window, 0);
  // Window managers move the focus off an icon a moment later: it must
  // not matter when ISMIN asks.
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(desktop_->SetActiveWindow(window));
    ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShowMinimized));
    EXPECT_EQ(desktop_->ActiveWindow(), window);
    EXPECT_TRUE(desktop_->IsIconic(desktop_->ActiveWindow()));
    // The condition never holds, so this is a pause that goes on handling events: 0, 100, 200 and
    // 300 ms in the four rounds. A late focus change thus arrives at different moments before the
    // second check.
    WaitUntil([] { return false; }, [&] { Poll(); },
              std::chrono::milliseconds(100 * round));
    EXPECT_EQ(desktop_->ActiveWindow(), window);
  }
  // Activating another window must still end the icon's hold on being the active one. It also
  // makes this window the natural successor for the kMinimize step below.
  ASSERT_TRUE(desktop_->SetActiveWindow(other));
  EXPECT_EQ(desktop_->ActiveWindow(), other);

  ASSERT_TRUE(desktop_->SetActiveWindow(window));
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kMinimize));
  EXPECT_TRUE(desktop_->IsIconic(window));
  EXPECT_EQ(desktop_->ActiveWindow(), other);
}

TEST_F(X11DesktopTest, ActivateShowsTheWorkspaceOfTheWindow) {
  if (!HasWm()) GTEST_SKIP() << "workspaces are a window manager's";
  WindowHandle away = Open("BrisquelPeer Away");
  WindowHandle here = Open("BrisquelPeer Here", "+300+200");
  ASSERT_NE(here, 0);
  // Output that is not a number gives 0 from atoi, which ends in the skip below.
  int desktops = std::atoi(Output("xdotool get_num_desktops").c_str());
  if (desktops < 2) GTEST_SKIP() << WindowManager() << " has one workspace";
  // Workspaces count from 0, so this is the second one.
  Output("xdotool set_desktop_for_window " + Id(away) + " 1");
  ASSERT_TRUE(WaitUntil([&] {
    return Output("xdotool get_desktop_for_window " + Id(away)) == "1\n";
  }));
  // Moving the window must not have moved the view, or the activation below would have no
  // workspace to switch to.
  ASSERT_EQ(Output("xdotool get_desktop"), "0\n");

  EXPECT_TRUE(desktop_->SetActiveWindow(away));
  EXPECT_EQ(Output("xdotool get_desktop"), "1\n");
  EXPECT_TRUE(PeerSeesActive(away));
  EXPECT_TRUE(desktop_->SetActiveWindow(here));
  EXPECT_EQ(Output("xdotool get_desktop"), "0\n");
  EXPECT_TRUE(PeerSeesActive(here));
}

TEST_F(X11DesktopTest, ScreenDesktopAndTasks) {
  std::string root = Output("xwininfo -root");
  EXPECT_EQ(desktop_->ScreenWidth(), XwininfoField(root, "Width:"));
  EXPECT_EQ(desktop_->ScreenHeight(), XwininfoField(root, "Height:"));
  Rect rect;
  // The desktop window covers the screen with inclusive corners: a screen 1024 wide ends at 1023.
  ASSERT_TRUE(desktop_->GetWindowRect(desktop_->DesktopWindow(), &rect));
  EXPECT_EQ(rect, (Rect{0, 0, desktop_->ScreenWidth() - 1,
                        desktop_->ScreenHeight() - 1}));
  EXPECT_TRUE(desktop_->IsWindow(desktop_->MainWindow()));
  desktop_->SetMainWindowTitle("Brisquel - JOB.BSQ");
  EXPECT_EQ(FindWindowByTitle(*desktop_, "brisquel - job"),
            desktop_->MainWindow());
  // The program's own window and the desktop window are not a script's to destroy, so both calls
  // must be refused.
  EXPECT_FALSE(desktop_->DestroyWindow(desktop_->MainWindow()));
  EXPECT_FALSE(desktop_->DestroyWindow(desktop_->DesktopWindow()));

  // Compared with a count taken first, because windows other than the peers may count as tasks.
  // Both peers stay open until TearDown, so the second one adds to the first.
  int before = desktop_->NumTasks();
  Open("BrisquelPeer Task one");
  EXPECT_EQ(desktop_->NumTasks(), before + 1);
  Open("BrisquelPeer Task two", "+300+300");
  EXPECT_EQ(desktop_->NumTasks(), before + 2);
}

}  // namespace
}  // namespace brisquel
