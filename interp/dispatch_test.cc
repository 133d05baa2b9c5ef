/*
 * Checks how commands are dispatched and what the ones without a subject of their own do. The
 * first two tests call DispatchCommand directly with a hand-made Statement, to reach numbers and
 * states that a script could not easily produce. The others run whole scripts and judge them by
 * variables, by boxes, and by the text records the test host keeps of window and session calls.
 * Those records are compared in order and in full, so an extra call fails a test as much as a
 * missing one.
 */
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
  // 0 is below the first number. The other two count as outside only while the table has fewer
  // than 122 entries; with more, 122 would reach a real handler.
  for (uint16_t command : {0, 122, 500}) {
    statement.command = command;
    EXPECT_EQ(DispatchCommand(t.machine, statement), kCannotUse);
  }
}

TEST(DispatchTest, BreakBeforeTheCommandSkipsIt) {
  TestMachine t;
  // Gives the runner a position in the middle of a job, so that an END that ran in spite of the
  // Break could show as a changed nextLine.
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
    EXPECT_EQ(t.machine.runner.job_end, JobEnd::kCompleted) << ending;
  }
  // The boxes are checked for End alone, since STOP shows one of its own. A Read that was reached
  // would show the refusal box.
  TestMachine t;
  t.Run("End\nRead");
  EXPECT_TRUE(t.dialogs.shown.empty());
}

// STOP ends the job even when its box fails; the failure is reported on
// STOP's own line, and a trap cannot take the job up again.
TEST(DispatchTest, AStopWhoseBoxFailsIsReportedOnItsLineAndEndsTheJob) {
  // The nested form makes sure that the failure and the end of the job also come through an IF.
  for (const char* stop : {"Stop 5", "If 1 = 1 Stop 5"}) {
    TestMachine t;
    t.Run(std::string("#A = 1\n#B = 2\n") + stop + "\n#C = 3\n#D = 4\n");
    EXPECT_EQ(t.dialogs.shown,
              std::vector<ShownBox>{CommandBox("Invalid parameter(s)", 3)})
        << stop;
    EXPECT_EQ(IntVar(t, 'C'), 0) << stop;
    EXPECT_EQ(t.machine.runner.job_end, JobEnd::kCompleted) << stop;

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
  // None of the refusals ends the job, so each line gets its own box.
  t.Run("Format a:\nRead\nMdiMinimize");
  EXPECT_EQ(t.dialogs.shown,
            (std::vector<ShownBox>{CommandBox(kCannotUseMessage, 1),
                                   CommandBox(kCannotUseMessage, 2),
                                   CommandBox(kCannotUseMessage, 3)}));
}

// A desktop with windows of these titles, topmost first, "*" standing for
// Brisquel's main window. The topmost is active, so that hiding the main
// window for the job activates nothing; "Bottom" is hidden.
std::string ZOrderFixture(const std::vector<std::string>& order) {
  // Builds the JSON for the test host. The main window gets no entry in the list; its index in
  // `order` becomes its position instead. For {"Top", "*", "Bottom"} the position is 1 and the
  // list holds Top, active, and Bottom, hidden. Titles are inserted unescaped, so they must not
  // contain quotes or backslashes.
  std::string windows;
  size_t main_position = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == "*") {
      main_position = i;
      continue;
    }
    if (!windows.empty()) windows += ", ";
    windows += "{\"title\": \"" + order[i] + "\"";
    if (i == 0) windows += ", \"active\": true";
    if (order[i] == "Bottom") windows += ", \"state\": \"hidden\"";
    windows += "}";
  }
  return "{\"main_window\": {\"position\": " + std::to_string(main_position) +
         "}, \"windows\": [" + windows + "]}";
}

TEST(DispatchTest, PrevAppAndNextAppWalkTheZOrder) {
  struct Case {
    // Titles topmost first; "*" is the program's main window.
    std::vector<std::string> order;
    const char* command;
    std::string activated;  // empty: nothing activated
  };
  // PREVAPP takes the lowest window that has a title, even a hidden one, and NEXTAPP the first one
  // with a title below the main window. With only Top and the main window, NEXTAPP therefore finds
  // nothing while PREVAPP comes round to Top.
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
    TestMachine t(ZOrderFixture(c.order));
    t.Run(c.command);
    EXPECT_TRUE(t.dialogs.shown.empty());
    // "window activate 258 \"Top\"": the title of each window activated.
    std::vector<std::string> activations;
    for (const std::string& record : t.TakeRecords("window")) {
      if (record.starts_with("window activate ")) {
        // Cutting at the quote drops the window number, which depends on the fixture.
        activations.push_back(record.substr(record.find('"')));
      }
    }
    EXPECT_EQ(activations,
              c.activated.empty()
                  ? std::vector<std::string>{}
                  : std::vector<std::string>{"\"" + c.activated + "\""})
        << c.command << " " << c.order.size();
  }
}

TEST(DispatchTest, AlignArrangesIconicWindows) {
  TestMachine t;
  t.Run("Align");
  EXPECT_TRUE(t.dialogs.shown.empty());
  // Only the arranging belongs to ALIGN; the main window is hidden and shown again around the job.
  EXPECT_EQ(
      t.TakeRecords("window"),
      (std::vector<std::string>{"window show 257 hidden", "window activate 0",
                                "window arrange", "window show 257 normal"}));
}

TEST(DispatchTest, ShutDownPassesItsCodeAndEndsOnlyWhenTheSessionEnds) {
  struct Case {
    const char* line;
    bool session_ends;
    std::string record;
    int b;
  };
  // An argument that is not a 16-bit number counts as 0 and raises no error, as the text and 70000
  // show. When the session stays, the job goes on and sets #B; when it ends, the job ends with it.
  const Case cases[] = {
      {"ShutDown 1", false, "session end 1 stays", 1},
      {"ShutDown", false, "session end 0 stays", 1},
      {"ShutDown \"x\"", false, "session end 0 stays", 1},
      {"ShutDown 70000", false, "session end 0 stays", 1},
      {"ShutDown 2", true, "session end 2 ends", 0},
  };
  for (const Case& c : cases) {
    TestMachine t(c.session_ends ? R"({"end_session": true})"
                                 : R"({"end_session": false})");
    t.Run(std::string(c.line) + "\n#B = 1");
    EXPECT_TRUE(t.dialogs.shown.empty()) << c.line;
    EXPECT_EQ(t.TakeRecords("session"), std::vector<std::string>{c.record})
        << c.line;
    EXPECT_EQ(IntVar(t, 'B'), c.b) << c.line;
  }
}

}  // namespace
}  // namespace brisquel
