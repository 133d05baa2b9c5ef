/*
 * Runs short scripts on a TestMachine and checks what GOTO, IF, FOR/NEXT/BREAK and CALL leave
 * behind. The evidence is mostly integer variables: they read as 0 until assigned, so a 0 shows
 * that a line was skipped and a 1 that it ran. Failures are checked through the boxes shown, each
 * with its message and the one-based number of the line that failed. Table tests build a new
 * machine for each row, so no variable, loop or trap carries over. After a box the job goes on to
 * the next line unless the test makes the dialog answer No.
 */
#include "interp/control_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/machine.h"
#include "tests/support/runner_test_support.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::CommandBox;
using testing::FatalBox;
using testing::IntVar;
using testing::kCannotUseMessage;
using testing::LongArray;
using testing::ShownBox;
using testing::TestMachine;

// ---------------------------------------------------------------- GOTO

TEST(GotoTest, LabelsMatchExactly) {
  struct Case {
    std::string goto_line;
    std::string label_line;
    std::vector<ShownBox> expected;
  };
  // An empty list means the jump succeeds. The rows pin down that the keyword ignores case and
  // spaces before the colon are skipped, while the name itself must match in full: case, a
  // trailing space, a space after the colon and a mere prefix each make it a different label.
  const std::vector<Case> cases = {
      {"Goto Loop", ":Loop", {}},
      {"goto Loop", "   :Loop", {}},
      {"Goto Loop", ":loop", {CommandBox("No such label error", 1)}},
      {"Goto Loop", ":Loop ", {CommandBox("No such label error", 1)}},
      {"Goto Loop", ": Loop", {CommandBox("No such label error", 1)}},
      {"Goto Lo", ":Loop", {CommandBox("No such label error", 1)}},
      // Not bare words: a number and a quoted text.
      {"Goto 10", ":10", {CommandBox("Invalid parameter(s)", 1)}},
      {"Goto \"Loop\"", ":Loop", {CommandBox("Invalid parameter(s)", 1)}},
      {"Goto", ":Loop", {CommandBox("Invalid parameter(s)", 1)}},
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.Run(c.goto_line + "\n#A = 1\n" + c.label_line + "\n#B = 1");
    EXPECT_EQ(t.dialogs.shown, c.expected) << c.goto_line << c.label_line;
    // A successful jump passes over #A = 1 and leaves 0. A failed GOTO shows its box and the job
    // goes on with the next line, so #A becomes 1. #B comes after the label and is set either way.
    EXPECT_EQ(IntVar(t, 'A'), c.expected.empty() ? 0 : 1) << c.goto_line;
    EXPECT_EQ(IntVar(t, 'B'), 1) << c.goto_line;
  }
}

TEST(GotoTest, FirstOfTwoLabelsWinsAndLoopsBackwards) {
  TestMachine t;
  // The first GOTO searches forward and the one in the IF goes back to the same label. #A becomes
  // 1 and 2, jumping back each time, and at 3 the condition fails and End is reached. Had the
  // second :Twice been chosen, #A would stay 0 and #B would be 1.
  t.Run(
      "Goto Twice\n"
      ":Twice\n"
      "#A = #A + 1\n"
      "If #A < 3 Goto Twice\n"
      "End\n"
      ":Twice\n"
      "#B = 1");
  EXPECT_EQ(IntVar(t, 'A'), 3);
  EXPECT_EQ(IntVar(t, 'B'), 0);
}

// ---------------------------------------------------------------- IF

