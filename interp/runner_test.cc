#include "interp/runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "host/desktop_wrapper.h"
#include "interp/machine.h"
#include "tests/support/runner_test_support.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::CommandBox;
using testing::FatalBox;
using testing::IntVar;
using testing::kCannotUseMessage;
using testing::LongVar;
using testing::ParseBox;
using testing::ShownBox;
using testing::TestMachine;
using testing::UserBreakBox;

struct DialogCase {
  std::string script;
  std::vector<ShownBox> expected;
};

TEST(RunnerTest, ReportsEachFailureInItsDialog) {
  const std::string kEqualSign =
      "Expected to find an equal sign for the equation begun";
  const std::vector<DialogCase> cases = {
      {"; blank, comment and label lines\n\n:Label\n   ; note", {}},
      {"#A = 1\n\nFrobnicate", {ParseBox("Unknown command", 3)}},
      {"#A = 100000", {ParseBox("Overflow error", 1)}},
      {"!A = 100000", {}},
      {"#A", {ParseBox(kEqualSign, 1)}},
      {"Format a:", {CommandBox(kCannotUseMessage, 1)}},
      {"Read", {CommandBox(kCannotUseMessage, 1)}},
      {"Goto Nowhere", {CommandBox("No such label error", 1)}},
      // A nested command that does not parse keeps its parse message.
      {"If #A = 0 Frobnicate", {CommandBox("Unknown command", 1)}},
      {"If #A = 0 #B", {CommandBox(kEqualSign, 1)}},
      // A comparison with a right side of the wrong kind has no message.
      {"#A = 1\nIf #A = \"x\" Beep", {FatalBox(7, 2)}},
  };
  for (const DialogCase& c : cases) {
    TestMachine t;
    t.Run(c.script);
    EXPECT_EQ(t.dialogs.shown, c.expected) << c.script;
  }
}

TEST(RunnerTest, DialogTextsAreExact) {
  TestMachine t;
  t.Run("\n\nFrobnicate\nRead\nIf #A = \"x\" Beep");
  ASSERT_EQ(t.dialogs.shown.size(), 3u);
  EXPECT_EQ(t.dialogs.shown[0].text,
            "Unknown command on line 3.\n\nContinue with next line?");
  EXPECT_EQ(t.dialogs.shown[1].text,
            "You cannot use the command specified on line 4.  Continue with "
            "next line?");
  EXPECT_EQ(t.dialogs.shown[2].text,
            "An unknown and/or unrecoverable error has occurred on line 5.  "
            "Terminating current batch job.  Please report the problem to "
            "Kestrovia.");
  EXPECT_EQ(t.dialogs.shown[2].caption, "Brisquel - Fatal Error #7");
}

// The runner marks its own error dialogs with the line and whether they ask
// to go on, so that nothing has to read that from their texts; a script's
// boxes are never marked, whatever they say.
TEST(RunnerTest, OnlyItsOwnErrorDialogsAreMarked) {
  using Marked = testing::RecordingDialogs::MarkedError;
  TestMachine t;
  t.Run(
      "Ask #A \"Bad on line 2.  Continue with next line?\" "
      "\"Brisquel - Error\"\n"
      "Message \"Unknown command on line 3.\" \"Brisquel\"\n"
      "Frobnicate\n"
      "Read\n"
      "If #A = \"x\" Beep");
  ASSERT_EQ(t.dialogs.shown.size(), 5u);
  EXPECT_EQ(t.dialogs.runner_errors,
            (std::vector<Marked>{{2, 3, true}, {3, 4, true}, {4, 5, false}}));
}

TEST(RunnerTest, YesContinuesAndNoEndsTheJob) {
  const std::string script = "Read\n#A = 1\nFrobnicate\n#B = 1";
  {
    TestMachine t;
    t.Run(script);
    EXPECT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(IntVar(t, 'B'), 1);
    EXPECT_EQ(t.machine.runner.job_end, JobEnd::kCompleted);
  }
  {
    TestMachine t;
    t.dialogs.buttons = {DialogButton::kYes, DialogButton::kNo};
    t.Run(script);
    EXPECT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(IntVar(t, 'A'), 1);
    EXPECT_EQ(IntVar(t, 'B'), 0);
    EXPECT_EQ(t.machine.runner.job_end, JobEnd::kAborted);
  }
  {
    TestMachine t;
    t.dialogs.buttons = {DialogButton::kNo};
    t.Run(script);
    EXPECT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(IntVar(t, 'A'), 0);
  }
}

TEST(RunnerTest, FatalPathEndsTheJob) {
  TestMachine t;
  t.Run("If #A = \"x\" Beep\n#B = 1");
  EXPECT_EQ(IntVar(t, 'B'), 0);
  EXPECT_EQ(t.machine.runner.job_end, JobEnd::kAborted);
}

