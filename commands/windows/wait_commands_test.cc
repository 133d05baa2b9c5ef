/*
 * Runs WAIT, FLASH and BEEP through a simulated machine whose clock is virtual, so waits of many
 * seconds can be checked to the millisecond. The fixture stacks two desktop wrappers on the
 * simulated desktop: one changes the world at a chosen time while a command is still waiting, the
 * other notes when each flash or beep came. A test first schedules its change, then runs the
 * command, which returns when the wait is over, and then reads the elapsed time and the records.
 * Records and clock carry on from one run to the next, so loops over cases empty or re-read them
 * each time.
 */
#include "commands/windows/wait_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/windows/wait_loop.h"
#include "host/desktop_wrapper.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Handle;
using testing::Num;
using testing::ShownBox;
using testing::Str;
using testing::Word;

constexpr std::string_view kBeep = "BEEP";
constexpr std::string_view kWait = "WAIT";
constexpr std::string_view kFlash = "FLASH";

// The editor (258) is active, above another window (259) and a DOS prompt
// (260); Brisquel's main window is below them all.
constexpr std::string_view kDesktop = R"({"windows": [
  {"title": "Editor", "active": true},
  {"title": "Other window"},
  {"title": "DOS Prompt", "dos": true}
]})";

// Runs what a test asks for at the first poll at or after its time (in
// virtual milliseconds since the run began), once the desktop has polled;
// counts the polls.
class PollHooks final : public DesktopWrapper {
 public:
  PollHooks(SimDesktop& desktop, SimClock& clock)
      : DesktopWrapper(desktop), clock_(clock) {}
  // `when` is absolute virtual time, not a delay. An action must not call At() itself: Poll() is
  // walking the vector then, and growing it would invalidate that walk.
  void At(uint64_t when, std::function<void()> action) {
    actions_.emplace_back(when, std::move(action));
  }
  void Poll() override {
    ++polls;
    // The desktop polls first, so an action sees the state and the time this poll has brought
    // about. A command that tests its condition after polling then sees the action's change in the
    // same pass.
    DesktopWrapper::Poll();
    for (auto& [when, action] : actions_) {
      if (action && clock_.Elapsed() >= when) {
        // The entry is emptied before the action runs, so each action runs once, even if it leads
        // to another poll. A moved-from std::function has no specified content, hence the explicit
        // null that the check above relies on.
        auto run = std::move(action);
        action = nullptr;
        run();
      }
    }
  }
  int polls = 0;

 private:
  SimClock& clock_;
  std::vector<std::pair<uint64_t, std::function<void()>>> actions_;
};

// Notes the virtual time of every flash and beep; the desktop records what
// they were.
class TimedAttention final : public DesktopWrapper {
 public:
  TimedAttention(DesktopWrapper& next, SimClock& clock)
      : DesktopWrapper(next), clock_(clock) {}
  bool FlashWindow(WindowHandle window, bool invert) override {
    // Noted before the call is passed on, so it is the moment the step begins; the 760 ms pause
    // comes after it.
    times.push_back(clock_.Elapsed());
    return DesktopWrapper::FlashWindow(window, invert);
  }
  void MessageBeep(int type) override {
    times.push_back(clock_.Elapsed());
    DesktopWrapper::MessageBeep(type);
  }
  std::vector<uint64_t> times;

 private:
  SimClock& clock_;
};

