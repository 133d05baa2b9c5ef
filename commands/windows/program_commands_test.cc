/*
 * Runs EXECUTE and RUN through a test machine whose program loader is a fake, so no real program
 * starts. Each test checks a result code, and most also look at what reached the loader, the
 * desktop or the trace. A desktop wrapper logs the expected windows and passes the calls on, which
 * shows that the desktop hears of a program only after a successful start.
 */
#include "commands/windows/program_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/desktop_wrapper.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::FakeProgramLoader;
using testing::Num;
using testing::Str;
using testing::Word;

constexpr std::string_view kExecute = "EXECUTE";
constexpr std::string_view kRun = "RUN";

// Keeps what the desktop is told to expect of each program started
// ("expect 4000 1": its process id and show command), which the built-in
// desktop, whose own programs open their windows themselves, ignores.
class ExpectationLog final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  std::vector<std::string> expected;
  void ExpectProgramWindow(long pid, ShowCommand show) override {
    expected.push_back("expect " + std::to_string(pid) + " " +
                       std::to_string(static_cast<int>(show)));
    DesktopWrapper::ExpectProgramWindow(pid, show);
  }
};

class ExecuteTest : public ::testing::Test {
 protected:
  // The wrapper is installed in the constructor body, when both host_ and desktop_ have been
  // built.
  ExecuteTest() { host_.WrapDesktop(desktop_); }

  // The command defaults to RUN, and a test that wants the other name passes kExecute.
  ResultCode Run(const std::vector<Arg>& args,
                 std::string_view command = kRun) {
    return host_.RunCommand(command, args);
  }
  Machine& machine() { return host_.machine; }
  FakeProgramLoader& programs() { return host_.programs; }

  testing::TestMachine host_;
  // Must stay below host_, because it is initialised from host_.desktop and members are built in
  // order of declaration.
  ExpectationLog desktop_{host_.desktop};
};

TEST_F(ExecuteTest, HowWordsChooseTheShowState) {
  struct Case {
    Arg how;
    ShowCommand show;
  };
  // FULL, MA and the word with a two-byte letter match no table entry and fall back to kShow. The
  // quoted MIN and the number 6 are no bare words, so the state stays kShowNormal, even though 6
  // is the value of kMinimize.
  const std::vector<Case> cases = {
      {Word("WIN"), ShowCommand::kShow},
      {Word("MAXIMIZED"), ShowCommand::kShowMaximized},
      {Word("max"), ShowCommand::kShowMaximized},
      {Word("Min"), ShowCommand::kMinimize},
      {Word("HIDDEN"), ShowCommand::kHide},
      {Word("FULL"), ShowCommand::kShow},
      {Word("MA"), ShowCommand::kShow},
      {Word("M\xC3\xA4X"), ShowCommand::kShow},
      {Str("MIN"), ShowCommand::kShowNormal},
      {Num(6), ShowCommand::kShowNormal},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the size check and started[0] concern this run alone.
    programs().started.clear();
    ASSERT_EQ(Run({Str("xterm"), c.how}), kSuccess) << c.how.text;
    ASSERT_EQ(programs().started.size(), 1u);
    EXPECT_EQ(programs().started[0].show, c.show) << c.how.text << c.how.number;
  }
}

TEST_F(ExecuteTest, StartsTheCommandLineAndTellsTheDesktop) {
  // The line number set here is the "4:" in front of both records below.
  host_.trace.SetLine(4);
  ASSERT_EQ(Run({Str("xterm -title \"my term\"")}, kExecute), kSuccess);
  ASSERT_EQ(Run({Str("xclock"), Word("MIN")}), kSuccess);
  EXPECT_EQ(programs().started,
            (std::vector<FakeProgramLoader::Started>{
                {"xterm -title \"my term\"", ShowCommand::kShowNormal},
                {"xclock", ShowCommand::kMinimize},
            }));
  // The fake loader hands out 4000 and then 4001 as process ids. The second figure is the show
  // command: 1 for kShowNormal and 6 for kMinimize.
  EXPECT_EQ(desktop_.expected,
            (std::vector<std::string>{"expect 4000 1", "expect 4001 6"}));
  EXPECT_EQ(host_.trace.records(),
            (std::vector<std::string>{
                "4: program start \"xterm -title \\\"my term\\\"\" show=1 "
                "pid=4000",
                "4: program start \"xclock\" show=6 pid=4001",
            }));
}

TEST_F(ExecuteTest, AProgramThatDoesNotStartGives520) {
  programs().fail = true;
  EXPECT_EQ(Run({Str("no-such-program"), Word("MAX")}), kDosError);
  // ExecuteCommand returns before it reaches the desktop when the start fails, so nothing may be
  // expected here.
  EXPECT_TRUE(desktop_.expected.empty());
  EXPECT_EQ(
      host_.trace.records(),
      (std::vector<std::string>{"0: program start \"no-such-program\" failed: "
                                "No such file or directory"}));
}

TEST_F(ExecuteTest, RefusesAMissingOrUnquotedCommandLine) {
  struct Case {
    const char* name;
    std::vector<Arg> args;
    ResultCode code;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, kMissingParameter},
      {"a number", {Num(5)}, kInvalidParameter},
      {"a bare program name", {Word("notepad.exe")}, kInvalidParameter},
      {"an empty text", {Str(""), Word("MIN")}, kEmptyString},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.name;
  }
  // All four refusals come before the loader is called, so neither a start nor a trace record may
  // exist.
  EXPECT_TRUE(programs().started.empty());
  EXPECT_TRUE(host_.trace.records().empty());
}

}  // namespace
}  // namespace brisquel
