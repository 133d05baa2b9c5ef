/*
 * Checks the offsets and codes that the line scanners hand back, from skipping spaces up to
 * reading a whole variable reference. The first two tests need only a line and a start position.
 * The reference tests run on a fixture with a machine, because an array index is an expression
 * that may read variables. Most checks are tables of cases, and a failing row prints its script
 * line.
 */
#include "interp/scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "interp/result_code.h"
#include "interp/statement.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

TEST(SkipSpacesTest, StopsAtTheFirstOtherCharacter) {
  EXPECT_EQ(SkipSpaces("   x", 0), 3);
  // The result counts from the start of the line, not from the position passed in.
  EXPECT_EQ(SkipSpaces("a  x", 1), 3);
  EXPECT_EQ(SkipSpaces("x", 0), 0);
  EXPECT_EQ(SkipSpaces("\tx", 0), 0);  // only spaces are skipped
  EXPECT_EQ(SkipSpaces("a   ", 1), kEndOfLine);
  EXPECT_EQ(SkipSpaces("", 0), kEndOfLine);
}

TEST(NextArgOffsetTest, SkipsTheRestOfTheWordThenSeparators) {
  struct Case {
    const char* line;
    int pos;
    int expected;
  };
  const Case cases[] = {
      {"Alert \"x\"", 0, 6},
      {"Alert ,, , \"x\"", 0, 11},  // any run of spaces and commas
      {"abc=<>.x 5", 0, 9},         // = < > . are part of the word
      {"abc5", 0, 3},               // a digit ends the word
      {"abc#A", 0, 3},
      {"abc(", 0, 3},
      {"x + 1", 1, 2},  // at a separator: only separators go
      {"#A", 0, 0},     // already at a delimiter
      {"word", 0, kEndOfLine},
      {"word  , ", 0, kEndOfLine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextArgOffset(c.line, c.pos), c.expected) << c.line;
  }
  // A NUL byte ends the line.
  EXPECT_EQ(NextArgOffset(std::string_view("ab\0 cd", 6), 0), kEndOfLine);
}

class ParseVariableRefTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a variable written in one test is not seen
  // by another.
  testing::TestMachine t;
};

TEST_F(ParseVariableRefTest, ReadsScalarsAndElements) {
  struct Case {
    const char* line;
    int result;
    uint16_t type;
    uint16_t index;
  };
  // Indexes wrap modulo 1000: 1007 gives 7, while -2147483648 leaves the remainder -648, and
  // adding 1000 makes 352.
  const Case cases[] = {
      {"#A = 1", 3, var_type::kInteger, 0},
      {"$z", kEndOfLine, var_type::kString, 25},
      {"@ C x", 4, var_type::kHandle, 2},
      {"!Alpha, 5", 8, var_type::kLong, 0},  // only the first letter counts
      {"#[2+3] = 7", 7, var_type::kIntegerElement, 5},
      {"$[1007]", kEndOfLine, var_type::kStringElement, 7},
      {"![ 4 ] x", 7, var_type::kLongElement, 4},
      {"@[1]", kEndOfLine, var_type::kHandleElement, 1},
      // A negative index counts back from the end of the array.
      {"#[-1]", kEndOfLine, var_type::kIntegerElement, 999},
      {"#[-1000]", kEndOfLine, var_type::kIntegerElement, 0},
      {"#[-2147483648]", kEndOfLine, var_type::kIntegerElement, 352},
  };
  for (const Case& c : cases) {
    VariableRef ref;
    EXPECT_EQ(ParseVariableRef(t.machine, c.line, 0, &ref), c.result) << c.line;
    EXPECT_EQ(ref.type, c.type) << c.line;
    EXPECT_EQ(ref.index, c.index) << c.line;
  }
}

TEST_F(ParseVariableRefTest, ReportsMalformedReferences) {
  struct Case {
    std::string line;
    int result;
    uint16_t type;
  };
  // A missing bracket keeps the element type, since the index was already read, whereas an
  // unreadable index clears the type and returns 0.
  const Case cases[] = {
      {"x", 0, var_type::kNone},
      {"#5", 0, var_type::kNone},
      {"# = 1", 0, var_type::kNone},
      {"#", kParameterError, var_type::kInteger},  // prefix, then nothing
      {"$   ", kParameterError, var_type::kString},
      {"#[5", kMissingBracket, var_type::kIntegerElement},
      {"#[5 x", kMissingBracket, var_type::kIntegerElement},
      {std::string("#[5\0]", 5), kMissingBracket, var_type::kIntegerElement},
      {"#[", 0, var_type::kNone},  // no index expression
      {"#[x]", 0, var_type::kNone},
      {"#[1/0]", 0, var_type::kNone},  // a failing index is no reference
      {"#[5%0] = 1", 0, var_type::kNone},
  };
  for (const Case& c : cases) {
    VariableRef ref;
    EXPECT_EQ(ParseVariableRef(t.machine, c.line, 0, &ref), c.result) << c.line;
    EXPECT_EQ(ref.type, c.type) << c.line;
  }
}

TEST_F(ParseVariableRefTest, IndexesByVariablesAndOffsetsIntoTheWholeLine) {
  t.machine.vars.WriteNumber(var_type::kInteger, 0, 12);
  VariableRef ref;
  const std::string line = "Input $[#A + 1] \"x\"";
  // The reference starts at 6 and its bracket closes at 14, so the next argument, the quote, is at
  // 16. With #A at 12 the index is 13.
  EXPECT_EQ(ParseVariableRef(t.machine, line, 6, &ref), 16);
  EXPECT_EQ(ref.type, var_type::kStringElement);
  EXPECT_EQ(ref.index, 13);
}

}  // namespace
}  // namespace brisquel