TEST(IfTest, ConditionsOnNumbersAndTexts) {
  struct Case {
    std::string setup;
    std::string condition;
    bool holds;
  };
  // Word operators and symbols give the same answers, and THEN is optional after a full
  // comparison. A lone value holds when it is not zero or not empty. EQ, = and NE compare texts
  // with case, while EI and NI ignore it, also for accented letters: the row with UTF-8 bytes
  // compares "Été" with "éTÉ" and holds. The !A rows use 100000, which 16 bits cannot hold, so a
  // shortened comparison would show up.
  const std::vector<Case> cases = {
      {"#A = 6", "#A > 5 THEN", true},
      {"#A = 5", "#A > 5", false},
      {"#A = 5", "#A GT 5", false},
      {"#A = 5", "#A >= 5 then", true},
      {"#A = 4", "#A GE 5", false},
      {"#A = 4", "#A lt 5", true},
      {"#A = 5", "#A < 5", false},
      {"#A = 5", "#A <= 5", true},
      {"#A = 6", "#A LE 5", false},
      {"#A = 5", "#A = 5", true},
      {"#A = 5", "#A EQ 4", false},
      {"#A = 5", "#A <> 5", false},
      {"#A = 4", "#A NE 5", true},
      {"!A = -100000", "!A < 0", true},
      {"!A = 100000", "!A > 32767", true},
      {"!A = 100000", "!A = 100000", true},
      {"#A = 3", "#A THEN", true},
      {"#A = 0", "#A THEN", false},
      {"$A = \"yes\"", "$A EQ \"yes\"", true},
      {"$A = \"YES\"", "$A EQ \"yes\"", false},
      {"$A = \"YES\"", "$A = \"yes\"", false},
      {"$A = \"YES\"", "$A EI \"yes\" THEN", true},
      {"$A = \"YES\"", "$A ei \"yes\"", true},
      {"$A = \"YES\"", "$A NI \"yes\"", false},
      {"$A = \"YES\"", "$A NE \"yes\"", true},
      {"$A = \"yes\"", "$A <> \"yes\"", false},
      {"$A = \"\xC3\x89t\xC3\xA9\"", "$A EI \"\xC3\xA9T\xC3\x89\"", true},
      {"", "$A EQ \"\"", true},
      {"$A = \"x\"", "$A THEN", true},
      {"", "$A THEN", false},
      {"$A = \"x\"", "$A", true},
      {"", "$A", false},
  };
  for (const Case& c : cases) {
    TestMachine t;
    // The nested assignment shares the IF line, so a false condition must skip #B = 1 but not #C =
    // 1 on the next line. An empty setup only puts a blank line first.
    t.Run(c.setup + "\nIf " + c.condition + " #B = 1\n#C = 1");
    EXPECT_TRUE(t.dialogs.shown.empty()) << c.condition;
    EXPECT_EQ(IntVar(t, 'B'), c.holds ? 1 : 0)
        << c.setup << " / " << c.condition;
    EXPECT_EQ(IntVar(t, 'C'), 1) << c.condition;
  }
}

TEST(IfTest, NestedCommandWithoutOperatorBeginsAtTheWord) {
  TestMachine t;
  // Goto is not an operator, so the nested command has to start at that very word. If it were
  // taken as part of the condition, no jump would be made and #B or #C would be set.
  t.Run(
      "#A = 1\n"
      "If #A Goto Skip\n"
      "#B = 1\n"
      ":Skip\n"
      "If \"x\" Goto Done\n"
      "#C = 1\n"
      ":Done");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'B'), 0);
  EXPECT_EQ(IntVar(t, 'C'), 0);
}

TEST(IfTest, Failures) {
  // A lone number is pickier than a lone text: If #A #B = 1 is refused here, while If $A #B = 1
  // runs in the table above. Comparing a number with a text takes the fatal box with code 7
  // instead of a command box. In the last three rows #A is unset and so equals 0, the condition
  // holds, and the nested command's own failure is reported on the IF line.
  const std::vector<std::pair<std::string, ShownBox>> cases = {
      {"If #A Beep", CommandBox("Missing parameter(s)", 1)},
      {"If #A #B = 1", CommandBox("Invalid parameter(s)", 1)},
      {"If Word = 1 Beep", CommandBox("Invalid parameter(s)", 1)},
      {"If @A = 1 Beep", CommandBox("Invalid parameter(s)", 1)},
      {"If #A = \"x\" Beep", FatalBox(7, 1)},
      {"If \"x\" EQ 5 Beep", FatalBox(7, 1)},
      {"If #A = 0 Read", CommandBox(kCannotUseMessage, 1)},
      {"If #A = 0 Frobnicate", CommandBox("Unknown command", 1)},
      {"If #A = 0 #B = 1 / 0", CommandBox("Divide by zero error", 1)},
  };
  for (const auto& [line, box] : cases) {
    TestMachine t;
    t.Run(line);
    EXPECT_EQ(t.dialogs.shown, std::vector<ShownBox>{box}) << line;
  }
}