// Commands reach the desktop through attention_, then hooks_, then the simulated desktop, while
// tests that call host_.desktop directly bypass both wrappers. Derived fixtures change only the
// windows the desktop starts with.
class WaitCommandsTest : public ::testing::Test {
 protected:
  explicit WaitCommandsTest(std::string_view desktop = kDesktop)
      : host_(desktop) {
    // The wrappers are members, so they are fully built by the time this body runs. Emptying the
    // records afterwards leaves each test only what it causes itself.
    host_.WrapDesktop(attention_);
    host_.TakeRecords();
  }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    // Two clocks are sampled: the 32-bit tick count that the commands use, which may wrap, and the
    // 64-bit virtual time that the wrappers use. Hooks and the poll count are not reset here, so
    // an action scheduled before Run() stays in place.
    start_ = host_.clock.TickCount();
    start_elapsed_ = host_.clock.Elapsed();
    attention_.times.clear();
    return host_.RunCommand(command, args);
  }
  // Runs `action` at the first poll at or after `milliseconds` from now.
  void After(uint32_t milliseconds, std::function<void()> action) {
    // Has to be called before Run(), which does not return until the command is finished.
    hooks_.At(host_.clock.Elapsed() + milliseconds, std::move(action));
  }
  // On the tick count, since the last Run() began.
  uint32_t Elapsed() { return host_.clock.TickCount() - start_; }
  // The times of the flashes and beeps of the last Run(), from its start.
  std::vector<uint64_t> AttentionTimes() const {
    std::vector<uint64_t> times;
    for (uint64_t t : attention_.times) times.push_back(t - start_elapsed_);
    return times;
  }
  // Flips the lowest bit, since a break is a change of the key's state and not a particular value.
  // A second press would bring the old state back.
  void PressBreak() { host_.break_key.state ^= 1; }

  // The order of these members matters: hooks_ refers to host_, attention_ refers to hooks_, and
  // the window handles are read from host_.
  testing::TestMachine host_;
  PollHooks hooks_{host_.desktop, host_.clock};
  TimedAttention attention_{hooks_, host_.clock};
  const WindowHandle editor_ = host_.Window(0);
  const WindowHandle other_ = host_.Window(1);
  const WindowHandle dos_prompt_ = host_.Window(2);
  uint32_t start_ = 0;
  uint64_t start_elapsed_ = 0;
};

// As kDesktop, and a calculator (261) opens after 5 s.
constexpr std::string_view kCalculatorLater = R"({"windows": [
  {"title": "Editor", "active": true},
  {"title": "Other window"},
  {"title": "DOS Prompt", "dos": true},
  {"title": "Calculator", "opens_at": 5000}
]})";

class WaitForCalculatorTest : public WaitCommandsTest {
 protected:
  WaitForCalculatorTest() : WaitCommandsTest(kCalculatorLater) {}
};

// The editor (258) is active above another window (259), which closes after
// 3 s.
class WaitForCloseTest : public WaitCommandsTest {
 protected:
  WaitForCloseTest()
      : WaitCommandsTest(R"({"windows": [
      {"title": "Editor", "active": true},
      {"title": "Other window", "closes_at": 3000}]})") {}
};

// The editor (258) is active; after 2 s another window opens and becomes
// active, after 4 s the editor closes.
class WaitForClosureTest : public WaitCommandsTest {
 protected:
  WaitForClosureTest()
      : WaitCommandsTest(R"({"windows": [
      {"title": "Editor", "active": true, "closes_at": 4000},
      {"title": "Other", "opens_at": 2000}]})") {}
};

TEST_F(WaitCommandsTest, WaitAloneShowsTheBox) {
  EXPECT_EQ(Run(kWait, {}), kSuccess);
  EXPECT_EQ(host_.dialogs.shown,
            (std::vector<ShownBox>{{"Click OK to continue.", "Brisquel", 0}}));
}

// Only the units after the first depend on the program: three units take 990 + 2 * 990 = 2970 ms,
// or 990 + 2 * 90 = 1170 ms for a DOS window. One unit is 990 ms for both, and zero or negative
// units return before a deadline is worked out.
TEST_F(WaitCommandsTest, TimedWaitLastsItsUnitsExactly) {
  struct Case {
    int32_t units;
    bool dos;
    uint32_t milliseconds;
  };
  const std::vector<Case> cases = {
      {1, false, 990}, {3, false, 2970}, {3, true, 1170},
      {1, true, 990},  {0, false, 0},    {-4, false, 0},
  };
  for (const Case& c : cases) {
    // The unit is the one of the active window's program.
    host_.desktop.SetActiveWindow(c.dos ? dos_prompt_ : editor_);
    EXPECT_EQ(Run(kWait, {Num(c.units)}), kSuccess);
    EXPECT_EQ(Elapsed(), c.milliseconds) << c.units << (c.dos ? " dos" : "");
  }
  // Shows that the desktop was polled during the waits and not merely slept through.
  EXPECT_GT(hooks_.polls, 0);
}

