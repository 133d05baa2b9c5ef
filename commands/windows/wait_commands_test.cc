#include "commands/windows/wait_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/windows/wait_loop.h"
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

class WaitCommandsTest : public ::testing::Test {
 protected:
  WaitCommandsTest() {
    editor_ = desktop().AddWindow("Editor");
    desktop().active = editor_;
    desktop().clock = &host_.clock;
    desktop().on_poll = [this] {
      for (auto& [tick, action] : at_) {
        if (action && host_.clock.ticks >= tick) {
          auto run = std::move(action);
          action = nullptr;
          run();
        }
      }
    };
  }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    start_ = host_.clock.ticks;
    return host_.RunCommand(command, args);
  }
  // Runs `action` at the first poll at or after `tick`.
  void At(uint32_t tick, std::function<void()> action) {
    at_.emplace_back(tick, std::move(action));
  }
  uint32_t Elapsed() const { return host_.clock.ticks - start_; }
  testing::FakeDesktop& desktop() { return host_.desktop; }
  void PressBreak() { host_.break_key.state ^= 1; }

  testing::TestMachine host_;
  WindowHandle editor_ = 0;
  uint32_t start_ = 0;
  std::vector<std::pair<uint32_t, std::function<void()>>> at_;
};

TEST_F(WaitCommandsTest, WaitAloneShowsTheBox) {
  EXPECT_EQ(Run(kWait, {}), kSuccess);
  EXPECT_EQ(host_.dialogs.shown,
            (std::vector<ShownBox>{{"Click OK to continue.", "Brisquel", 0}}));
}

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
    desktop().Find(editor_)->dos = c.dos;
    EXPECT_EQ(Run(kWait, {Num(c.units)}), kSuccess);
    EXPECT_EQ(Elapsed(), c.milliseconds) << c.units << (c.dos ? " dos" : "");
  }
  EXPECT_GT(desktop().polls, 0);
}

TEST_F(WaitCommandsTest, TimedWaitRunsAcrossTheWrapOfTheTickCount) {
  host_.clock.ticks = 0xFFFFFF00u;
  EXPECT_EQ(Run(kWait, {Num(2)}), kSuccess);
  EXPECT_EQ(Elapsed(), 1980u);
  EXPECT_EQ(host_.clock.ticks, 1980u - 0x100u);
}

TEST_F(WaitCommandsTest, BreakEndsEveryWaitingFormWithinAPass) {
  WindowHandle other = desktop().AddWindow("Other");
  const std::vector<std::vector<Arg>> forms = {
      {Num(30)},
      {Word("UNTIL"), Str("Calculator"), Word("OPENS")},
      {Word("UNTIL"), Str("Other"), Word("CLOSES")},
      {Word("UNTIL"), Str("Other"), Word("MAXIMIZES")},
      {Word("UNTIL"), Str("Other"), Word("minimizes")},
      {Word("CLOSURE")},
  };
  for (const std::vector<Arg>& form : forms) {
    desktop().Find(other)->zoomed = false;
    desktop().active = editor_;
    At(host_.clock.ticks + 500, [this] { PressBreak(); });
    EXPECT_EQ(Run(kWait, form), kUserBreak);
    EXPECT_GE(Elapsed(), 500u);
    EXPECT_LE(Elapsed(), 500u + 2 * kWaitRestMilliseconds);
    host_.break_key.state = host_.machine.runner.breakSnapshot;
  }
}

TEST_F(WaitCommandsTest, WaitUntilOpensEndsWhenTheWindowAppears) {
  At(5000, [this] { desktop().AddWindow("Calculator"); });
  EXPECT_EQ(Run(kWait, {Word("until"), Str("calc"), Word("Opens")}), kSuccess);
  EXPECT_GE(Elapsed(), 5000u);
  EXPECT_LE(Elapsed(), 5000u + kWaitRestMilliseconds);
}