TEST(IfTest, NestedIfAndEmptyNestedCommand) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"If #A = 0 If #B = 0 THEN #C = 1", 1},
      {"If #A = 0 THEN If #B = 1 #C = 1", 0},
      {"If \"a\" EQ \"a\" If \"b\" NE \"c\" If 1 < 2 #C = 1", 1},
  };
  for (const auto& [line, c] : cases) {
    TestMachine t;
    t.Run(line);
    EXPECT_TRUE(t.dialogs.shown.empty()) << line;
    EXPECT_EQ(IntVar(t, 'C'), c) << line;
    // Nested commands are parsed from the rest of the line at each level, and none of these levels
    // may leave an atom behind once the job is over.
    EXPECT_EQ(t.machine.atoms.size(), 0u) << line;
  }
  // A true condition with nothing, or only a comment, after it does nothing.
  for (const char* line : {"If #A = 0", "If #A = 0 THEN", "If #A = 0 ; note"}) {
    TestMachine t;
    t.Run(line);
    EXPECT_TRUE(t.dialogs.shown.empty()) << line;
  }
}

// ---------------------------------------------------------------- FOR

TEST(ForTest, CountsAndDirections) {
  struct Case {
    std::string header;
    std::vector<int32_t> values;
  };
  // Without a step the direction follows the two numbers, so 3 1 counts down. A given step is
  // taken as it is: 5 1 1 and 1 5 STEP -1 point away from the end and are not entered at all. The
  // end need not be hit exactly: 1 TO 10 STEP 5 gives 1 and 6, and 11 is past it.
  const std::vector<Case> cases = {
      {"For #I 1 3", {1, 2, 3}},
      {"For #I 3 1", {3, 2, 1}},
      {"For #I = 1 TO 10 STEP 5", {1, 6}},
      {"For #I 5 1 1", {}},
      {"For #I 1 5 STEP -1", {}},
      {"For #I 1 5 2", {1, 3, 5}},
      {"For #I 5 1 STEP -2", {5, 3, 1}},
      {"For #I 2 2", {2}},
      {"For #I", {0}},
      // One number: the end stays 0 and the step 1, so it is not entered.
      {"For #I 5", {}},
      // The value passes the end in 32 bits, not wrapping in 16.
      {"For #I 32765 32767", {32765, 32766, 32767}},
      {"For !I 70000 70002", {70000, 70001, 70002}},
      // Ends at the top of the long range instead of wrapping round.
      {"For !I 2147483646 2147483647", {2147483646, 2147483647}},
      {"for #[999] 1 2", {1, 2}},
  };
  for (const Case& c : cases) {
    TestMachine t;
    // #[999] or !I stand in for #I where a row names them.
    std::string loop_value = c.header.find("#[999]") != std::string::npos
                                 ? "#[999]"
                             : c.header.find("!I") != std::string::npos ? "!I"
                                                                        : "#I";
    // Each pass stores the loop value at index #N of the long array and then counts #N up, so #N
    // ends as the number of passes and the array holds the values in order. The long array keeps
    // 70000 whole. The Break after 20 passes stops a loop that fails to end, so that the test
    // fails instead of hanging.
    t.Run(c.header +
          "\n"
          "![#N] = " +
          loop_value +
          "\n"
          "#N = #N + 1\n"
          "If #N > 20 Break\n"
          "Next\n"
          "#Z = 1");
    EXPECT_TRUE(t.dialogs.shown.empty()) << c.header;
    EXPECT_EQ(IntVar(t, 'N'), static_cast<int32_t>(c.values.size()))
        << c.header;
    EXPECT_EQ(LongArray(t, static_cast<int>(c.values.size())), c.values)
        << c.header;
    // Set after NEXT, so it shows that the job goes on there both when the loop has run out and
    // when it was never entered.
    EXPECT_EQ(IntVar(t, 'Z'), 1) << c.header;
  }
}

