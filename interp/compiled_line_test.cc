/*
 * Checks that a line read through CompiledLine behaves exactly as the plain parse of the same
 * text. Two machines go through the same changes and calls, one for each way of reading, and after
 * each round their results, variables, atom counts and traces are compared as text. One compiled
 * line lives through all the rounds, so what it kept under an earlier state is tried against a
 * later one. A whole script is then run both ways, which adds loops, jumps and error trapping.
 */
#include "interp/compiled_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "interp/expressions.h"
#include "interp/parser.h"
#include "interp/runner.h"
#include "tests/support/runner_test_support.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::TestMachine;

// Everything a parse can leave behind that a script could see, as text.
std::string Describe(TestMachine& t, ResultCode code,
                     const Statement& statement) {
  std::ostringstream out;
  out << "result " << code << ", command " << statement.command << ", "
      << statement.argCount << " arguments\n";
  for (int i = 0; i < statement.argCount; ++i) {
    out << "  " << i << ": kind " << static_cast<int>(statement.argKind[i])
        << " value " << statement.argValue[i] << " at " << statement.argPos[i]
        << " var " << statement.argVarType[i] << "/"
        << statement.argVarIndex[i];
    if (statement.Is(i, ArgumentKind::kString) ||
        statement.Is(i, ArgumentKind::kBareWord)) {
      out << " \"" << t.machine.atoms.Name(statement.Atom(i)) << "\"";
    }
    out << "\n";
  }
  // After a successful parse the slot past the last argument tells where reading ended. A full
  // statement is left out, which keeps the index below kMaxArguments.
  if (code == kSuccess && statement.argCount < kMaxArguments) {
    out << "  end at " << statement.argPos[statement.argCount] << "\n";
  }
  return out.str();
}

std::string DescribeVariables(TestMachine& t) {
  std::ostringstream out;
  VariableStore& vars = t.machine.vars;
  auto all = [&](uint16_t type, int count, auto read) {
    for (int i = 0; i < count; ++i) {
      auto value = read(type, static_cast<uint16_t>(i));
      // Default values are left out, so a variable that only one side has set shows up as an extra
      // entry.
      if (value != decltype(value){})
        out << type << "/" << i << "=" << value << " ";
    }
  };
  auto number = [&](uint16_t type, uint16_t i) {
    return vars.ReadNumber(type, i);
  };
  auto text = [&](uint16_t type, uint16_t i) {
    return std::string(vars.ReadString(type, i));
  };
  auto handle = [&](uint16_t type, uint16_t i) {
    return vars.ReadHandle(type, i);
  };
  all(var_type::kInteger, kScalarCount, number);
  all(var_type::kLong, kScalarCount, number);
  all(var_type::kString, kScalarCount, text);
  all(var_type::kHandle, kScalarCount, handle);
  all(var_type::kIntegerElement, kArraySize, number);
  all(var_type::kLongElement, kArraySize, number);
  all(var_type::kStringElement, kArraySize, text);
  all(var_type::kHandleElement, kArraySize, handle);
  // The atom count is included so that one side creating or keeping more atoms than the other is
  // noticed even when the variables agree.
  out << "| " << t.machine.atoms.size() << " atoms";
  for (const std::string& record : t.trace.records()) out << "\n" << record;
  return out.str();
}

// Two machines in the same state: one reads `text` as the plain parse does,
// the other through its compiled form, which is kept across the rounds.
class Twins {
 public:
  explicit Twins(std::string_view text)
      : text_(text), line_(text, Commands()) {}

  void Set(const std::function<void(TestMachine&)>& change) {
    change(plain_);
    change(compiled_);
  }

