/*
 * Checks the path from a failing line to the trap and back. ONERR sets a target line, a failure
 * records its code and line and moves there without a box, and the trap lines read ERRVAL and
 * ERRLINE before CONTINUE, RETRY or HANDLE picks where to resume. Read serves as the failing
 * command, since it is refused each time it runs. Line numbers in boxes and in ERRLINE count from
 * one, while ONERR's number and the runner's next line count from zero.
 */
#include "interp/error_trap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Line 7 fails; the lines at the trap end with `resume`.
std::string TrappedScript(const std::string& resume) {
  return "OnErr Trap\n"
         "#A = 1\n"
         "\n"
         "; lines 3 to 6 do nothing\n"
         "\n"
         "\n"
         "Read\n"
         "#B = #B + 1\n"
         "End\n"
         ":Trap\n"
         "#R = #R + 1\n"
         "#E = ERRVAL\n"
         "#L = ERRLINE\n" +
         resume;
}

TEST(ErrorTrapTest, TrapRedirectsAndResumes) {
  struct Case {
    std::string resume;
    int runs_of_trap;  // #R
    int b;
  };
  const Case cases[] = {
      {"Continue", 1, 1},
      {"If #R < 3 Retry\nContinue", 3, 1},
      {"End", 1, 0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.Run(TrappedScript(c.resume));
    EXPECT_TRUE(t.dialogs.shown.empty()) << c.resume;
    EXPECT_EQ(IntVar(t, 'E'), kCannotUse) << c.resume;
    EXPECT_EQ(IntVar(t, 'L'), 7) << c.resume;
    EXPECT_EQ(IntVar(t, 'R'), c.runs_of_trap) << c.resume;
    EXPECT_EQ(IntVar(t, 'B'), c.b) << c.resume;
  }
}

TEST(ErrorTrapTest, EveryKindOfFailureIsTrapped) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"Frobnicate", -1},            // parse stage
      {"#A = 100000", 516},          // parse stage, assignment
      {"Goto Nowhere", 5},           // command
      {"If #A = \"x\" Beep", 7},     // would take the fatal path
      {"If #A = 0 Frobnicate", -1},  // nested parse failure
  };
  for (const auto& [line, code] : cases) {
    TestMachine t;
    // The failing line is always the second, also when the failure comes from a command nested in
    // an IF.
    t.Run("OnErr Trap\n" + line + "\nEnd\n:Trap\n#E = ERRVAL\n#L = ERRLINE");
    EXPECT_TRUE(t.dialogs.shown.empty()) << line;
    EXPECT_EQ(IntVar(t, 'E'), code) << line;
    EXPECT_EQ(IntVar(t, 'L'), 2) << line;
  }
}

TEST(ErrorTrapTest, ErrorInsideTheTrapLinesIsTrappedAgain) {
  TestMachine t;
  t.Run(
      "OnErr Trap\n"
      "Read\n"
      "End\n"
      ":Trap\n"
      "#H = #H + 1\n"
      "If #H = 1 Read\n"
      "#L = ERRLINE");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'H'), 2);
  EXPECT_EQ(IntVar(t, 'L'), 6);
}

TEST(ErrorTrapTest, HandleRerunsWithoutTheTrapUntilTheNextDialog) {
  const std::string script =
      "OnErr Trap\n"
      "Read\n"
      "#B = 1\n"
      "Read\n"
      "End\n"
      ":Trap\n"
      "#H = #H + 1\n"
      "If #H = 1 Handle\n"
      "Continue";
  TestMachine t;
  t.Run(script);
  // Line 2 fails again without the trap; after the answer the trap is back
  // and catches line 4.
  EXPECT_EQ(t.dialogs.shown,
            std::vector<ShownBox>{CommandBox(kCannotUseMessage, 2)});
  EXPECT_EQ(IntVar(t, 'H'), 2);
  EXPECT_EQ(IntVar(t, 'B'), 1);

  TestMachine no;
  no.dialogs.buttons = {DialogButton::kNo};
  no.Run(script);
  EXPECT_EQ(no.dialogs.shown.size(), 1u);
  EXPECT_EQ(IntVar(no, 'B'), 0);
}