TEST(ForTest, LoopVariableEndsOnePastAndBodyCanChangeTheCount) {
  TestMachine t;
  t.Run(
      "For #I 1 3\nNext\n#A = #I\nFor #J 1 10\n#J = #J + 4\n#K = #K + 1\nNext");
  EXPECT_EQ(IntVar(t, 'A'), 4);
  EXPECT_EQ(IntVar(t, 'K'), 2);
}

TEST(ForTest, StepZeroRepeatsUntilLeft) {
  TestMachine t;
  t.Run("For #I 1 3 0\n#N = #N + 1\nIf #N = 5 Break\nNext\n#Z = #I");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'N'), 5);
  EXPECT_EQ(IntVar(t, 'Z'), 1);
}

// Builds `depth` loops of one pass each around a single count of #Z, so #Z is 1 when every level
// was entered and left properly. The loop variables run from #A upwards, which means ten levels
// use #A to #J and overwrite whatever a caller kept there.
std::string NestedLoops(int depth) {
  std::string script;
  for (int i = 0; i < depth; ++i) {
    script += "For #" + std::string(1, static_cast<char>('A' + i)) + " 1 1\n";
  }
  script += "#Z = #Z + 1\n";
  for (int i = 0; i < depth; ++i) script += "Next\n";
  return script;
}

TEST(ForTest, TenLoopsNestAndAnEleventhFails) {
  TestMachine t;
  t.Run(NestedLoops(10));
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'Z'), 1);

  TestMachine u;
  // Answering No ends the job at the first box. Otherwise the job would go on after the refused
  // FOR, and the eleventh NEXT, with only ten loops open, would add a box of its own.
  u.dialogs.buttons = {DialogButton::kNo};
  u.Run(NestedLoops(11));
  EXPECT_EQ(u.dialogs.shown,
            std::vector<ShownBox>{CommandBox(
                "Maximum number of nested FORs (10) has been exceeded", 11)});
}

TEST(ForTest, BreakLeavesTheLoopAndFreesItsLevel) {
  TestMachine t;
  t.Run(
      "For #I 1 5\n"
      "#N = #N + 1\n"
      "If #N = 2 Break\n"
      "Next\n"
      "#M = #I\n" +
      NestedLoops(10));
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'N'), 2);
  EXPECT_EQ(IntVar(t, 'M'), 2);
  EXPECT_EQ(IntVar(t, 'Z'), 1);
}

TEST(ForTest, Failures) {
  // A loop that is not entered still needs its NEXT to know where to go on, so For #I 3 1 1
  // without one fails on the FOR line, with the same message that BREAK gives.
  const std::vector<std::pair<std::string, ShownBox>> cases = {
      {"Next", CommandBox("No FOR loop in progress for NEXT", 1)},
      {"Break", CommandBox("No FOR loop in progress for BREAK", 1)},
      {"For #I 3 1 1\n#A = 1", CommandBox("Missing NEXT for BREAK", 1)},
      {"For #I 1 3\nBreak", CommandBox("Missing NEXT for BREAK", 2)},
      {"For #I 1 3 1 1\nNext", CommandBox("Invalid parameter(s)", 1)},
      {"For #I \"a\" 3\nNext", CommandBox("Invalid parameter(s)", 1)},
      {"For #I @A 3\nNext", CommandBox("Invalid parameter(s)", 1)},
      {"For $A 1 3\nNext", CommandBox("Invalid parameter(s)", 1)},
      {"For 5 1 3\nNext", CommandBox("Invalid parameter(s)", 1)},
      {"For\nNext", CommandBox("Invalid parameter(s)", 1)},
  };
  for (const auto& [script, box] : cases) {
    TestMachine t;
    // With No the job stops at the first box, so the NEXT that follows a refused FOR cannot add a
    // second one.
    t.dialogs.buttons = {DialogButton::kNo};
    t.Run(script);
    EXPECT_EQ(t.dialogs.shown, std::vector<ShownBox>{box}) << script;
  }
}