  // ParseStatement from `pos`, then the evaluators at every position.
  void ExpectSame(int pos, const std::string& round) {
    SCOPED_TRACE("line \"" + text_ + "\" from " + std::to_string(pos) + ", " +
                 round);
    Statement a, b;
    // Parsing also has effects: an assignment line writes its variable here. Each side therefore
    // parses exactly once per round, or the two machines would drift apart.
    const ResultCode plain_code =
        ParseStatement(plain_.machine, text_, pos, &a);
    const ResultCode compiled_code =
        line_.ParseStatement(compiled_.machine, pos, &b);
    // Described before the arguments are released below, because text arguments are looked up by
    // their atoms.
    EXPECT_EQ(Describe(plain_, plain_code, a),
              Describe(compiled_, compiled_code, b));
    ReleaseArguments(plain_.machine, a);
    ReleaseArguments(compiled_.machine, b);
    // Positions are counted on the compiled line's own text, since only the first 255 bytes of a
    // line count. Starting at each offset, even inside a word, also creates nodes that the parse
    // from `pos` may not reach, and the next round meets them again.
    const int size = static_cast<int>(line_.text().size());
    for (int at = 0; at < size; ++at) {
      int32_t plain_value = 0, compiled_value = 0;
      int plain_width = 0, compiled_width = 0;
      const int plain_number =
          EvalNumber(plain_.machine, text_, at, &plain_value, &plain_width);
      const int compiled_number = line_.EvalNumber(
          compiled_.machine, at, &compiled_value, &compiled_width);
      EXPECT_EQ(plain_number, compiled_number) << "EvalNumber at " << at;
      // A reading that ends above kEndOfLine on either side is held to its result code alone;
      // value and width are not compared.
      if (plain_number <= kEndOfLine && compiled_number <= kEndOfLine) {
        EXPECT_EQ(plain_value, compiled_value) << "EvalNumber at " << at;
        EXPECT_EQ(plain_width, compiled_width) << "EvalNumber at " << at;
      }
      // The variables still hold what EvalNumber left, which may differ after a failure. They are
      // looked at again only if ReadOperand succeeds on both sides.
      const int plain_operand =
          ReadOperand(plain_.machine, text_, at, &plain_value, &plain_width);
      const int compiled_operand = line_.ReadOperand(
          compiled_.machine, at, &compiled_value, &compiled_width);
      EXPECT_EQ(plain_operand, compiled_operand) << "ReadOperand at " << at;
      if (plain_operand <= kEndOfLine && compiled_operand <= kEndOfLine) {
        EXPECT_EQ(plain_value, compiled_value) << "ReadOperand at " << at;
      }
      std::string plain_text, compiled_text;
      EXPECT_EQ(EvalString(plain_.machine, text_, at, &plain_text),
                line_.EvalString(compiled_.machine, at, &compiled_text))
          << "EvalString at " << at;
      // Unlike the numbers, the text is compared whatever the result, so what a failing expression
      // has already appended must match too.
      EXPECT_EQ(plain_text, compiled_text) << "EvalString at " << at;
    }
    // Comes last so that it covers the effects of the evaluators as well as those of the parse.
    EXPECT_EQ(DescribeVariables(plain_), DescribeVariables(compiled_));
  }

 private:
  std::string text_;
  CompiledLine line_;
  TestMachine plain_;
  TestMachine compiled_;
};

// Indexes count letters from A: 0 is #A, 1 is #B or $B, 2 is @C and 8 is !I, whose 70000 is beyond
// 16 bits. Only these slots are set again; what a line assigned elsewhere, such as $C, carries
// over into the next round.
void SetVariables(TestMachine& t, int16_t a, const char* text) {
  VariableStore& vars = t.machine.vars;
  vars.WriteNumber(var_type::kInteger, 0, a);
  vars.WriteNumber(var_type::kInteger, 1, 3);
  vars.WriteNumber(var_type::kLong, 8, 70000);
  vars.WriteNumber(var_type::kIntegerElement, 5, 2);
  vars.StoreStringResult(var_type::kString, 1, text);
  vars.StoreStringResult(var_type::kStringElement, 2, "element");
  vars.WriteHandle(var_type::kHandle, 2, 7);
}