TEST(ErrorTrapTest, ParseDialogAlsoRestoresASuspendedTrap) {
  TestMachine t;
  t.Run(
      "OnErr Trap\n"
      "If #H = 0 Read\n"
      "Frobnicate\n"
      "Read\n"
      "End\n"
      ":Trap\n"
      "#H = #H + 1\n"
      "If #H = 1 Handle\n"
      "#L = ERRLINE");
  EXPECT_EQ(t.dialogs.shown,
            std::vector<ShownBox>{testing::ParseBox("Unknown command", 3)});
  EXPECT_EQ(IntVar(t, 'L'), 4);
}

TEST(ErrorTrapTest, ErrOffRemovesTheTrap) {
  TestMachine t;
  t.Run("OnErr Trap\nErrOff\nRead\nEnd\n:Trap\n#E = 1");
  EXPECT_EQ(t.dialogs.shown,
            std::vector<ShownBox>{CommandBox(kCannotUseMessage, 3)});
  EXPECT_EQ(IntVar(t, 'E'), 0);
}

TEST(ErrorTrapTest, OnErrTargets) {
  struct Case {
    std::string script;
    std::vector<ShownBox> expected;
    int e;  // 1 when the trap caught the failing Read
  };
  // The script of the first three rows has four lines, so index 3 is the last one accepted and 4
  // is refused. Where no trap is left, Read shows its own box. In the row with the label on the
  // first line #E is 1 without a trap: no End follows Read, so the job simply goes on to that line
  // after the box.
  const std::vector<Case> cases = {
      // A number is a zero-based line index: 3 is the fourth line.
      {"OnErr 3\nRead\nEnd\n#E = 1", {}, 1},
      {"OnErr 0\nRead\nEnd\n#E = 1",
       {CommandBox("Invalid parameter(s)", 1),
        CommandBox(kCannotUseMessage, 2)},
       0},
      {"OnErr 4\nRead\nEnd\n#E = 1",
       {CommandBox("Invalid parameter(s)", 1),
        CommandBox(kCannotUseMessage, 2)},
       0},
      {"OnErr\nRead",
       {CommandBox("Missing parameter(s)", 1),
        CommandBox(kCannotUseMessage, 2)},
       0},
      {"OnErr \"Trap\"\nRead\n:Trap",
       {CommandBox("Invalid parameter(s)", 1),
        CommandBox(kCannotUseMessage, 2)},
       0},
      // A label on the first line is index 0: no trap.
      {":Trap\nOnErr Trap\nRead\n#E = 1",
       {CommandBox(kCannotUseMessage, 3)},
       1},
      // A failing OnErr leaves no trap, not even the one set before.
      {"OnErr Trap\nOnErr Missing\nRead\nEnd\n:Trap\n#E = 1",
       {CommandBox("No such label error", 2), CommandBox(kCannotUseMessage, 3)},
       0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.Run(c.script);
    EXPECT_EQ(t.dialogs.shown, c.expected) << c.script;
    EXPECT_EQ(IntVar(t, 'E'), c.e) << c.script;
  }
}

TEST(ErrorTrapTest, ErrorValuesOutliveTheJobButTheTrapDoesNot) {
  TestMachine t;
  t.Run("OnErr Trap\n\nRead\n:Trap");
  // Runs on the same machine, so the first two lines read the error left by the job before. The
  // box for this script's Read shows that the old trap is gone.
  t.Run("#E = ERRVAL\n#L = ERRLINE\nRead");
  EXPECT_EQ(IntVar(t, 'E'), kCannotUse);
  EXPECT_EQ(IntVar(t, 'L'), 3);
  EXPECT_EQ(t.dialogs.shown,
            std::vector<ShownBox>{CommandBox(kCannotUseMessage, 3)});
}

TEST(ErrorTrapTest, RetryAndHandleBeforeAnyErrorStartOver) {
  for (const char* resume : {"Retry", "Handle"}) {
    TestMachine t;
    // With no error recorded, both commands go back to the first line. #N counts the starts: 1 and
    // 2 resume, and at 3 the condition fails and #D is set.
    t.Run(std::string("#N = #N + 1\nIf #N < 3 ") + resume + "\n#D = 1");
    EXPECT_TRUE(t.dialogs.shown.empty()) << resume;
    EXPECT_EQ(IntVar(t, 'N'), 3) << resume;
    EXPECT_EQ(IntVar(t, 'D'), 1) << resume;
  }
}

}  // namespace
}  // namespace brisquel