TEST_F(WaitCommandsTest, TimedWaitRunsAcrossTheWrapOfTheTickCount) {
  // Starts 0x100 ticks short of the wrap. The deadline becomes 1980 - 256 = 1724, numerically
  // below the start, so a plain comparison of now and deadline would end the wait at once. It has
  // to be set before Run() samples the start.
  host_.clock.SetStartTicks(0xFFFFFF00u);
  EXPECT_EQ(Run(kWait, {Num(2)}), kSuccess);
  EXPECT_EQ(Elapsed(), 1980u);
  EXPECT_EQ(host_.clock.TickCount(), 1980u - 0x100u);
}

TEST_F(WaitCommandsTest, BreakEndsEveryWaitingFormWithinAPass) {
  const std::vector<std::vector<Arg>> forms = {
      {Num(30)},
      {Word("UNTIL"), Str("Calculator"), Word("OPENS")},
      {Word("UNTIL"), Str("Other"), Word("CLOSES")},
      {Word("UNTIL"), Str("Other"), Word("MAXIMIZES")},
      {Word("UNTIL"), Str("Other"), Word("minimizes")},
      {Word("CLOSURE")},
  };
  for (const std::vector<Arg>& form : forms) {
    After(500, [this] { PressBreak(); });
    EXPECT_EQ(Run(kWait, form), kUserBreak);
    EXPECT_GE(Elapsed(), 500u);
    // The key may change up to one rest after the 500 ms mark, as the hook needs a poll to run. A
    // timed wait looks at the key only at the top of its loop, after one more rest, which makes
    // two; a condition wait looks right after the poll.
    EXPECT_LE(Elapsed(), 500u + 2 * kWaitRestMilliseconds);
    // Puts the key back to the state the runner compares with, or the next form would begin with a
    // break already pending.
    host_.break_key.state = host_.machine.runner.breakSnapshot;
  }
}

TEST_F(WaitForCalculatorTest, WaitUntilOpensEndsWhenTheWindowAppears) {
  EXPECT_EQ(Run(kWait, {Word("until"), Str("calc"), Word("Opens")}), kSuccess);
  EXPECT_GE(Elapsed(), 5000u);
  EXPECT_LE(Elapsed(), 5000u + kWaitRestMilliseconds);
}

TEST_F(WaitCommandsTest, WaitUntilWatchesTheWindowFoundAtTheStart) {
  struct Case {
    const char* word;
    ShowCommand starts;
    ShowCommand change;
  };
  // Each starting state must not meet the condition yet, otherwise the first poll would end the
  // wait before the change at 2000 ms.
  const std::vector<Case> cases = {
      {"MAXIMIZES", ShowCommand::kShowNoActivate, ShowCommand::kShowMaximized},
      {"MINIMIZES", ShowCommand::kShowNoActivate,
       ShowCommand::kShowMinNoActive},
      {"WINDOWS", ShowCommand::kShowMinNoActive, ShowCommand::kShowNoActivate},
  };
  for (const Case& c : cases) {
    host_.desktop.SetActiveWindow(editor_);
    host_.desktop.ShowWindow(other_, c.starts);
    host_.TakeRecords();
    std::vector<std::string> before_change;
    After(2000, [&, change = c.change] {
      // Taken before the change is made, so that the change's own record stays out of the
      // comparison.
      before_change = host_.TakeRecords("window");
      host_.desktop.ShowWindow(other_, change);
    });
    EXPECT_EQ(Run(kWait, {Word("UNTIL"), Str("Oth"), Word(c.word)}), kSuccess);
    EXPECT_GE(Elapsed(), 2000u) << c.word;
    EXPECT_LE(Elapsed(), 2000u + kWaitRestMilliseconds) << c.word;
    // The wait gave the keyboard focus to the active window first, and did
    // nothing else to the desktop.
    EXPECT_EQ(before_change, std::vector<std::string>{"window focus " +
                                                      std::to_string(editor_)})
        << c.word;
  }
}

