/*
 * Checks what EvalNumber makes of a line: the value and width, the code for a broken expression
 * and the offset where reading stops. Eval runs each expression on the fixture's machine, which
 * googletest builds anew for every test, so variables set in one test don't reach another. Three
 * of the tests walk a table and stream the row's text, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "interp/expressions.h"
#include "interp/result_code.h"
#include "interp/statement.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

// The one value whose negation overflows, hence the rows that divide it by -1.
constexpr int32_t kMin = INT32_MIN;

struct Evaluated {
  int result;
  int32_t value;
  int width;
};

class EvalNumberTest : public ::testing::Test {
 protected:
  Evaluated Eval(std::string_view line, int pos = 0) {
    // Width starts at 0, which is neither width flag, so a call that leaves it unwritten can't
    // match a row.
    Evaluated e{0, 0, 0};
    e.result = EvalNumber(t.machine, line, pos, &e.value, &e.width);
    return e;
  }
  testing::TestMachine t;
};

TEST_F(EvalNumberTest, PrecedenceAssociativityAndWrapping) {
  struct Case {
    const char* expression;
    int32_t value;
    int width;
  };
  // In 1 + 2 * 3 * 4 - 5 the sum stays 1 while the pending product grows 2, 6, 24; the minus then
  // closes it, giving 25 - 5 = 20.
  const Case cases[] = {
      {"2 + 3 * 4", 14, kWidthShort},
      {"(2 + 3) * 4", 20, kWidthShort},
      {"2 - 3 * 4", -10, kWidthShort},
      {"2 * 3 + 4 * 5", 26, kWidthShort},
      {"1 + 2 * 3 * 4 - 5", 20, kWidthShort},
      {"10 - 2 - 3", 5, kWidthShort},
      {"100 / 10 / 5", 2, kWidthShort},
      {"7 % 4 * 2", 6, kWidthShort},
      {"-7 / 2", -3, kWidthShort},  // truncates towards zero
      {"-7 % 2", -1, kWidthShort},  // the dividend's sign
      {"7 % -2", 1, kWidthShort},
      {"0 / 5", 0, kWidthShort},
      {"5 - -3", 8, kWidthShort},
      {"2*(3+(4-1))", 12, kWidthShort},
      {"(1 + 2", 3, kWidthShort},  // a missing ) at the end is accepted
      {"40000", 40000, kWidthLong},
      {"40000 - 30000", 10000, kWidthShort},  // only the final value counts
      {"-32768", -32768, kWidthShort},
      {"32768", 32768, kWidthLong},
      {"2147483647 + 1", kMin, kWidthLong},
      {"65536 * 65536", 0, kWidthShort},
      {"(0 - 2147483647 - 1) / -1", kMin, kWidthLong},
      {"(0 - 2147483647 - 1) % -1", 0, kWidthShort},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.expression);
    EXPECT_EQ(e.result, kEndOfLine) << c.expression;
    EXPECT_EQ(e.value, c.value) << c.expression;
    EXPECT_EQ(e.width, c.width) << c.expression;
  }
}

TEST_F(EvalNumberTest, FailuresAnywhereInTheExpression) {
  struct Case {
    const char* expression;
    int result;
  };
  // A failure returns before the value is written, so the result alone is compared. Divisors are
  // tested by value, so (2 - 2) fails like a literal 0.
  const Case cases[] = {
      {"5 / 0", kDivideByZero},           {"5 % 0", kRemainderByZero},
      {"1 + 2 * (3 / 0)", kDivideByZero}, {"4 % (2 - 2) + 1", kRemainderByZero},
      {"-(2)", kParameterError},  // a minus belongs to an operand
      {"5 +", kParameterError},           {"5 + x", kParameterError},
      {"--5", kParameterError},           {"", kParameterError},
      {"$A + 1", kParameterError},        {"#[5 + 1", kMissingBracket},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.expression).result, c.result) << c.expression;
  }
}

TEST_F(EvalNumberTest, EndsAtTheFirstOperandWithoutAnOperator) {
  struct Case {
    const char* line;
    int pos;
    int result;
    int32_t value;
  };
  // Offsets count from the start of the line, not from pos: the Beep row starts at 5 and stops at
  // 9, on the quote. A comma or ) after the expression is stepped over.
  const Case cases[] = {
      {"2 3", 0, 2, 2},
      {"#A = 5 junk", 5, 7, 5},
      {"2, 3", 0, 3, 2},
      {"2 ,, 3", 0, 5, 2},
      {"(1 + 2) x", 0, 8, 3},
      {"2) 3", 0, 3, 2},
      {"2 & \"x\"", 0, 2, 2},
      {"Beep 2*3 \"a\"", 5, 9, 6},
      {"(1 + 2)", 0, kEndOfLine, 3},
      {"7,", 0, kEndOfLine, 7},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line, c.pos);
    EXPECT_EQ(e.result, c.result) << c.line;
    EXPECT_EQ(e.value, c.value) << c.line;
  }
}

TEST_F(EvalNumberTest, ReadsVariablesAndElements) {
  // Index 0 is the variable A, read back below as 4 * 2 + 100000.
  t.machine.vars.WriteNumber(var_type::kInteger, 0, 4);
  t.machine.vars.WriteNumber(var_type::kLongElement, 3, 100000);
  const Evaluated e = Eval("#A * 2 + ![3]");
  EXPECT_EQ(e.result, kEndOfLine);
  EXPECT_EQ(e.value, 100008);
  EXPECT_EQ(e.width, kWidthLong);
}

}  // namespace
}  // namespace brisquel