TEST(RunnerTest, JobStartWritesMissingMouseSpeedOnly) {
  const std::string key = "|windows|mousespeed";
  TestMachine t;
  t.Run("");
  EXPECT_EQ(t.profiles.entries[key], "1");

  t.profiles.entries[key] = "3";
  t.Run("");
  EXPECT_EQ(t.profiles.entries[key], "3");

  // Anything that begins with X reads as the missing-entry default.
  t.profiles.entries[key] = "X";
  t.Run("");
  EXPECT_EQ(t.profiles.entries[key], "1");
}

// Only Brisquel's main window, maximised: shown again without being
// activated, it stays maximised.
constexpr std::string_view kMaximizedMain =
    R"({"main_window": {"state": "maximized"}})";

TEST(RunnerTest, HidesMainWindowForTheJobAndShowsItAfter) {
  // Hiding the main window leaves no window active; it is shown again
  // without activation, as it was.
  const std::vector<std::string> hidden_and_shown = {
      "window show 257 hidden", "window activate 0",
      "window show 257 maximized"};
  TestMachine t(kMaximizedMain);
  bool visible_during_job = true;
  bool running_during_job = false;
  t.dialogs.on_show = [&] {
    visible_during_job = t.desktop.IsVisible(t.desktop.MainWindow());
    running_during_job = t.machine.runner.running;
  };
  t.Run("Read");
  EXPECT_FALSE(visible_during_job);
  EXPECT_TRUE(running_during_job);
  EXPECT_FALSE(t.machine.runner.running);
  EXPECT_EQ(t.TakeRecords("window"), hidden_and_shown);

  TestMachine empty(kMaximizedMain);
  empty.Run("");
  EXPECT_EQ(empty.TakeRecords("window"), hidden_and_shown);
}

TEST(RunnerTest, JobStartResetsStateOfEarlierJobs) {
  TestMachine t;
  Machine& m = t.machine;
  m.vars.WriteNumber(var_type::kInteger, 0, 7);
  m.vars.StoreAtom(var_type::kString, 0, m.atoms.Add("old"));
  m.match_pattern = "*.txt";
  m.item_counter = 4;
  m.file_counter = 5;
  m.for_stack.top = 3;
  m.trap = {4, 5, 6, 101};
  bool clean = false;
  t.dialogs.on_show = [&] {
    clean = m.vars.ReadNumber(var_type::kInteger, 0) == 0 &&
            m.vars.ReadString(var_type::kString, 0).empty() &&
            m.match_pattern.empty() && m.item_counter == 0 &&
            m.file_counter == 0 && m.for_stack.top == -1 &&
            m.trap.trapLine == 0 && m.trap.suspendedTrapLine == 0;
  };
  t.Run("Read");
  EXPECT_TRUE(clean);
  // ERRLINE and ERRVAL keep the last trapped error across jobs.
  EXPECT_EQ(m.trap.errorLine, 6);
  EXPECT_EQ(m.trap.errorCode, 101);
}

TEST(RunnerTest, JobEndReleasesEveryText) {
  TestMachine t;
  t.Run("$A = \"one\"\n$[999] = \"two\"\n$Z = $A & $[999]\nRead \"x\" word");
  EXPECT_EQ(t.machine.atoms.size(), 0u);
  t.Run("If $A EQ \"\" #B = 1");
  EXPECT_EQ(IntVar(t, 'B'), 1);
}

// Counts the polls of the desktop.
class PollCounter final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  void Poll() override {
    ++polls;
    DesktopWrapper::Poll();
  }
  int polls = 0;
};

TEST(RunnerTest, PollsAndTracesEveryLine) {
  TestMachine t;
  PollCounter counter(t.desktop);
  t.WrapDesktop(counter);
  std::vector<int> traced_lines;
  t.dialogs.on_show = [&] { traced_lines.push_back(t.trace.line()); };
  t.Run("#A = 1\nRead\n\nRead");
  EXPECT_EQ(traced_lines, (std::vector<int>{2, 4}));
  EXPECT_EQ(counter.polls, 4);
  EXPECT_EQ(t.trace.line(), 0);
}

TEST(RunnerTest, ReadScriptLineCutsAt255BytesOnACharacterBoundary) {
  TestMachine t;
  const std::string accented = std::string(254, 'a') + "\xC3\xA9" + "tail";
  t.script.SetText(std::string(300, 'x') + "\n" + accented + "\nshort");
  EXPECT_EQ(ReadScriptLine(t.machine, 0), std::string(255, 'x'));
  EXPECT_EQ(ReadScriptLine(t.machine, 1), std::string(254, 'a'));
  EXPECT_EQ(ReadScriptLine(t.machine, 2), "short");
}

TEST(RunnerTest, RunsOnlyTheFirst255BytesOfALongLine) {
  // "#A = 11" and 62 times " + 1" fill 255 bytes; what follows is cut off.
  std::string line = "#A = 11";
  for (int i = 0; i < 82; ++i) line += " + 1";
  TestMachine t;
  t.Run(line);
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(IntVar(t, 'A'), 73);
}

