/*
 * Sends MOUSE statements to a test host and compares the mouse records it leaves with the expected
 * text. The fixture wraps the host's desktop in a counter, so that the tests also see the one poll
 * after each event. Move rows share the fixture's host and set the pointer and the speed afresh,
 * button rows build a new machine each, and the bad-argument rows run in sequence with one check
 * at the end that nothing was sent.
 */
#include "commands/system/mouse_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/desktop_wrapper.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::MakeStatement;
using testing::Num;
using testing::Str;
using testing::Word;
using Records = std::vector<std::string>;

constexpr std::string_view kMouse = "MOUSE";

// Counts the polls through which the handler lets other programs see each
// event.
class PollCounter final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  int polls = 0;
  void Poll() override {
    ++polls;
    DesktopWrapper::Poll();
  }
};

class MouseCommandTest : public ::testing::Test {
 protected:
  MouseCommandTest() { host_.WrapDesktop(desktop_); }

  ResultCode Mouse(const std::vector<Arg>& args) {
    return host_.RunCommand(kMouse, args);
  }
  // No value removes the entry, so that the handler falls back on its own default of "0". The key
  // begins with a bar because the file part is empty for WIN.INI.
  void SetSpeed(std::optional<std::string> speed) {
    if (speed) {
      host_.profiles.entries["|windows|mousespeed"] = *speed;
    } else {
      host_.profiles.entries.erase("|windows|mousespeed");
    }
  }
  Records TakeRecords() { return host_.TakeRecords(); }

  testing::TestMachine host_;
  // Must stay below host_: it is built around host_.desktop, which has to exist first.
  PollCounter desktop_{host_.desktop};
};

TEST_F(MouseCommandTest, MoveDividesTheDistanceByTwiceTheMouseSpeed) {
  struct Case {
    Point from;
    std::optional<std::string> speed;
    int16_t x, y;
    std::string record;
  };
  // Speed 1 makes the divisor 2: from (40,60) to (100,100) the step is 60/2 = 30 and 40/2 = 20,
  // ending at 70,80. The huge speed is held at 32767, so the divisor is 65534 and 32727/65534
  // truncates to 0. In the last row -32768 - 100 = -32868 is held at -32768.
  const Case cases[] = {
      {{40, 60}, "0", 100, 100, "mouse move +60,+40 at 100,100"},
      {{40, 60}, std::nullopt, 100, 100, "mouse move +60,+40 at 100,100"},
      {{40, 60}, "1", 100, 100, "mouse move +30,+20 at 70,80"},
      {{40, 60}, "2", 100, 100, "mouse move +15,+10 at 55,70"},
      {{40, 60}, " 2 ", 100, 100, "mouse move +15,+10 at 55,70"},
      // Truncated toward zero.
      {{17, 60}, "1", 10, 60, "mouse move -3,+0 at 14,60"},
      {{40, 60}, "3", 40, 47, "mouse move +0,-2 at 40,58"},
      // What is not a positive number counts as 0.
      {{40, 60}, "fast", 100, 100, "mouse move +60,+40 at 100,100"},
      {{40, 60}, "-2", 100, 100, "mouse move +60,+40 at 100,100"},
      {{40, 60}, "99999999999", 32767, 60, "mouse move +0,+0 at 40,60"},
      // The pointer stops at the screen's edges.
      {{600, 400}, "0", 700, 500, "mouse move +100,+100 at 639,479"},
      // A far target keeps its direction: the step stops at 16 bits.
      {{100, 0}, "0", -32768, 0, "mouse move -32768,+0 at 0,0"},
  };
  for (const Case& c : cases) {
    host_.mouse.SetPosition(c.from);
    SetSpeed(c.speed);
    // Drops what earlier steps recorded, so that the next take holds this move alone.
    TakeRecords();
    EXPECT_EQ(Mouse({Word("MOVE"), Num(c.x), Num(c.y)}), kSuccess);
    EXPECT_EQ(TakeRecords(), Records{c.record})
        << c.speed.value_or("none") << " " << c.x << "," << c.y;
  }
}

TEST_F(MouseCommandTest, ButtonWordsSendTheirEventSequences) {
  struct Case {
    std::vector<Arg> args;
    Records records;
  };
  // A new machine has its pointer at 320,240 and no speed entry, so the move row gives 10 - 320 =
  // -310 and 20 - 240 = -220. Arguments past the needed ones are ignored.
  const Case cases[] = {
      {{Word("LEFT"), Word("CLICK")},
       {"mouse left down at 320,240", "mouse left up at 320,240"}},
      {{Word("right"), Word("dclick")},
       {"mouse right down at 320,240", "mouse right up at 320,240",
        "mouse right down at 320,240", "mouse right up at 320,240"}},
      {{Word("Middle"), Word("Up")}, {"mouse middle up at 320,240"}},
      {{Word("MIDDLE"), Word("DOWN"), Word("ignored")},
       {"mouse middle down at 320,240"}},
      {{Word("move"), Num(10), Num(20), Num(30)},
       {"mouse move -310,-220 at 10,20"}},
  };
  for (const Case& c : cases) {
    // Starts each row with the poll count at 0 and the pointer in its initial place.
    testing::TestMachine fresh;
    PollCounter desktop(fresh.desktop);
    fresh.WrapDesktop(desktop);
    Statement statement = MakeStatement(fresh.machine, kMouse, c.args);
    EXPECT_EQ(MouseHandler(fresh.machine, statement), kSuccess);
    EXPECT_EQ(fresh.TakeRecords(), c.records);
    EXPECT_EQ(desktop.polls, static_cast<int>(c.records.size()))
        << "one poll after each event";
  }
}

TEST_F(MouseCommandTest, BadArgumentsSendNothing) {
  struct Case {
    std::vector<Arg> args;
    ResultCode result;
  };
  // The count is checked before the kinds, so LEFT alone is a missing parameter. 70000 fails
  // because it does not fit a short number.
  const Case cases[] = {
      {{}, kMissingParameter},
      {{Word("LEFT")}, kMissingParameter},
      {{Word("MOVE"), Num(10)}, kMissingParameter},
      {{Word("LEFT"), Word("TWICE")}, kInvalidParameter},
      {{Str("LEFT"), Word("CLICK")}, kInvalidParameter},
      {{Word("LEFT"), Str("CLICK")}, kInvalidParameter},
      {{Word("UP"), Word("LEFT")}, kInvalidParameter},
      {{Word("LEFTY"), Word("CLICK")}, kInvalidParameter},
      {{Num(1), Num(2)}, kInvalidParameter},
      {{Word("MOVE"), Num(10), Str("20")}, kInvalidParameter},
      {{Word("MOVE"), Num(70000), Num(20)}, kInvalidParameter},
      {{Word("MOVE"), Word("TO"), Num(20)}, kInvalidParameter},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mouse(c.args), c.result) << c.args.size() << " args";
  }
  // Nothing is cleared between the rows, so these two checks cover them all.
  EXPECT_EQ(TakeRecords(), Records{});
  EXPECT_EQ(desktop_.polls, 0);
}

}  // namespace
}  // namespace brisquel