TEST_F(WaitCommandsTest, WaitUntilWatchesTheWindowFoundAtTheStart) {
  WindowHandle other = desktop().AddWindow("Other");
  struct Case {
    const char* word;
    bool starts_iconic;
    std::function<void(testing::FakeWindow*)> change;
  };
  const std::vector<Case> cases = {
      {"MAXIMIZES", false, [](testing::FakeWindow* w) { w->zoomed = true; }},
      {"MINIMIZES", false, [](testing::FakeWindow* w) { w->iconic = true; }},
      {"WINDOWS", true, [](testing::FakeWindow* w) { w->iconic = false; }},
  };
  for (const Case& c : cases) {
    desktop().Find(other)->zoomed = false;
    desktop().Find(other)->iconic = c.starts_iconic;
    const uint32_t when = host_.clock.ticks + 2000;
    At(when,
       [this, other, change = c.change] { change(desktop().Find(other)); });
    EXPECT_EQ(Run(kWait, {Word("UNTIL"), Str("Oth"), Word(c.word)}), kSuccess);
    EXPECT_GE(Elapsed(), 2000u) << c.word;
    EXPECT_LE(Elapsed(), 2000u + kWaitRestMilliseconds) << c.word;
  }
  // Each wait gave the keyboard focus to the active window first.
  EXPECT_EQ(desktop().events,
            std::vector<std::string>(3, "focus " + std::to_string(editor_)));
}

TEST_F(WaitCommandsTest, WaitUntilClosesEndsWhenTheWindowIsGone) {
  WindowHandle other = desktop().AddWindow("Other");
  At(3000, [this, other] {
    std::erase_if(desktop().windows, [other](const testing::FakeWindow& w) {
      return w.handle == other;
    });
  });
  EXPECT_EQ(Run(kWait, {Word("UNTIL"), Str("Other"), Word("CLOSES")}),
            kSuccess);
  EXPECT_GE(Elapsed(), 3000u);
  EXPECT_LE(Elapsed(), 3000u + kWaitRestMilliseconds);
}

TEST_F(WaitCommandsTest, WaitUntilReturnsAtOnceWhenThereIsNothingToWaitFor) {
  desktop().AddWindow("Other");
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
  EXPECT_EQ(desktop().polls, 0);
}

TEST_F(WaitCommandsTest, WaitClosureFollowsTheWindowActiveAtTheStart) {
  WindowHandle other = desktop().AddWindow("Other");
  At(2000, [this, other] { desktop().active = other; });
  At(4000, [this] {
    std::erase_if(desktop().windows, [this](const testing::FakeWindow& w) {
      return w.handle == editor_;
    });
  });
  EXPECT_EQ(Run(kWait, {Word("Closure")}), kSuccess);
  EXPECT_GE(Elapsed(), 4000u);
  EXPECT_LE(Elapsed(), 4000u + kWaitRestMilliseconds);

  desktop().active = 0;
  EXPECT_EQ(Run(kWait, {Word("CLOSURE")}), kSuccess);
  EXPECT_EQ(Elapsed(), 0u);
}

// Remembers each wait that gave up.
class RecordingWaitLimit final : public WaitLimit {
 public:
  explicit RecordingWaitLimit(uint32_t milliseconds)
      : milliseconds_(milliseconds) {}
  uint32_t Milliseconds() override { return milliseconds_; }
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
  host_.host.wait_limit = &limit;
  host_.script.SetText("Beep 1\nWait Until \"Other\" Maximizes\n");
  host_.machine.runner.nextLine = 2;
  desktop().AddWindow("Other window");
  struct Case {
    std::vector<Arg> args;
    std::string what;
  };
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
    // Measured on the tick count, to the millisecond.
    EXPECT_EQ(Elapsed(), 5000u) << c.what;
    EXPECT_EQ(limit.reached,
              std::vector<std::string>{"2 [Wait Until \"Other\" Maximizes] " +
                                       c.what});
  }
  // The Break key was never touched: the job ends as a break would only
  // because the command says so.
  EXPECT_FALSE(host_.machine.BreakPressed());
}