TEST(RunnerTest, UserBreakIsNoticedAtEachTestPoint) {
  struct Case {
    int first_broken_read;
    const char* point;
    int b;  // whether the IF line's command ran
    bool box;
  };
  // Read 1 is the job's snapshot; line 1 is an assignment, line 2 a command.
  const Case cases[] = {
      {2, "after parsing line 1", 0, false},
      {3, "after line 1", 0, true},
      {4, "after the poll of line 1", 0, false},
      {5, "after parsing line 2", 0, false},
      {6, "before the command", 0, true},
      {7, "after the command", 1, true},
      {9, "after the poll of line 2", 1, false},
  };
  for (const Case& c : cases) {
    TestMachine t;
    int reads = 0;
    t.break_key.on_read = [&] {
      if (++reads == c.first_broken_read) t.break_key.state = 1;
    };
    t.Run("#A = 1\nIf \"x\" EQ \"x\" #B = 1\n#C = 1");
    EXPECT_EQ(IntVar(t, 'A'), 1) << c.point;
    EXPECT_EQ(IntVar(t, 'B'), c.b) << c.point;
    EXPECT_EQ(IntVar(t, 'C'), 0) << c.point;
    EXPECT_EQ(t.dialogs.shown, c.box ? std::vector<ShownBox>{UserBreakBox()}
                                     : std::vector<ShownBox>{})
        << c.point;
    EXPECT_EQ(t.machine.runner.job_end, JobEnd::kBreak) << c.point;
    EXPECT_EQ(t.machine.atoms.size(), 0u) << c.point;
    // The main window is shown again all the same.
    const std::vector<std::string> records = t.TakeRecords("window");
    EXPECT_EQ(records.empty() ? "" : records.back(), "window show 257 normal")
        << c.point;
  }
}

// A Break key with a change counter, as Ctrl+C's: asked only when the
// counter has moved.
class CountedBreakKey final : public BreakKey {
 public:
  std::atomic<uint32_t> presses{0};
  int reads = 0;
  uint16_t State() override {
    ++reads;
    return static_cast<uint16_t>(presses.load());
  }
  const std::atomic<uint32_t>* ChangeCounter() override { return &presses; }
};

TEST(RunnerTest, AKeyWithAChangeCounterIsAskedOnlyWhenItMoves) {
  TestMachine t;
  CountedBreakKey key;
  DesktopWrapper& desktop = t.routed_desktop;
  Host host{t.dialogs,   key,      t.clock, desktop,    desktop,  desktop,
            t.profiles,  t.system, t.files, t.keyboard, t.trace,  t.programs,
            t.clipboard, t.mouse,  t.sound, t.channel,  t.network};
  Machine machine(host, t.script, Commands());
  t.script.SetText("For !I 1 100\n#A = #A + 1\nNext\nAlert \"x\"\n#B = 1");
  // A press while the box is up, as the signal handler counts it.
  t.dialogs.on_show = [&] { ++key.presses; };
  RunScript(machine);
  EXPECT_EQ(key.reads, 2);  // the job's snapshot, and after the box
  EXPECT_EQ(machine.vars.ReadNumber(var_type::kInteger, 0), 100);
  EXPECT_EQ(machine.vars.ReadNumber(var_type::kInteger, 1), 0);
  ASSERT_EQ(t.dialogs.shown.size(), 2u);
  EXPECT_EQ(t.dialogs.shown[0].text, "x");
  EXPECT_EQ(t.dialogs.shown[1], UserBreakBox());
  EXPECT_EQ(machine.runner.job_end, JobEnd::kBreak);
}

TEST(RunnerTest, BreakPressedDuringAnErrorDialogEndsTheJob) {
  // After the parse dialog the line's own break test sees the key.
  TestMachine t;
  t.dialogs.on_show = [&] { t.break_key.state = 1; };
  t.Run("Frobnicate\n#A = 1");
  EXPECT_EQ(
      t.dialogs.shown,
      (std::vector<ShownBox>{ParseBox("Unknown command", 1), UserBreakBox()}));
  EXPECT_EQ(IntVar(t, 'A'), 0);
  EXPECT_EQ(t.machine.runner.job_end, JobEnd::kBreak);

  // After the command dialog only the poll's test is left: no box.
  TestMachine u;
  u.dialogs.on_show = [&] { u.break_key.state = 1; };
  u.Run("Read\n#A = 1");
  EXPECT_EQ(u.dialogs.shown.size(), 1u);
  EXPECT_EQ(IntVar(u, 'A'), 0);
  EXPECT_EQ(u.machine.runner.job_end, JobEnd::kBreak);
}

TEST(RunnerTest, AtomsStayBoundedOverAMillionStatements) {
  // Every pass makes new texts; a leaked reference per statement would fill
  // the atom table long before the end and fail with "Out of memory error".
  TestMachine t;
  t.Run(
      "For !I 1 1000000\n"
      "If \"k\" & $!I EQ \"k\" & $!I !C = !C + 1\n"
      "If \"k\" & $!I EQ \"x\" !D = !D + 1\n"
      "$A = \"v\" & $!I\n"
      "Next");
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(LongVar(t, 'C'), 1000000);
  EXPECT_EQ(t.machine.atoms.size(), 0u);
}

}  // namespace
}  // namespace brisquel
