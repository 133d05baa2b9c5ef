/*
 * Feeds single script lines to ParseStatement on a test machine and checks the result code, the
 * Statement filled in, and the variables and atoms left behind. Parse starts each line with a
 * fresh Statement, and Arguments turns its parallel argument arrays into short texts that tables
 * of cases can compare. Variables and atoms outlive a line within one test, so some tests depend
 * on the order of their lines, and those that check argument references call ReleaseArguments
 * before they count. MatchKeyword is tested apart, since it needs no machine.
 */
#include "interp/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_table.h"
#include "interp/result_code.h"
#include "interp/statement.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so each test has its own machine, while values
// set by one line stay readable for the later lines of the same test.
class ParserTest : public ::testing::Test {
 protected:
  ResultCode Parse(std::string_view line, int pos = 0) {
    // Clears what the previous line left, so stale arguments cannot satisfy a check. Nothing is
    // released here: a test that compares reference counts has to call ReleaseArguments before its
    // next Parse.
    statement = Statement{};
    return ParseStatement(t.machine, line, pos, &statement);
  }

  // Each argument as kind:value@position, with {type,index} when it begins
  // with a variable reference.
  std::vector<std::string> Arguments() const {
    std::vector<std::string> out;
    for (int i = 0; i < statement.argCount; ++i) {
      std::string text;
      const int32_t value = statement.argValue[i];
      switch (statement.argKind[i]) {
        case ArgumentKind::kShortNumber:
          text = "N:" + std::to_string(value);
          break;
        case ArgumentKind::kLongNumber:
          text = "L:" + std::to_string(value);
          break;
        case ArgumentKind::kHandle: text = "H:" + std::to_string(value); break;
        case ArgumentKind::kString:
          text = "S:" + std::string(t.machine.atoms.Name(statement.Atom(i)));
          break;
        case ArgumentKind::kBareWord:
          text = "W:" + std::string(t.machine.atoms.Name(statement.Atom(i)));
          break;
        // No expected text starts with a question mark, so a kind not listed above fails the
        // comparison.
        default: text = "?"; break;
      }
      text += "@" + std::to_string(statement.argPos[i]);
      // Without the suffix #A holding 0 and a literal 0 would both read N:0; the variable reads
      // N:0@3{1,0}, type 1 and index 0.
      if (statement.argVarType[i] != var_type::kNoVariable) {
        text += "{" + std::to_string(statement.argVarType[i]) + "," +
                std::to_string(statement.argVarIndex[i]) + "}";
      }
      out.push_back(text);
    }
    return out;
  }

  int32_t Number(uint16_t type, uint16_t index) {
    return t.machine.vars.ReadNumber(type, index);
  }
  std::string_view Text(uint16_t type, uint16_t index) {
    return t.machine.vars.ReadString(type, index);
  }

  testing::TestMachine t;
  Statement statement;
};

using Args = std::vector<std::string>;

TEST_F(ParserTest, SkippedLines) {
  for (const char* line : {"", "    ", "   ; note", ";", ":Label", "  :x y"}) {
    EXPECT_EQ(Parse(line), kSkippedLine) << line;
    EXPECT_EQ(statement.command, 0) << line;
  }
}

