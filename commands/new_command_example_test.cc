// The example of CONTRIBUTING.md, "Adding a command", done as the guide
// says: one row at the end of a copy of the command table and one handler.
// Nothing else learns of the keyword, yet a script runs it, compiled and
// with the plain parse, and its errors come out as every command's do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "commands/arguments.h"
#include "commands/command_table.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "tests/support/runner_test_support.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::CommandBox;
using testing::TestMachine;

// SHOUT "text" $A: stores the text in capitals in $A.
ResultCode ShoutCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!IsText(statement, 0) || !IsStringVariable(statement.argVarType[1])) {
    return kInvalidParameter;
  }
  const std::string upper = Utf8Upper(Text(machine, statement, 0));
  return machine.vars.StoreStringResult(statement.argVarType[1],
                                        statement.argVarIndex[1], upper);
}

std::vector<CommandEntry> TableWithShout() {
  std::vector<CommandEntry> rows(CommandTable().begin(), CommandTable().end());
  rows.push_back({"SHOUT", ShoutCommand});
  return rows;
}

TEST(NewCommandExampleTest, ARowAndAHandlerMakeACommand) {
  ASSERT_EQ(CommandNumber("SHOUT"), 0) << "the example is a real command now";
  const std::vector<CommandEntry> rows = TableWithShout();
  const CommandSet commands(rows);
  for (bool compiled : {true, false}) {
    SCOPED_TRACE(compiled ? "compiled" : "plain parse");
    TestMachine t;
    Machine machine(t.host, t.script, commands);
    machine.compile_lines = compiled;
    t.script.SetText(
        "Shout \"grün\" $A\n"
        "Shout \"x\"\n"
        "Shout 12 $B\n"
        "Message $A");
    RunScript(machine);  // Yes, the first button, goes on after an error
    ASSERT_EQ(t.dialogs.shown.size(), 3u);
    EXPECT_EQ(t.dialogs.shown[0], CommandBox("Missing parameter(s)", 2));
    EXPECT_EQ(t.dialogs.shown[1], CommandBox("Invalid parameter(s)", 3));
    EXPECT_EQ(t.dialogs.shown[2].text, "GRÜN");  // what $A holds
  }
}

}  // namespace
}  // namespace brisquel
