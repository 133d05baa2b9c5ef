#include "interp/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_table.h"
#include "interp/inline_commands.h"
#include "interp/machine.h"
#include "tests/support/runner_test_support.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::CommandBox;
using testing::IntVar;
using testing::kCannotUseMessage;
using testing::ShownBox;
using testing::TestMachine;

TEST(DispatchTest, NumbersOutsideTheTableAreRefused) {
  TestMachine t;
  Statement statement;
  for (uint16_t command : {0, 122, 500}) {
    statement.command = command;
    EXPECT_EQ(DispatchCommand(t.machine, statement), kCannotUse);
  }
}

TEST(DispatchTest, BreakBeforeTheCommandSkipsIt) {
  TestMachine t;
  t.machine.runner.lineCount = 5;
  t.machine.runner.nextLine = 2;
  t.break_key.state = 1;
  Statement statement;
  statement.command = static_cast<uint16_t>(CommandNumber("END"));
  EXPECT_EQ(DispatchCommand(t.machine, statement), kUserBreak);
  EXPECT_EQ(t.machine.runner.nextLine, 2);
}

TEST(DispatchTest, EndAndStopEndTheJobQuietly) {
  for (const char* ending : {"End", "end", "Stop \"Done\""}) {
    TestMachine t;
    t.Run(std::string("#A = 1\n") + ending + "\n#B = 1\nRead");
    EXPECT_EQ(IntVar(t, 'A'), 1) << ending;
    EXPECT_EQ(IntVar(t, 'B'), 0) << ending;
    EXPECT_EQ(t.machine.runner.jobEnd, JobEnd::kCompleted) << ending;
  }
  TestMachine t;
  t.Run("End\nRead");
  EXPECT_TRUE(t.dialogs.shown.empty());
}

// STOP ends the job even when its box fails; the failure is reported on
// STOP's own line, and a trap cannot take the job up again.
TEST(DispatchTest, AStopWhoseBoxFailsIsReportedOnItsLineAndEndsTheJob) {
  for (const char* stop : {"Stop 5", "If 1 = 1 Stop 5"}) {
    TestMachine t;
    t.Run(std::string("#A = 1\n#B = 2\n") + stop + "\n#C = 3\n#D = 4\n");
    EXPECT_EQ(t.dialogs.shown,
              std::vector<ShownBox>{CommandBox("Invalid parameter(s)", 3)})
        << stop;
    EXPECT_EQ(IntVar(t, 'C'), 0) << stop;
    EXPECT_EQ(t.machine.runner.jobEnd, JobEnd::kCompleted) << stop;

    TestMachine trapped;
    trapped.Run(std::string("OnErr Trap\n#B = 2\n") + stop +
                "\n#C = 3\nEnd\n:Trap\n#D = 4\nContinue");
    EXPECT_TRUE(trapped.dialogs.shown.empty()) << stop;
    EXPECT_EQ(IntVar(trapped, 'C'), 0) << stop;
    EXPECT_EQ(IntVar(trapped, 'D'), 0) << stop;
    EXPECT_EQ(trapped.machine.trap.errorLine, 3) << stop;
    EXPECT_EQ(trapped.machine.trap.errorCode, kInvalidParameter) << stop;
  }
}

TEST(DispatchTest, RefusedCommandsReport103) {
  TestMachine t;
  t.Run("Format a:\nRead\nMdiMinimize");
  EXPECT_EQ(t.dialogs.shown,
            (std::vector<ShownBox>{CommandBox(kCannotUseMessage, 1),
                                   CommandBox(kCannotUseMessage, 2),
                                   CommandBox(kCannotUseMessage, 3)}));
}

TEST(DispatchTest, PrevAppAndNextAppWalkTheZOrder) {
  struct Case {
    // Titles topmost first; "*" is the program's main window.
    std::vector<std::string> order;
    const char* command;
    std::string activated;  // empty: nothing activated
  };
  const std::vector<Case> cases = {
      {{"Top", "*", "", "Middle", "Bottom"}, "PrevApp", "Bottom"},
      {{"Top", "*", "", "Middle", "Bottom"}, "NextApp", "Middle"},
      {{"Top", "*", "Bottom", ""}, "PrevApp", "Bottom"},
      {{"Top", "*"}, "NextApp", ""},
      {{"Top", "*"}, "PrevApp", "Top"},
      {{"", "*", ""}, "PrevApp", ""},
      {{"", "*", ""}, "NextApp", ""},
  };
  for (const Case& c : cases) {
    TestMachine t;
    testing::FakeWindow main = t.desktop.windows.front();
    t.desktop.windows.clear();
    WindowHandle handle = 10;
    for (const std::string& title : c.order) {
      if (title == "*") {
        t.desktop.windows.push_back(main);
        continue;
      }
      testing::FakeWindow window;
      window.handle = handle++;
      window.title = title;
      window.visible = title != "Bottom";  // hidden windows count
      t.desktop.windows.push_back(window);
    }
    t.Run(c.command);
    EXPECT_TRUE(t.dialogs.shown.empty());
    std::vector<std::string> activations;
    for (const std::string& event : t.desktop.events) {
      if (event.rfind("activate ", 0) == 0) {
        activations.push_back(t.desktop.WindowText(
            static_cast<WindowHandle>(std::stoi(event.substr(9)))));
      }
    }
    EXPECT_EQ(activations, c.activated.empty()
                               ? std::vector<std::string>{}
                               : std::vector<std::string>{c.activated})
        << c.command << " " << c.order.size();
  }
}

TEST(DispatchTest, AlignArrangesIconicWindows) {
  TestMachine t;
  t.Run("Align");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(t.desktop.events,
            (std::vector<std::string>{"show 1 0", "arrange", "show 1 8"}));
}

TEST(DispatchTest, ShutDownPassesItsCodeAndEndsOnlyWhenTheSessionEnds) {
  struct Case {
    const char* line;
    bool session_ends;
    std::string event;
    int b;
  };
  const Case cases[] = {
      {"ShutDown 1", false, "end session 1", 1},
      {"ShutDown", false, "end session 0", 1},
      {"ShutDown \"x\"", false, "end session 0", 1},
      {"ShutDown 70000", false, "end session 0", 1},
      {"ShutDown 2", true, "end session 2", 0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.desktop.end_session_answer = c.session_ends;
    t.Run(std::string(c.line) + "\n#B = 1");
    EXPECT_TRUE(t.dialogs.shown.empty()) << c.line;
    EXPECT_EQ(t.desktop.events.at(1), c.event) << c.line;
    EXPECT_EQ(IntVar(t, 'B'), c.b) << c.line;
  }
}

}  // namespace
}  // namespace brisquel