TEST_F(ParserTest, KeywordMatching) {
  struct Case {
    const char* line;
    ResultCode result;
    std::string_view keyword;  // of the command found; empty for none
  };
  // DEL and DELETE, or MD and MDITILE, share a beginning, so the whole word must match and not
  // just a prefix. The end of the line closes a keyword as a space does, which is why End succeeds
  // alone.
  const Case cases[] = {
      {"alert \"x\"", kSuccess, "ALERT"},
      {"ALERT\"x\"", kUnknownCommand, ""},  // a keyword must end in a space
      {"Beep\t5", kUnknownCommand, ""},     // a tab does not count
      {"DEL file.txt", kSuccess, "DEL"},
      {"DELETE file.txt", kSuccess, "DELETE"},
      {"REN a b", kSuccess, "REN"},
      {"rename a b", kSuccess, "RENAME"},
      {"Send x", kSuccess, "SEND"},
      {"SendKeys x", kSuccess, "SENDKEYS"},
      {"MD x", kSuccess, "MD"},
      {"MdiTile", kSuccess, "MDITILE"},
      {"  End", kSuccess, "END"},
      {"PrevChild", kUnknownCommand, ""},
      {"# = 1", kUnknownCommand, ""},  // no name after the prefix
      {"Beepx", kUnknownCommand, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.line), c.result) << c.line;
    EXPECT_EQ(statement.command, CommandNumber(c.keyword)) << c.line;
  }
  // Every row is reachable by its keyword in any case, however the lookup
  // narrows the rows it tries.
  const auto table = CommandTable();
  for (size_t row = 0; row < table.size(); ++row) {
    std::string line(table[row].keyword);
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves digits and lower-case letters
    // as they are.
    for (char& c : line) c = static_cast<char>(c | 0x20);
    // Command numbers are the table row plus one, because 0 means that no keyword matched.
    EXPECT_EQ(Commands().MatchKeyword(line + " 1"), static_cast<int>(row) + 1)
        << line;
    // This also fails if the table ever holds one keyword that is another with an X added.
    EXPECT_EQ(Commands().MatchKeyword(line + "x"), 0) << line;
  }
}

// What a search for NEXT relies on: the keyword ParseStatement would find,
// with nothing evaluated.
TEST(MatchKeywordTest, MatchesAsParseStatementDoes) {
  // The keyword found; empty for none.
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      {"Next", "NEXT"},
      {"  next  ", "NEXT"},
      {"NEXTAPP", "NEXTAPP"},
      {"Nextx", ""},
      {"Next\tx", ""},
      {"; Next", ""},
      {":Next", ""},
      {"#A = 1", ""},
      {"$A = \"Next\"", ""},
      {"", ""},
      {"DEL x", "DEL"},
      {"DELETE x", "DELETE"},
      {"MD x", "MD"},
      {"MDITILE", "MDITILE"},
      {"Frobnicate", ""},
      {"PREVCHILD", ""},
      // Only the first 255 bytes of a line are read.
      {std::string(251, ' ') + "Next", "NEXT"},
      {std::string(252, ' ') + "Next", ""},
  };
  // In the last two cases 251 spaces and Next fill exactly 255 bytes, while 252 spaces leave only
  // Nex inside the limit, which is no keyword.
  for (const auto& [line, keyword] : cases) {
    EXPECT_EQ(Commands().MatchKeyword(line), CommandNumber(keyword)) << line;
  }
}