// Lines whose reading depends on run-time state in every way the language
// allows: arguments whose kind, end or count follow a failing expression,
// assignments that turn into unknown commands, keywords with arguments,
// nested IF statements. Each is read three times with the state changed in
// between, so that the compiled form meets each outcome both fresh and
// after another.
TEST(CompiledLineTest, ReadsEveryLineAsThePlainParseDoes) {
  // "Beep 10/#A" divides by zero while #A is 0 and gives 10 once it is 1; $[1/#A] fails in the
  // same way inside a join, which moves the start of the next argument. The line built with a
  // length of 14 needs it because a plain literal would end at its zero byte. The lines of 260 and
  // 300 letters run past the 255 bytes that count.
  const std::vector<std::string> lines = {
      "!A = !A + !I * 2 % 7",
      "#A = -#B * (3 + #A) / 2 - -7 % #B",
      "#C = 100000",
      "!C = 2147483647 + 1 * 3",
      "Beep 10/#A",
      "Beep 10 % #A 5, (#A + 1",
      "Alert \"a\" & $[1/#A] \"b\"",
      "Alert \"a\" & #A \"b\" & ,x",
      "Alert \"x\" & ",
      "Alert \"say \"\"hi\"\" \" & $B & $#A & $![8] & \"!\"",
      "Alert \"unclosed",
      "#[1/#A] = 5",
      "#[#A + 1] = #[#A + 4] + 1",
      "$[2+3] = \"x\" & $[2]",
      "#A = #[5",
      "#A = #[5] + #[1/#A]",
      "# = 1",
      "#",
      "$A",
      "@A = 1",
      "$A = LEFT $B #A & \"!\"",
      "$A = RIGHT $B #B",
      "$A = MID \"hello\" #A 2 & MID $B 2",
      "$A = UPPERCASE $B & LOWERCASE \"X\"",
      "#A = LENGTH $B & \"xy\"",
      "$A = ANSI #A + 64",
      "$A = ANSI 300",
      "$A = LEFT",
      "$A = LEFT \"abc\"",
      "$A = TIMESHEET & PARAMETERS",
      "Beep WIDTHS",
      "#A = ISOPEN \"Note\" + LENGTH $B",
      "If #A = 1 THEN #B = 2",
      "If #A Beep",
      "If #A > 0 Beep #A",
      "If $B EQ \"x\" If #B > 1 Alert \"y\" & $B",
      "If $B EI \"X\" THEN $C = $B & $B",
      "Goto Time2",
      "Run notepad.exe, /x",
      "For #I = 1 TO 10 STEP 5",
      "Activate @C",
      "Activate @[#A] @[1/#A]",
      "DEL file.txt",
      "DELETE x",
      "PrevChild",
      "Beep ,,, 5 ,, 6",
      "Beep 5)",
      "Beep 1 +",
      "  ; comment",
      ":Label",
      "",
      "Beep 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
      "25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40",
      std::string("Alert \"a\0b\" c", 14),
      "Alert " + std::string(260, 'x'),
      "$A = \"" + std::string(300, 'y') + "\" & \"z\"",
  };
  for (const std::string& text : lines) {
    // A new pair for each line, so no line sees variables that an earlier one assigned.
    Twins twins(text);
    twins.ExpectSame(0, "all zero");
    twins.Set([](TestMachine& t) { SetVariables(t, 0, "x"); });
    twins.ExpectSame(0, "#A 0, $B x");
    twins.Set([](TestMachine& t) { SetVariables(t, 1, "word"); });
    twins.ExpectSame(0, "#A 1, $B word");
    // IF reads the rest of its line from where its nested statement begins.
    for (int pos : {3, 6, 9, 12}) twins.ExpectSame(pos, "nested");
    // Going back to 0 makes nodes that last saw 10/#A succeed meet its failure again, so a result
    // kept by mistake would show.
    twins.Set([](TestMachine& t) { SetVariables(t, 0, "x"); });
    twins.ExpectSame(0, "back to #A 0");
  }
}

// A whole job run both ways leaves the same dialogs, trace and variables.
TEST(CompiledLineTest, JobsRunAsWithThePlainParse) {
  // #A runs through 1, 2, 3, 0. At 1 the sum divides by #A - 1 = 0 and at 2 the Beep divides by #A
  // - 2 = 0, so both reach Trap, which gathers error values and lines in !E. At 0 the Goto skips
  // these lines. Break leaves at 29, before the loop's own end at 30.
  const std::string script =
      "OnErr Trap\r\n"
      "For !I 1 30\r\n"
      "  #A = !I % 4\r\n"
      "  If #A = 0 Goto Skip\r\n"
      "  $A = $A & $#A & LEFT \"xyz\" #A\r\n"
      "  Beep 10 / (#A - 2)\r\n"
      "  !S = !S + 100 / (#A - 1)\r\n"
      ":Skip\r\n"
      "  If !I = 29 Break\r\n"
      "Next\r\n"
      "Alert $A & \" \" & $!S\r\n"
      "End\r\n"
      ":Trap\r\n"
      "!E = !E + ERRVAL * 1000 + ERRLINE\r\n"
      "Continue\r\n";
  TestMachine plain;
  // Has to be set before Run; the second machine keeps the default setting.
  plain.machine.compile_lines = false;
  plain.Run(script);
  TestMachine compiled;
  compiled.Run(script);
  EXPECT_EQ(DescribeVariables(plain), DescribeVariables(compiled));
  // Two runs that both stopped before the Alert would have equal, empty lists, so the count is
  // checked first.
  ASSERT_EQ(plain.dialogs.shown.size(), 1u);
  EXPECT_EQ(plain.dialogs.shown, compiled.dialogs.shown);
  // A nonzero !E shows that the trap ran, so the comparison above did cover error codes and error
  // lines.
  EXPECT_NE(testing::LongVar(compiled, 'E'), 0);
}

}  // namespace
}  // namespace brisquel