// A 16-bit variable wraps round before it could pass such an end, so the
// loop would never end; a start it cannot hold is refused alike.
TEST(ForTest, AnIntegerLoopBeyondSixteenBitsIsAnOverflow) {
  // The last header would not be entered, since 50000 is already past 1 with a step of 1, yet it
  // is refused because the start does not fit. An end of 32767 does fit and is accepted in
  // CountsAndDirections.
  for (const char* header : {"For #I = 1 To 100000", "For #[3] 1 40000",
                             "For #I = 0 To -40000 STEP -1",
                             "For #I 40000 40010", "For #I 50000 1 1"}) {
    TestMachine t;
    t.dialogs.buttons = {DialogButton::kNo};
    // The Break keeps a loop that would run for ever from doing so.
    t.Run(std::string("#A = 1\n") + header +
          "\n#B = #B + 1\nIf #B > 3 Break\nNext\n#C = 1");
    EXPECT_EQ(t.dialogs.shown,
              std::vector<ShownBox>{CommandBox("Overflow error", 2)})
        << header;
    EXPECT_EQ(IntVar(t, 'B'), 0) << header;
  }
  TestMachine trapped;
  // The overflow goes through the trap like other errors: no box is shown, and the trap lines read
  // the code and the line of the FOR.
  trapped.Run(
      "OnErr Trap\nFor #I 1 100000\nIf #I > 3 Break\nNext\nEnd\n:Trap\n"
      "#D = ERRVAL\n#E = ERRLINE");
  EXPECT_TRUE(trapped.dialogs.shown.empty());
  EXPECT_EQ(IntVar(trapped, 'D'), kOverflow);
  EXPECT_EQ(IntVar(trapped, 'E'), 2);
  // The same ends long loops take.
  TestMachine long_loop;
  long_loop.Run("For !I = 1 To 100000\n#B = 1\nNext");
  EXPECT_TRUE(long_loop.dialogs.shown.empty());
}

TEST(ForTest, SearchForNextHasNoSideEffects) {
  // Below Brisquel's main window, a window that NEXTAPP would activate.
  TestMachine t(R"({"main_window": {"position": "top"},
                       "windows": [{"title": "Below", "active": true}]})");
  // The loop is not entered, so the search has to pass each line up to its NEXT. The comment ";
  // Next" and the longer keyword NextApp must not match, while the indented lower-case "next"
  // must. #A and #C stay 0 because the passed lines are not run.
  t.Run(
      "For #I 3 1 1\n"
      "#A = 5\n"
      "$B = \"text\"\n"
      "If 1 = 1 #C = 1\n"
      "; Next\n"
      "NextApp\n"
      "  next\n"
      "#D = 1");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'A'), 0);
  EXPECT_EQ(IntVar(t, 'C'), 0);
  EXPECT_EQ(IntVar(t, 'D'), 1);
  EXPECT_EQ(t.machine.atoms.size(), 0u);
  // The job only hid the main window and showed it again: no NEXTAPP ran.
  EXPECT_EQ(t.TakeRecords("window"),
            (std::vector<std::string>{"window show 257 hidden",
                                      "window show 257 normal"}));
}

// ---------------------------------------------------------------- CALL

TEST(CallTest, ReplacesTheScriptAndKeepsVariablesAndLoops) {
  TestMachine t;
  t.files.files["next.bsq"] = "#B = #A + 1\r\nNext\r\n#C = #I";
  t.Run("#A = 5\nFor #I 1 2\nCall \"next.bsq\"\n#D = 1");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'B'), 6);
  // NEXT still finds the caller's loop and goes on at its loop line index,
  // which is now a line of the called script.
  EXPECT_EQ(IntVar(t, 'C'), 2);
  EXPECT_EQ(IntVar(t, 'D'), 0);
  EXPECT_EQ(t.script.DocumentName(), "next.bsq");
  EXPECT_EQ(t.script.DocumentPath(), "/memory/next.bsq");
  EXPECT_EQ(t.script.Line(0), "#B = #A + 1");
  EXPECT_EQ(t.desktop.WindowText(t.desktop.MainWindow()),
            "Brisquel - next.bsq");
}