TEST_F(ParserTest, ArgumentKindsValuesAndPositions) {
  // A letter's index is its distance from A, so $B is index 1 and @C is index 2. The cases below
  // read these three values back.
  t.machine.vars.StoreStringResult(var_type::kString, 1, "Bob");
  t.machine.vars.WriteHandle(var_type::kHandle, 2, 7);
  t.machine.vars.WriteHandle(var_type::kHandleElement, 4, 9);
  struct Case {
    const char* line;
    Args args;
  };
  // Positions are byte offsets from the start of the line and point at an opening quote, not at
  // the text after it: in the first line Alert fills 0 to 4 and the quote stands at 6. Commas only
  // separate, so the doubled one in the Wait line adds no empty argument. @[1004] reads element 4
  // because indexes wrap at 1000.
  const Case cases[] = {
      {"Alert \"Done\" \"Backup\"", {"S:Done@6", "S:Backup@13"}},
      {"Beep 2*3", {"N:6@5"}},
      {"Beep 70000", {"L:70000@5"}},
      {"Beep 1/0", {"W:1/0@5"}},  // a failing expression is a bare word
      {"Run notepad.exe", {"W:notepad.exe@4"}},
      {"Run \"notepad.exe\"", {"S:notepad.exe@4"}},
      {"Goto End", {"W:End@5"}},
      {"If #A = 5 THEN Beep",
       {"N:0@3{1,0}", "W:=@6", "N:5@8", "W:THEN@10", "W:Beep@15"}},
      {"Input $B \"Name?\"", {"S:Bob@6{2,1}", "S:Name?@9"}},
      {"Activate @C", {"H:7@9{3,2}"}},
      {"Activate @[1004]", {"H:9@9{16387,4}"}},
      {"Input $[5 \"x\"", {"W:$[5@6", "S:x@10"}},  // malformed: no variable
      {"Wait 5 , 6,,7", {"N:5@5", "N:6@9", "N:7@12"}},
      {"Beep CLIPBOARD", {"W:CLIPBOARD@5"}},
      {"Alert \"a\" &  ", {"S:a@6"}},
      // "10 -20" is one expression: a minus after an operand subtracts.
      {"Move \"Calc\" TO 10 -20", {"S:Calc@5", "W:TO@12", "N:-10@15"}},
      {"Alert \"\"", {"S:@6"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.line), kSuccess) << c.line;
    EXPECT_EQ(Arguments(), c.args) << c.line;
    // The position slot after the last argument holds the end marker, so a reader of positions can
    // stop there without looking at argCount. A command with no arguments has it in slot 0.
    EXPECT_EQ(statement.argPos[statement.argCount], kEndOfLine) << c.line;
  }
  EXPECT_EQ(Parse("End"), kSuccess);
  EXPECT_EQ(statement.argCount, 0);
  EXPECT_EQ(statement.argPos[0], kEndOfLine);
}

TEST_F(ParserTest, AtMost32Arguments) {
  std::string line = "Beep";
  for (int i = 1; i <= 40; ++i) line += " " + std::to_string(i % 10);
  EXPECT_EQ(Parse(line), kSuccess);
  EXPECT_EQ(statement.argCount, kMaxArguments);
  // Argument 32 is written as 32 % 10, hence 2: the first 32 arguments are kept, and the other
  // eight are dropped without an error.
  EXPECT_EQ(statement.argValue[31], 2);
}

TEST_F(ParserTest, NestedStatementKeepsWholeLineOffsets) {
  const std::string line = "If 1 EQ 1 Beep 3";
  // Offset 10 is the B of Beep. Its argument is still reported at 15, counted from the start of
  // the line and not from the nested command.
  EXPECT_EQ(Parse(line, 10), kSuccess);
  EXPECT_EQ(statement.command, CommandNumber("BEEP"));
  EXPECT_EQ(Arguments(), (Args{"N:3@15"}));
  // The = of a nested assignment is looked for after its variable only.
  EXPECT_EQ(Parse("If #A = 0 #B = 4", 10), kAssignmentDone);
  EXPECT_EQ(Number(var_type::kInteger, 1), 4);
}

TEST_F(ParserTest, NumericAssignments) {
  struct Case {
    const char* line;
    uint16_t type;
    uint16_t index;
    int32_t value;
  };
  // The % operator ranks with * and runs left to right, so 7 % 4 * 2 is 3 * 2. Division truncates
  // toward zero. Intermediate values may exceed 16 bits, as 40000 does, if the result fits, and
  // long arithmetic wraps around. Only the first letter of a name counts, and index -1 wraps to
  // 999.
  const Case cases[] = {
      {"#A = 2 + 3 * 4", var_type::kInteger, 0, 14},
      {"#A = (2 + 3) * 4", var_type::kInteger, 0, 20},
      {"#A = 7 % 4 * 2", var_type::kInteger, 0, 6},
      {"#A = -7 / 2", var_type::kInteger, 0, -3},
      {"#A = -7 % 2", var_type::kInteger, 0, -1},
      {"#A = 40000 - 30000", var_type::kInteger, 0, 10000},
      {"#A = (1 + 2", var_type::kInteger, 0, 3},
      {"#A=5", var_type::kInteger, 0, 5},
      {"#A = 5 junk", var_type::kInteger, 0, 5},
      {"#Alpha = 9", var_type::kInteger, 0, 9},
      {"!A = 40000", var_type::kLong, 0, 40000},
      {"  !z = 2147483647 + 1", var_type::kLong, 25, INT32_MIN},
      {"#[2+3] = 7", var_type::kIntegerElement, 5, 7},
      {"#[1007] = 8", var_type::kIntegerElement, 7, 8},
      {"#[-1] = 4", var_type::kIntegerElement, 999, 4},
      {"![5 = 3", var_type::kLongElement, 5, 3},  // a missing ] on the left
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.line), kAssignmentDone) << c.line;
    EXPECT_EQ(Number(c.type, c.index), c.value) << c.line;
  }
  // The element starts at 0 and no case above touches it, so two passes must give 2; this reads
  // and writes the same element in one line.
  EXPECT_EQ(Parse("#[3] = #[3] + 1"), kAssignmentDone);
  EXPECT_EQ(Parse("#[3] = #[3] + 1"), kAssignmentDone);
  EXPECT_EQ(Number(var_type::kIntegerElement, 3), 2);
}

