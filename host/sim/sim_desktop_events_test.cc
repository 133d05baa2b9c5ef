/*
 * Checks how the simulated desktop changes when closes, timers, menu commands, script calls and
 * program launches reach it. Posted closes and MDI messages wait for Poll, and timed windows also
 * open and close there, so a test posts or lets time pass, polls, then looks at the result.
 * DestroyWindow, SendMenuCommand, ShowWindow and the drawing calls take effect at once.
 * TakeRecords hands over the trace records since its last call, and their order is part of what is
 * checked. Handles rise from kMain, 257, and kFirst, 258.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/sim/sim_desktop.h"
#include "tests/support/sim_test_harness.h"
#include "tests/support/test_bitmaps.h"

namespace brisquel {
namespace {

using sim_testing::kFirst;
using sim_testing::kMain;
using testing::MakeBmp;
using Handles = std::vector<WindowHandle>;
using Records = std::vector<std::string>;

class SimDesktopEventsTest : public sim_testing::DesktopHarness {};

TEST_F(SimDesktopEventsTest, PostedCloseTakesEffectAtTheNextPoll) {
  Load(R"({"windows": [
    {"title": "Notepad", "active": true,
     "children": [{"class": "Edit", "focus": true}]},
    {"title": "Notepad - Find", "owner": 0},
    {"title": "Calc"}]})");
  // Handles follow the fixture depth first: a window, then its children, then the next window.
  // Notepad is 258, its Edit 259, Find 260 and Calc 261.
  const WindowHandle notepad = kFirst, edit = kFirst + 1, find = kFirst + 2,
                     calc = kFirst + 3;
  // Empties the trace so that the list compared below starts with the close.
  TakeRecords();
  ASSERT_TRUE(desktop.PostClose(notepad));
  EXPECT_TRUE(desktop.IsWindow(notepad));  // posted, not yet read

  desktop.Poll();
  // The window goes with its children and the windows it owns; the handle
  // names no window any more.
  for (WindowHandle gone : {notepad, edit, find}) {
    EXPECT_FALSE(desktop.IsWindow(gone)) << gone;
  }
  EXPECT_EQ(desktop.WindowText(notepad), "");
  // The list runs from the topmost window down.
  EXPECT_EQ(desktop.TopLevelWindows(), (Handles{calc, kMain}));
  // Notepad has no owner to fall back on, so activation goes to the topmost shown window that is
  // left.
  EXPECT_EQ(desktop.ActiveWindow(), calc);
  EXPECT_EQ(desktop.FocusWindow(), calc);
  // The owned window gets a destroy record of its own, while the child control 259 goes without
  // one.
  EXPECT_EQ(TakeRecords(), (Records{"window close 258", "window destroy 260",
                                    "window activate 261 \"Calc\""}));
  // A dead handle is refused when posting, not at the next poll.
  EXPECT_FALSE(desktop.PostClose(notepad));
}

TEST_F(SimDesktopEventsTest, CloseCanBeRefusedAndTheMainWindowOnlyAsks) {
  Load(R"({"windows": [{"title": "Editor", "refuses_close": true}]})");
  desktop.PostClose(kFirst);
  // For the main window a close sets a flag and writes a close-request record; the window itself
  // stays.
  desktop.PostClose(kMain);
  desktop.Poll();
  EXPECT_TRUE(desktop.IsWindow(kFirst));
  EXPECT_TRUE(desktop.IsWindow(kMain));
  EXPECT_TRUE(desktop.main_close_requested());
  EXPECT_EQ(TakeRecords(),
            (Records{"window close 258 refused", "window close-request 257"}));
  // Destroying directly does not get round that rule either.
  EXPECT_FALSE(desktop.DestroyWindow(kMain));
}

TEST_F(SimDesktopEventsTest, WindowsOpenAndCloseOnVirtualTime) {
  Load(R"({"windows": [
    {"title": "Setup", "opens_at": 3000, "closes_at": 5000},
    {"title": "Base", "closes_at": 4000}]})");
  // A handle is given when a window opens, not by its place in the fixture. Base is there from the
  // start and gets 258; Setup opens later and gets 259.
  const WindowHandle base = kFirst, setup = kFirst + 1;
  // FixtureWindow maps a fixture index to a handle and gives 0 while that window has not opened.
  EXPECT_EQ(desktop.FixtureWindow(0), 0);
  EXPECT_EQ(desktop.FixtureWindow(1), base);

  PollUntil(2999);
  EXPECT_EQ(desktop.TopLevelWindows(), (Handles{base, kMain}));
  // One more poll finds the opening time of 3000 reached; the window arrives on top and active.
  desktop.Poll();
  EXPECT_EQ(desktop.FixtureWindow(0), setup);
  EXPECT_EQ(desktop.TopLevelWindows().front(), setup);
  EXPECT_EQ(desktop.ActiveWindow(), setup);

  // Base is due at 4000 and Setup at 5000. Setup is active when Base goes, so that close moves no
  // activation; the close of Setup leaves the main window alone to take it.
  PollUntil(5000);
  EXPECT_FALSE(desktop.IsWindow(setup));
  EXPECT_FALSE(desktop.IsWindow(base));
  EXPECT_EQ(desktop.ActiveWindow(), kMain);
  EXPECT_EQ(TakeRecords(), (Records{
                               "window open 259 \"Setup\"",
                               "window activate 259 \"Setup\"",
                               "window close 258",
                               "window close 259",
                               "window activate 257 \"Brisquel - (untitled)\"",
                           }));

  // Time that passes without a poll lets no other program run.
  SimDesktop quiet(clock, trace);
  SimFixture fixture;
  std::string error;
  ASSERT_TRUE(
      ParseSimFixture(R"({"windows": [{"title": "Late", "opens_at": 6000}]})",
                      &fixture, &error));
  ASSERT_TRUE(quiet.Load(fixture, &error));
  // The sleep carries the clock well past 6000, yet the count below stays at 1, the main window,
  // until Poll runs.
  clock.Sleep(10000);
  EXPECT_EQ(quiet.TopLevelWindows().size(), 1u);
  quiet.Poll();
  EXPECT_EQ(quiet.TopLevelWindows().size(), 2u);
}

TEST_F(SimDesktopEventsTest, HandlesAreNeverReusedAndRunOutInsteadOfWrapping) {
  WindowHandle last = kMain;
  for (int i = 0; i < 3; ++i) {
    WindowHandle w = desktop.CreateScriptWindow(Rect{0, 0, 9, 9}, 0);
    EXPECT_GT(w, last);
    ASSERT_TRUE(desktop.DestroyWindow(w));
    EXPECT_FALSE(desktop.IsWindow(w));
    last = w;
  }
  WindowHandle w = last;
  // Each window is destroyed before the next is made, so the loop ends because the handle numbers
  // run out and not because too many windows are open.
  while ((w = desktop.CreateScriptWindow(Rect{0, 0, 9, 9}, 0)) != 0) {
    ASSERT_GT(w, last);
    desktop.DestroyWindow(w);
    last = w;
  }
  // The last handle is 65535. After it creation fails with 0, the value for no window, and goes on
  // failing although no script window is left.
  EXPECT_EQ(last, 0xFFFF);
  EXPECT_EQ(desktop.CreateScriptWindow(Rect{0, 0, 9, 9}, 0), 0);
}

TEST_F(SimDesktopEventsTest, MenuCommandsAreRecordedAndCanOpenOrClose) {
  Load(R"({"windows": [{"title": "Notepad", "active": true, "menu": [
    {"text": "&File", "items": [
      {"text": "&Open...", "id": 10,
       "opens": {"title": "Open", "class": "Dialog"}},
      {"separator": true},
      {"text": "&Recent", "items": [{"text": "a.txt", "id": 20}]},
      {"text": "E&xit", "id": 28, "closes": true}]},
    {"text": "&Help", "id": 90}]}]})");
  const WindowHandle notepad = kFirst;
  // The fields are text, id, separator flag and nested items. Popups and separators have id 0, and
  // the ampersands stay in the text. What a command opens or closes is not part of the item; it
  // shows when the command is sent.
  const std::vector<MenuItem> expected = {
      {"&File",
       0,
       false,
       {{"&Open...", 10, false, {}},
        {"", 0, true, {}},
        {"&Recent", 0, false, {{"a.txt", 20, false, {}}}},
        {"E&xit", 28, false, {}}}},
      {"&Help", 90, false, {}},
  };
  EXPECT_EQ(desktop.MenuBar(notepad), expected);
  EXPECT_TRUE(desktop.MenuBar(kMain).empty());

  // Id 20 sits in a popup inside File, so commands are found at any depth. It neither opens nor
  // closes a window but is still recorded.
  ASSERT_TRUE(desktop.SendMenuCommand(notepad, 20));
  ASSERT_TRUE(desktop.SendMenuCommand(notepad, 10));
  const WindowHandle open = kFirst + 1;
  EXPECT_EQ(desktop.ActiveWindow(), open);
  // A window opened by a command is owned by the window whose menu was used, which is why Exit
  // below takes it along.
  EXPECT_EQ(desktop.Owner(open), notepad);
  EXPECT_EQ(desktop.ClassName(open), "Dialog");
  // A menu command that closes does so within the call; no poll is needed.
  ASSERT_TRUE(desktop.SendMenuCommand(notepad, 28));
  EXPECT_FALSE(desktop.IsWindow(notepad));
  EXPECT_FALSE(desktop.IsWindow(open));  // owned by it
  EXPECT_EQ(TakeRecords(), (Records{
                               "window menu 258 id=20",
                               "window menu 258 id=10",
                               "window open 259 \"Open\"",
                               "window activate 259 \"Open\"",
                               "window menu 258 id=28",
                               "window close 258",
                               "window destroy 259",
                               "window activate 257 \"Brisquel - (untitled)\"",
                           }));
  EXPECT_FALSE(desktop.SendMenuCommand(notepad, 10));
}

TEST_F(SimDesktopEventsTest, MdiMessagesReachTheClientAtTheNextPoll) {
  Load(R"({"windows": [{"title": "Editor", "rect": [0, 0, 399, 299],
    "children": [{"class": "MDICLIENT", "rect": [0, 20, 399, 299],
                  "mdi_children": [{"title": "Doc1"},
                                   {"title": "Doc2", "active": true}]}]}]})");
  // Editor is 258, the client 259, Doc1 260 and Doc2 261.
  const WindowHandle client = kFirst + 1, doc2 = kFirst + 3;
  EXPECT_EQ(desktop.ClassName(kFirst + 2), "MDIChild");
  ASSERT_EQ(desktop.MdiActiveChild(client), doc2);
  EXPECT_EQ(desktop.MdiActiveChild(kFirst + 2), 0);  // Doc1 has no children

  ASSERT_TRUE(desktop.PostMdiMessage(client, MdiMessage::kMaximize, doc2));
  // Both messages are read in the same poll, in the order posted. Tiling after the maximise leaves
  // Doc2 maximised.
  ASSERT_TRUE(desktop.PostMdiMessage(client, MdiMessage::kTile, 0));
  EXPECT_FALSE(desktop.IsZoomed(doc2));
  desktop.Poll();
  EXPECT_TRUE(desktop.IsZoomed(doc2));
  Rect rect;
  desktop.GetWindowRect(doc2, &rect);
  // The stored rectangle is relative to the client, [0,0,399,279]; adding the client's top of 20
  // gives these screen coordinates.
  EXPECT_EQ(rect, (Rect{0, 20, 399, 299}));  // fills the client
  EXPECT_EQ(TakeRecords(),
            (Records{"window mdi 259 maximize 261", "window mdi 259 tile"}));
}

TEST_F(SimDesktopEventsTest, ScriptWindowsLiveUntilDestroyedOrTheirOwnerGoes) {
  Load(R"({"windows": [{"title": "Notepad", "active": true}]})");
  const WindowHandle notepad = kFirst;
  // The active window, Notepad, is passed as the owner, which ties the life of the script window
  // to it.
  WindowHandle w = desktop.CreateScriptWindow(Rect{100, 100, 299, 249},
                                              desktop.ActiveWindow());
  ASSERT_NE(w, 0);
  EXPECT_EQ(desktop.WindowText(w), "UserWindow");
  EXPECT_EQ(desktop.ClassName(w), "VantrelBClass");
  EXPECT_FALSE(desktop.IsVisible(w));  // created hidden
  EXPECT_EQ(desktop.Owner(w), notepad);
  EXPECT_EQ(desktop.NumTasks(), 2);  // it belongs to the program

  // Showing with kShow also activates, so a show record and an activate record follow each other
  // in the trace.
  desktop.ShowWindow(w, ShowCommand::kShow);
  EXPECT_EQ(desktop.ActiveWindow(), w);
  EXPECT_TRUE(desktop.DrawText(w, 5, 6, "Say \"hi\""));
  EXPECT_TRUE(desktop.FillWindow(w, Rgb{255, 128, 0}));
  desktop.PostClose(notepad);
  desktop.Poll();
  EXPECT_FALSE(desktop.IsWindow(w));
  // Drawing on a window that is gone fails and leaves no record.
  EXPECT_FALSE(desktop.DrawText(w, 0, 0, "x"));
  EXPECT_EQ(TakeRecords(), (Records{
                               "window create 259 [100,100,299,249] owner=258",
                               "window show 259 normal",
                               "window activate 259 \"UserWindow\"",
                               "window text 259 5,6 \"Say \\\"hi\\\"\"",
                               "window paint 259 rgb(255,128,0)",
                               "window close 258",
                               "window destroy 259",
                               "window activate 257 \"Brisquel - (untitled)\"",
                           }));
}

TEST_F(SimDesktopEventsTest, BitmapsAreDrawnOnlyWhenTheyCanBeDecoded) {
  WindowHandle w = desktop.CreateScriptWindow(Rect{0, 0, 99, 99}, 0);
  TakeRecords();
  const std::string bitmap = MakeBmp({.width = 2, .height = 3});
  EXPECT_TRUE(desktop.DrawBitmap(w, 3, 4, bitmap));
  // A negative height marks a bitmap stored from the top row down; the record gives the size as
  // 2x3 all the same.
  EXPECT_TRUE(desktop.DrawBitmap(w, 0, 0, MakeBmp({.width = 2, .height = -3})))
      << "top-down";
  EXPECT_FALSE(desktop.DrawBitmap(w, 0, 0, "just text, not a bitmap at all"));
  // Plain text, a bitmap cut off after 30 bytes and a height of 0 each make the call fail without
  // a record.
  EXPECT_FALSE(desktop.DrawBitmap(w, 0, 0, bitmap.substr(0, 30)));
  EXPECT_FALSE(desktop.DrawBitmap(w, 0, 0, MakeBmp({.width = 2, .height = 0})));
  EXPECT_EQ(TakeRecords(), (Records{"window bitmap 258 3,4 2x3",
                                    "window bitmap 258 0,0 2x3"}));
}

TEST_F(SimDesktopEventsTest, ProgramsOpenTheirWindowWithTheShowCommand) {
  Load(R"json({"windows": [{"title": "Base", "active": true}], "programs": [
    {"name": "notepad.exe", "window": {"title": "Notepad - (Untitled)"}},
    {"name": "setup", "delay": 500,
     "window": {"title": "Setup", "closes_at": 1000}},
    {"name": "broken.exe", "fails": true}]})json");
  // Matching ignores the directory, the letter case, a missing .exe and the arguments, so this
  // starts notepad.exe.
  ASSERT_TRUE(desktop.StartProgram("C:\\WINDOWS\\NOTEPAD readme.txt",
                                   ShowCommand::kMinimize));
  const WindowHandle notepad = kFirst + 1;
  EXPECT_TRUE(desktop.IsIconic(notepad));
  EXPECT_EQ(desktop.ActiveWindow(), kFirst);  // minimise does not activate
  // The program itself, Base and Notepad make three tasks.
  EXPECT_EQ(desktop.NumTasks(), 3);

  // The start succeeds at once although the window is due only after the delay of 500.
  ASSERT_TRUE(desktop.StartProgram("\"SETUP.EXE\" /q", ShowCommand::kShow));
  // This program is in the fixture but marked as failing; the next two command lines match no
  // entry.
  EXPECT_FALSE(desktop.StartProgram("broken", ShowCommand::kShow));
  EXPECT_FALSE(desktop.StartProgram("unknown.exe", ShowCommand::kShow));
  EXPECT_FALSE(desktop.StartProgram("", ShowCommand::kShow));
  EXPECT_TRUE(desktop.HasProgram("notepad x"));
  EXPECT_FALSE(desktop.HasProgram("unknown.exe"));
  PollUntil(499);
  // Base, Notepad and the main window; Setup is still waiting.
  EXPECT_EQ(desktop.TopLevelWindows().size(), 3u);
  desktop.Poll();
  const WindowHandle setup = kFirst + 2;
  EXPECT_EQ(desktop.ActiveWindow(), setup);
  PollUntil(1500);
  EXPECT_FALSE(desktop.IsWindow(setup));
  // When Setup closes, Base is activated and not Notepad, because a minimised window is passed
  // over while another one is shown.
  EXPECT_EQ(TakeRecords(), (Records{
                               "window open 259 \"Notepad - (Untitled)\"",
                               "window show 259 minimized",
                               "window open 260 \"Setup\"",
                               "window show 260 normal",
                               "window activate 260 \"Setup\"",
                               "window close 260",
                               "window activate 258 \"Base\"",
                           }));
}

TEST_F(SimDesktopEventsTest, AttentionAndSessionAreRecorded) {
  Load(R"({"end_session": true})");
  EXPECT_TRUE(desktop.FlashWindow(kMain, true));
  EXPECT_TRUE(desktop.FlashWindow(kMain, false));
  // No window has this handle, so the call fails and the list below has no line for it.
  EXPECT_FALSE(desktop.FlashWindow(0x7777, true));
  desktop.MessageBeep(0);
  // The answer comes from end_session in the fixture, and the record says "ends" to match.
  EXPECT_TRUE(desktop.EndSession(1));
  desktop.RecordKey("down vk=0x41 scan=0x1E \"A\"");
  EXPECT_EQ(
      TakeRecords(),
      (Records{"window flash 257 on", "window flash 257 off", "sound beep 0",
               "session end 1 ends", "key 257 down vk=0x41 scan=0x1E \"A\""}));
}

}  // namespace
}  // namespace brisquel