TEST_F(WaitForCloseTest, WaitUntilClosesEndsWhenTheWindowIsGone) {
  EXPECT_EQ(Run(kWait, {Word("UNTIL"), Str("Other"), Word("CLOSES")}),
            kSuccess);
  EXPECT_GE(Elapsed(), 3000u);
  EXPECT_LE(Elapsed(), 3000u + kWaitRestMilliseconds);
}

// OPENS has nothing to wait for when the title already finds a window, the other words when it
// finds none. Both cases return before the polling loop, which polls ahead of its first test, so a
// poll count of zero proves the loop was never entered.
TEST_F(WaitCommandsTest, WaitUntilReturnsAtOnceWhenThereIsNothingToWaitFor) {
  const std::vector<std::vector<Arg>> forms = {
      {Word("UNTIL"), Str("Other"), Word("OPENS")},
      {Word("UNTIL"), Str("Calculator"), Word("CLOSES")},
      {Word("UNTIL"), Str("Calculator"), Word("MAXIMIZES")},
      {Word("UNTIL"), Str("Calculator"), Word("MINIMIZES")},
      {Word("UNTIL"), Str("Calculator"), Word("WINDOWS")},
  };
  for (const std::vector<Arg>& form : forms) {
    EXPECT_EQ(Run(kWait, form), kSuccess);
    EXPECT_EQ(Elapsed(), 0u);
  }
  EXPECT_EQ(hooks_.polls, 0);
}

// Another window becomes active at 2000 ms, yet the wait lasts until the editor closes at 4000 ms,
// because the handle is read once at the start.
TEST_F(WaitForClosureTest, WaitClosureFollowsTheWindowActiveAtTheStart) {
  EXPECT_EQ(Run(kWait, {Word("Closure")}), kSuccess);
  EXPECT_GE(Elapsed(), 4000u);
  EXPECT_LE(Elapsed(), 4000u + kWaitRestMilliseconds);

  // No window is active.
  testing::TestMachine idle(R"({"main_window": {"state": "hidden"}})");
  const uint32_t start = idle.clock.TickCount();
  EXPECT_EQ(idle.RunCommand(kWait, {Word("CLOSURE")}), kSuccess);
  EXPECT_EQ(idle.clock.TickCount() - start, 0u);
}

// Remembers each wait that gave up.
class RecordingWaitLimit final : public WaitLimit {
 public:
  explicit RecordingWaitLimit(uint32_t milliseconds)
      : milliseconds_(milliseconds) {}
  uint32_t Milliseconds() override { return milliseconds_; }
  // Copies the texts into one string, as the views are only sure to last for the call.
  void Reached(int line, std::string_view line_text,
               std::string_view what) override {
    reached.push_back(std::to_string(line) + " [" + std::string(line_text) +
                      "] " + std::string(what));
  }
  std::vector<std::string> reached;

 private:
  uint32_t milliseconds_;
};

TEST_F(WaitCommandsTest, WaitLimitEndsConditionWaitsAndSaysWhatTheyAwaited) {
  RecordingWaitLimit limit(5000);
  // The host keeps a plain pointer to this local object, so no command may run once the test body
  // has ended.
  host_.host.wait_limit = &limit;
  host_.script.SetText("Beep 1\nWait Until \"Other\" Maximizes\n");
  // The line reported is nextLine itself, and its text is fetched with index nextLine - 1, so 2
  // gives the second line. Run() passes its arguments directly, so that text is the same for every
  // case, whatever the command waits for.
  host_.machine.runner.nextLine = 2;
  struct Case {
    std::vector<Arg> args;
    std::string what;
  };
  // The titles are the script's, not the windows' ("Other window").
  const std::vector<Case> cases = {
      {{Word("UNTIL"), Str("Calc"), Word("OPENS")},
       "a window \"Calc\" to open"},
      {{Word("UNTIL"), Str("Other"), Word("CLOSES")},
       "the window \"Other\" to close"},
      {{Word("UNTIL"), Str("Other"), Word("MAXIMIZES")},
       "the window \"Other\" to be maximized"},
      {{Word("UNTIL"), Str("Other"), Word("MINIMIZES")},
       "the window \"Other\" to be minimized"},
      {{Word("CLOSURE")}, "the active window \"Editor\" to close"},
  };
  for (const Case& c : cases) {
    limit.reached.clear();
    EXPECT_EQ(Run(kWait, c.args), kUserBreak) << c.what;
    // Measured on the tick count, to the millisecond: the last rest ends on
    // the limit, and the condition is asked once more after a poll.
    EXPECT_EQ(Elapsed(), 5000u + SimDesktop::kPollMilliseconds) << c.what;
    EXPECT_EQ(limit.reached,
              std::vector<std::string>{"2 [Wait Until \"Other\" Maximizes] " +
                                       c.what});
  }
  // The Break key was never touched: the job ends as a break would only
  // because the command says so.
  EXPECT_FALSE(host_.machine.BreakPressed());
}