TEST_F(ParserTest, FailedAssignmentsKeepTheOldValue) {
  struct Case {
    const char* line;
    ResultCode result;
  };
  // #A holds 16 bits, so 40000 exceeds its largest value, 32767. A missing equal sign and an empty
  // right side give different codes, and a text target does not convert a number by itself.
  const Case cases[] = {
      {"#A = 40000", kOverflow},
      {"#A = 5 / 0", kDivideByZero},
      {"#A = 5 % 0", kRemainderByZero},
      {"#A = -(2)", kParameterError},
      {"#A = \"x\"", kParameterError},
      {"#A = #[5", kMissingBracket},
      {"#A", kExpectedEqualSign},
      {"#", kExpectedEqualSign},  // a bare prefix still names a target
      {"#A =", kNotValidEquation},
      {"#A =   ", kNotValidEquation},
      {"$A = 5", kParameterError},
      {"$A = $5", kParameterError},
      {"$A = CLIPBOARD", kParameterError},
      {"@A = 1", kParameterError},
      {"@A", kExpectedEqualSign},
  };
  // Both targets get known values first, so that a write made before the error was noticed would
  // show up.
  t.machine.vars.WriteNumber(var_type::kInteger, 0, 99);
  t.machine.vars.StoreStringResult(var_type::kString, 0, "old");
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.line), c.result) << c.line;
    EXPECT_EQ(Number(var_type::kInteger, 0), 99) << c.line;
    EXPECT_EQ(Text(var_type::kString, 0), "old") << c.line;
  }
}