TEST_F(WaitCommandsTest, WaitLimitLeavesWaitsThatEndInTimeAndTimedWaits) {
  RecordingWaitLimit limit(5000);
  host_.host.wait_limit = &limit;
  // A condition met when the limit comes is met: it is asked once more.
  At(5000, [this] { desktop().AddWindow("Calculator"); });
  EXPECT_EQ(Run(kWait, {Word("UNTIL"), Str("Calc"), Word("OPENS")}), kSuccess);
  EXPECT_EQ(Elapsed(), 5000u);
  // A timed wait ends by itself, however long it is.
  EXPECT_EQ(Run(kWait, {Num(10)}), kSuccess);
  EXPECT_EQ(Elapsed(), 9900u);
  EXPECT_TRUE(limit.reached.empty());
}

TEST_F(WaitCommandsTest, WaitRefusesBadArguments) {
  desktop().AddWindow("Other");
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
  WindowHandle other = desktop().AddWindow("Other");
  const std::string id = std::to_string(other);
  EXPECT_EQ(Run(kFlash, {Str("oth"), Num(2)}), kSuccess);
  EXPECT_EQ(desktop().events,
            (std::vector<std::string>{
                "flash " + id + " on @0", "flash " + id + " off @760",
                "flash " + id + " on @1520", "flash " + id + " off @2280"}));
  EXPECT_EQ(Elapsed(), 3040u);
}

TEST_F(WaitCommandsTest, FlashChoosesItsCountAndWindowFromTheArguments) {
  WindowHandle other = desktop().AddWindow("Other");
  struct Case {
    std::vector<Arg> args;
    WindowHandle window;
    int flashes;
  };
  const std::vector<Case> cases = {
      // A title that finds nothing flashes the active window.
      {{Num(3), Str("Calculator")}, editor_, 3},
      {{Str("Calculator"), Str("Other"), Num(1)}, other, 1},
      {{Str("Other"), Str(""), Num(1)}, other, 1},
      {{Num(-1), Num(2), Num(5)}, editor_, 2},
      {{Num(0), Str("Other")}, other, 0},
      {{Num(-3)}, editor_, 0},
      {{Num(16384)}, editor_, 0},  // 2n does not fit 16 bits
      {{Word("x"), Handle(other), Num(1)}, editor_, 1},
  };
  for (const Case& c : cases) {
    desktop().events.clear();
    EXPECT_EQ(Run(kFlash, c.args), kSuccess);
    ASSERT_EQ(desktop().events.size(), 2u * c.flashes);
    for (const std::string& event : desktop().events) {
      EXPECT_EQ(event.find("flash " + std::to_string(c.window) + " "), 0u)
          << event;
    }
    EXPECT_EQ(Elapsed(), 1520u * c.flashes);
  }
}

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
  EXPECT_TRUE(desktop().events.empty());
}

TEST_F(WaitCommandsTest, BeepSoundsEvery760Milliseconds) {
  EXPECT_EQ(Run(kBeep, {Num(3)}), kSuccess);
  EXPECT_EQ(desktop().events, (std::vector<std::string>{
                                  "beep 0 @0", "beep 0 @760", "beep 0 @1520"}));
  EXPECT_EQ(Elapsed(), 2280u);
}

TEST_F(WaitCommandsTest, BeepCountsOnlyAShortNumberOtherThanMinusOne) {
  const std::vector<std::pair<std::vector<Arg>, int>> cases = {
      {{Str("loud")}, 0},
      {{Num(0)}, 0},
      {{Num(-2)}, 0},
      {{Num(-1), Num(2)}, 2},
      {{Num(70000), Num(1)}, 1},
  };
  for (const auto& [args, beeps] : cases) {
    desktop().events.clear();
    EXPECT_EQ(Run(kBeep, args), kSuccess);
    EXPECT_EQ(desktop().events.size(), static_cast<size_t>(beeps));
  }
  EXPECT_EQ(Run(kBeep, {}), kMissingParameter);
}

}  // namespace
}  // namespace brisquel