// The calculator opens exactly when the limit comes. The condition is tested before the limit in
// each pass, so the wait still succeeds.
TEST_F(WaitForCalculatorTest, WaitLimitLeavesWaitsThatEndInTimeAndTimedWaits) {
  RecordingWaitLimit limit(5000);
  host_.host.wait_limit = &limit;
  // A condition met when the limit comes is met: it is asked once more.
  EXPECT_EQ(Run(kWait, {Word("UNTIL"), Str("Calc"), Word("OPENS")}), kSuccess);
  EXPECT_EQ(Elapsed(), 5000u + SimDesktop::kPollMilliseconds);
  // A timed wait ends by itself, however long it is.
  EXPECT_EQ(Run(kWait, {Num(10)}), kSuccess);
  EXPECT_EQ(Elapsed(), 9900u);
  EXPECT_TRUE(limit.reached.empty());
}

// 40000 is not a short number and so matches none of the forms. OPEN and OPENSS show that a
// condition word must match in full, and an empty title has a result code of its own.
TEST_F(WaitCommandsTest, WaitRefusesBadArguments) {
  const std::vector<std::pair<std::vector<Arg>, ResultCode>> cases = {
      {{Num(40000)}, kInvalidParameter},
      {{Str("3")}, kInvalidParameter},
      {{Handle(editor_)}, kInvalidParameter},
      {{Word("SOON")}, kInvalidParameter},
      {{Word("UNTIL")}, kInvalidParameter},
      {{Word("UNTIL"), Str("Other")}, kInvalidParameter},
      {{Word("UNTIL"), Word("Other"), Word("OPENS")}, kInvalidParameter},
      {{Word("UNTIL"), Str("Other"), Str("OPENS")}, kInvalidParameter},
      {{Word("UNTIL"), Str("Other"), Word("OPEN")}, kInvalidParameter},
      {{Word("UNTIL"), Str("Other"), Word("OPENSS")}, kInvalidParameter},
      {{Word("UNTIL"), Str(""), Word("OPENS")}, kEmptyString},
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(Run(kWait, args), code);
    EXPECT_EQ(Elapsed(), 0u);
  }
}

TEST_F(WaitCommandsTest, FlashInvertsAndRestoresEvery760Milliseconds) {
  const std::string id = std::to_string(other_);
  EXPECT_EQ(Run(kFlash, {Str("oth"), Num(2)}), kSuccess);
  EXPECT_EQ(host_.TakeRecords("window"),
            (std::vector<std::string>{
                "window flash " + id + " on", "window flash " + id + " off",
                "window flash " + id + " on", "window flash " + id + " off"}));
  // Two flashes make four steps, even ones inverting and odd ones restoring. The last step is
  // followed by a pause too, so the command takes 4 * 760 = 3040 ms although its last step begins
  // at 2280.
  EXPECT_EQ(AttentionTimes(), (std::vector<uint64_t>{0, 760, 1520, 2280}));
  EXPECT_EQ(Elapsed(), 3040u);
}