TEST_F(ParserTest, TextAssignments) {
  t.machine.vars.WriteNumber(var_type::kInteger, 1, -42);
  t.clock.SetStart(LocalTime{1994, 1, 1, 0, 13, 0, 0});
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {
      {"$A = \"say \"\"hi\"\"\"", "say \"hi\""},
      {"$A = $#B", "-42"},
      {"$A = \"x\" & \"y\" & \"z\"", "xyz"},
      {"$A = RIGHT \"abcdef\" 2", "ef"},
      {"$A = Timesheet", "1:00:00 PM"},
      {"$[1999] = \"elem\"", "elem"},
      {"$A = \"\"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.line), kAssignmentDone) << c.line;
  }
  EXPECT_EQ(Text(var_type::kString, 0), "");
  // Index 1999 wraps to element 999.
  EXPECT_EQ(Text(var_type::kStringElement, 999), "elem");
  // An empty text is held as atom 0 and so takes no entry in the table.
  EXPECT_EQ(t.machine.vars.ReadAtom(var_type::kString, 0), 0);
}

TEST_F(ParserTest, ReassigningATextReleasesTheOldOne) {
  ASSERT_EQ(Parse("$A = \"a\""), kAssignmentDone);
  ASSERT_EQ(Parse("$A = \"b\""), kAssignmentDone);
  ASSERT_EQ(Parse("$A = \"b\""), kAssignmentDone);
  // Only b remains, with one reference: a was dropped when it was replaced, and storing b over
  // itself must not leave a second reference.
  EXPECT_EQ(t.machine.atoms.size(), 1u);
  EXPECT_EQ(t.machine.atoms.References(t.machine.vars.ReadAtom(2, 0)), 1u);
}

TEST_F(ParserTest, ParsingAndReleasingLeavesTheAtomTableAsItWas) {
  t.machine.vars.StoreStringResult(var_type::kString, 0, "held");
  // Counted after "held" is stored, so that only the atoms of the parsed line can make a
  // difference.
  const size_t before = t.machine.atoms.size();
  ASSERT_EQ(Parse("Alert \"x\" $A word \"x\" 5 @A"), kSuccess);
  EXPECT_EQ(statement.argCount, 6);
  ReleaseArguments(t.machine, statement);
  EXPECT_EQ(t.machine.atoms.size(), before);
  // Type 2, index 0 is $A. Releasing the argument read from it must leave the variable's own
  // reference in place.
  EXPECT_EQ(t.machine.atoms.References(t.machine.vars.ReadAtom(2, 0)), 1u);
  // An assignment leaves no arguments behind to release a second time.
  ASSERT_EQ(Parse("Alert \"y\""), kSuccess);
  ReleaseArguments(t.machine, statement);
  EXPECT_EQ(Parse("$B = \"z\""), kAssignmentDone);
  EXPECT_EQ(statement.argCount, 0);
}

TEST_F(ParserTest, AFullAtomTableIsOutOfMemory) {
  t.machine.vars.StoreStringResult(var_type::kString, 0, "kept");
  // Each filler text differs, because a text already in the table would not take up a new entry.
  for (size_t i = t.machine.atoms.size(); i < AtomTable::kDefaultCapacity;
       ++i) {
    ASSERT_NE(t.machine.atoms.Add("filler " + std::to_string(i)), 0);
  }
  EXPECT_EQ(Parse("$A = \"new\""), kOutOfMemory);
  EXPECT_EQ(Text(var_type::kString, 0), "kept");
  // The arguments read before the failing one stay for the caller to release.
  const uint32_t references =
      t.machine.atoms.References(t.machine.vars.ReadAtom(2, 0));
  // $A can still be read, since its text is already in the table; "new" needs a fresh entry and
  // fails, leaving one argument.
  EXPECT_EQ(Parse("Alert $A \"new\""), kOutOfMemory);
  EXPECT_EQ(statement.argCount, 1);
  ReleaseArguments(t.machine, statement);
  EXPECT_EQ(t.machine.atoms.References(t.machine.vars.ReadAtom(2, 0)),
            references);
  // Bare words are stored as atoms too, so an unquoted name fails in the same way.
  EXPECT_EQ(Parse("Run new.exe"), kOutOfMemory);
}

TEST_F(ParserTest, ArbitraryBytesNeverReadPastTheLine) {
  // A NUL byte ends the line; a longer text is read as its first 255 bytes.
  EXPECT_EQ(Parse(std::string_view("Beep 5\0 6", 9)), kSuccess);
  EXPECT_EQ(Arguments(), (Args{"N:5@5"}));
  std::string longer = "Alert \"" + std::string(300, 'x');
  EXPECT_EQ(Parse(longer), kSuccess);
  // The command, the space and the opening quote take 7 of the 255 bytes, which leaves 248 for the
  // text. The missing closing quote is no error.
  EXPECT_EQ(t.machine.atoms.Name(statement.Atom(0)).size(), 248u);
  // Unclosed brackets and quotes, operators without operands, and UTF-8 characters cut off after
  // their first or second byte. Result codes are not compared.
  for (std::string line : {"#[#[#[", "$[\"", "If ((((((", "Beep \"\xC3",
                           "Alert LEFT \"\xE2\x82\" 1", "#A = ---", "$A = &"}) {
    Parse(line);  // must simply return
    ReleaseArguments(t.machine, statement);
  }
}

}  // namespace
}  // namespace brisquel