TEST(CallTest, ClearsTheTrapButKeepsASuspendedOne) {
  TestMachine t;
  t.files.files["b.bsq"] = "Read\n#D = 1";
  t.Run("OnErr Trap\nCall \"b.bsq\"\n:Trap\n#E = 1");
  EXPECT_EQ(t.dialogs.shown,
            std::vector<ShownBox>{CommandBox(kCannotUseMessage, 1)});
  EXPECT_EQ(IntVar(t, 'D'), 1);
  EXPECT_EQ(IntVar(t, 'E'), 0);

  // A trap put aside by HANDLE survives and comes back after the called
  // script's first error dialog.
  TestMachine u;
  u.files.files["c.bsq"] = "Read\n#D = 1\nRead\n#E = ERRLINE\nEnd";
  u.Run(
      "OnErr Trap\n"
      "If #N = 0 Read\n"
      "Call \"c.bsq\"\n"
      ":Trap\n"
      "#N = 1\n"
      "Handle");
  EXPECT_EQ(u.dialogs.shown,
            std::vector<ShownBox>{CommandBox(kCannotUseMessage, 1)});
  EXPECT_EQ(IntVar(u, 'D'), 1);
  EXPECT_EQ(IntVar(u, 'E'), 3);
}

TEST(CallTest, ReadsWindows1252AndKeepsTheNameAsWritten) {
  TestMachine t;
  // The name is 4 + 200 + 4 = 208 characters long. The file is found under the full name, with
  // backslash and case untouched, and only the document name is cut to 127.
  const std::string long_name = "Dir\\" + std::string(200, 'n') + ".BsQ";
  t.files.files[long_name] = "$A = \"caf\xE9\"";
  t.Run("Call \"" + long_name + "\"");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(t.script.Line(0), "$A = \"caf\xC3\xA9\"");
  EXPECT_EQ(t.script.DocumentName(), long_name.substr(0, 127));
}

TEST(CallTest, FailuresLeaveTheScriptAlone) {
  struct Case {
    std::string line;
    std::string message;
  };
  // The unquoted next.bsq is refused although that file exists, because the name must be a quoted
  // text.
  const std::vector<Case> cases = {
      {"Call", "Missing parameter(s)"},
      {"Call 5", "Invalid parameter(s)"},
      {"Call next.bsq", "Invalid parameter(s)"},
      {"Call \"\"",
       "An empty string was used for a parameter which requires a "
       "non-empty string"},
      {"Call \"missing.bsq\"", "A DOS error has occurred"},
      {"Call \"big.bsq\"", "File called is too large"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    // One byte more than the largest script that CALL accepts, which is 32767 bytes.
    t.files.files["big.bsq"] = std::string(32768, ';');
    t.files.files["next.bsq"] = "#C = 1";
    t.Run(c.line + "\n#B = 1");
    EXPECT_EQ(t.dialogs.shown, std::vector<ShownBox>{CommandBox(c.message, 1)})
        << c.line;
    // After a failed CALL the caller's next line still runs, so its script must not have been
    // replaced.
    EXPECT_EQ(IntVar(t, 'B'), 1) << c.line;
    EXPECT_EQ(t.script.DocumentName(), "(untitled)") << c.line;
    EXPECT_EQ(t.desktop.WindowText(t.desktop.MainWindow()),
              "Brisquel - (untitled)")
        << c.line;
  }
}

TEST(CallTest, AcceptsTheLargestScript) {
  TestMachine t;
  // The first line takes 7 bytes with its line end, and the comment fills the rest up to exactly
  // 32767.
  t.files.files["max.bsq"] = "#A = 1\n" + std::string(32767 - 7, ';');
  t.Run("Call \"max.bsq\"");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'A'), 1);
}

}  // namespace
}  // namespace brisquel