// The search for a title stops at the first window found, so an empty title after "Other" is never
// looked at. The count is the first short number other than -1, here 2 and not 5. For 16384 the
// step count 32768 becomes -32768 as a 16-bit value, and the loop does not start. Words and
// handles are passed over, so the handle of the other window does not choose it.
TEST_F(WaitCommandsTest, FlashChoosesItsCountAndWindowFromTheArguments) {
  struct Case {
    std::vector<Arg> args;
    WindowHandle window;
    int flashes;
  };
  const std::vector<Case> cases = {
      // A title that finds nothing flashes the active window.
      {{Num(3), Str("Calculator")}, editor_, 3},
      {{Str("Calculator"), Str("Other"), Num(1)}, other_, 1},
      {{Str("Other"), Str(""), Num(1)}, other_, 1},
      {{Num(-1), Num(2), Num(5)}, editor_, 2},
      {{Num(0), Str("Other")}, other_, 0},
      {{Num(-3)}, editor_, 0},
      {{Num(16384)}, editor_, 0},  // 2n does not fit 16 bits
      {{Word("x"), Handle(other_), Num(1)}, editor_, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(kFlash, c.args), kSuccess);
    const std::vector<std::string> records = host_.TakeRecords("window");
    // An assertion that stops the test, with one record for each half of a flash. The text
    // searched for below ends in a space, so a handle that merely begins with the same digits does
    // not match.
    ASSERT_EQ(records.size(), 2u * c.flashes);
    for (const std::string& record : records) {
      EXPECT_EQ(record.find("window flash " + std::to_string(c.window) + " "),
                0u)
          << record;
    }
    EXPECT_EQ(Elapsed(), 1520u * c.flashes);
  }
}

// The title is looked up before the count, so an empty title skips the line even when a count is
// given. "Calculator" finds no window, which lets the search go on to the empty title behind it.
TEST_F(WaitCommandsTest, FlashWithoutCountOrWithAnEarlyEmptyTitle) {
  const std::vector<std::pair<std::vector<Arg>, ResultCode>> cases = {
      {{}, kMissingParameter},
      {{Str("Editor")}, kMissingParameter},
      {{Num(-1)}, kMissingParameter},
      {{Num(100000)}, kMissingParameter},
      {{Num(2), Str("")}, kSkippedLine},
      {{Str("Calculator"), Str(""), Num(2)}, kSkippedLine},
  };
  for (const auto& [args, code] : cases) {
    EXPECT_EQ(Run(kFlash, args), code);
  }
  EXPECT_EQ(host_.TakeRecords("window"), std::vector<std::string>{});
}

TEST_F(WaitCommandsTest, BeepSoundsEvery760Milliseconds) {
  EXPECT_EQ(Run(kBeep, {Num(3)}), kSuccess);
  EXPECT_EQ(host_.TakeRecords("sound"),
            (std::vector<std::string>(3, "sound beep 0")));
  EXPECT_EQ(AttentionTimes(), (std::vector<uint64_t>{0, 760, 1520}));
  // The third beep is followed by its pause as well: 3 * 760 = 2280 ms.
  EXPECT_EQ(Elapsed(), 2280u);
}

// Without a usable count BEEP succeeds silently, where FLASH reports a missing parameter: the -1
// that stands for no count simply runs the loop zero times. Only an empty argument list is
// refused. 70000 is not a short number, so the 1 after it is used.
TEST_F(WaitCommandsTest, BeepCountsOnlyAShortNumberOtherThanMinusOne) {
  const std::vector<std::pair<std::vector<Arg>, int>> cases = {
      {{Str("loud")}, 0},
      {{Num(0)}, 0},
      {{Num(-2)}, 0},
      {{Num(-1), Num(2)}, 2},
      {{Num(70000), Num(1)}, 1},
  };
  for (const auto& [args, beeps] : cases) {
    EXPECT_EQ(Run(kBeep, args), kSuccess);
    EXPECT_EQ(host_.TakeRecords("sound").size(), static_cast<size_t>(beeps));
  }
  EXPECT_EQ(Run(kBeep, {}), kMissingParameter);
}

}  // namespace
}  // namespace brisquel
