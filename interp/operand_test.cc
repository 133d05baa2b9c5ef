/*
 * Feeds short texts to ReadOperand and checks what it hands back: the value, its width, and a
 * result that is the offset of what follows, kEndOfLine, or an error code. The fixture holds a
 * machine on a simulated host, and the framework builds a new fixture for each test, so variables,
 * counters and windows set in one do not reach the next. Tests of variables and keywords first put
 * state into the machine or the host and then read it back through a line of script. Literals need
 * no such setup.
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

struct Operand {
  int result;
  int32_t value;
  int width;
};

class ReadOperandTest : public ::testing::Test {
 protected:
  Operand Read(std::string_view line, int pos = 0) {
    // The -99 marks outputs the call has not written, so the width of 0 expected after "$A" must
    // have come from the call itself.
    Operand o{0, -99, -99};
    o.result = ReadOperand(t.machine, line, pos, &o.value, &o.width);
    return o;
  }
  testing::TestMachine t;
};

TEST_F(ReadOperandTest, SignsLiteralsAndWidths) {
  struct Case {
    const char* text;
    int result;
    int32_t value;
    int width;
  };
  // The width is taken after the sign is applied: 32768 alone would be long, but -32768 is short.
  // For "-2147483648" the digits already wrap to INT32_MIN, and negating that wraps back to the
  // same number. In "5abc + 1" the digits end at offset 1, and the skip over the token leads to
  // the plus at 5.
  const Case cases[] = {
      {"-5", kEndOfLine, -5, kWidthShort},
      {"-   5", kEndOfLine, -5, kWidthShort},
      {"40000", kEndOfLine, 40000, kWidthLong},
      {"-32768", kEndOfLine, -32768, kWidthShort},
      {"32767", kEndOfLine, 32767, kWidthShort},
      {"99999999999", kEndOfLine, 1215752191, kWidthLong},  // wraps mod 2^32
      {"-2147483648", kEndOfLine, INT32_MIN, kWidthLong},
      {"5 + 1", 2, 5, kWidthShort},
      {"5abc + 1", 5, 5, kWidthShort},  // the rest of the token is skipped
      {"5 ,, 6", 5, 5, kWidthShort},
      {"5.5", 2, 5, kWidthShort},
  };
  for (const Case& c : cases) {
    const Operand o = Read(c.text);
    EXPECT_EQ(o.result, c.result) << c.text;
    EXPECT_EQ(o.value, c.value) << c.text;
    EXPECT_EQ(o.width, c.width) << c.text;
  }
  // One minus is accepted, with spaces after it. A second minus or a parenthesis starts neither a
  // literal nor a variable, so it reaches the keyword lookup and fails there.
  for (const char* bad : {"--5", "-", "-   ", "- -5", "", "x", "(1)"}) {
    EXPECT_EQ(Read(bad).result, kParameterError) << bad;
  }
}

TEST_F(ReadOperandTest, NumericVariablesOnly) {
  t.machine.vars.WriteNumber(var_type::kInteger, 0, 7);
  t.machine.vars.WriteNumber(var_type::kLong, 1, 70000);
  t.machine.vars.WriteNumber(var_type::kIntegerElement, 999, -3);
  // The text looks like a number on purpose: the type of the variable, not its content, makes "$A"
  // fail below.
  t.machine.vars.StoreStringResult(var_type::kString, 0, "12");
  t.machine.vars.WriteHandle(var_type::kHandle, 0, 5);
  EXPECT_EQ(Read("-#A").value, -7);
  const Operand b = Read("!B * 2");
  EXPECT_EQ(b.result, 3);
  EXPECT_EQ(b.value, 70000);
  EXPECT_EQ(b.width, kWidthLong);
  // The subscript 1999 reaches element 999, written above.
  EXPECT_EQ(Read("#[1999]").value, -3);
  for (const char* bad : {"$A", "@A", "$[3]", "@[3]", "#", "#5"}) {
    const Operand o = Read(bad);
    EXPECT_EQ(o.result, kParameterError) << bad;
  }
  EXPECT_EQ(Read("$A").width, 0);  // string variables leave value and flag 0
  // The error of the variable parser comes through unchanged instead of turning into
  // kParameterError.
  EXPECT_EQ(Read("#[4").result, kMissingBracket);
}

TEST_F(ReadOperandTest, KeywordsReadTheHost) {
  // One other program's window, active, on a Wednesday afternoon.
  t.LoadDesktop(R"({"clock": "1994-01-05T13:07:09", "windows": [
    {"title": "Notepad - a.txt", "rect": [10, 20, 110, 70], "active": true}]})");
  t.machine.file_counter = 3;
  // Above 32767, so that a counter read as a signed 16-bit number would show up as negative.
  t.machine.item_counter = 40000;
  t.machine.trap.errorCode = 101;
  t.machine.trap.errorLine = 4;
  struct Case {
    const char* text;
    int32_t value;
  };
  // Both edges count: WIDTH is 110 - 10 + 1 = 101 and HEIGHT is 70 - 20 + 1 = 51.
  const Case cases[] = {
      {"ISMIN", 0},     {"ISWIN", 1},    {"ISMAX", 0},    {"XPOS", 10},
      {"YPOS", 20},     {"WIDTH", 101},  {"HEIGHT", 51},  {"SCRW", 640},
      {"SCRH", 480},    {"NUMAPPS", 1},  {"BSQVER", 125}, {"WINVER", 310},
      {"FILES", 3},     {"SECONDS", 9},  {"MINUTES", 7},  {"HOUR", 13},
      {"WEEKDAY", 3},   {"DAY", 5},      {"MONTH", 1},    {"YEAR", 1994},
      {"LINES", 40000}, {"ERRVAL", 101}, {"DOSVER", 622}, {"ERRLINE", 4},
  };
  for (const Case& c : cases) {
    const Operand o = Read(c.text);
    EXPECT_EQ(o.result, kEndOfLine) << c.text;
    EXPECT_EQ(o.value, c.value) << c.text;
  }
  EXPECT_EQ(Read("LINES").width, kWidthLong);
  // Any case; letters run on after the keyword are skipped.
  EXPECT_EQ(Read("widthS+1").value, 101);
  // Offset 6 is the plus sign: WIDTH ends at 5 and the stray S is skipped.
  EXPECT_EQ(Read("widthS+1").result, 6);
  EXPECT_EQ(Read("-Hour").value, -13);
  // DAY takes three letters, "time" is skipped, and the 2 stands at offset 8.
  EXPECT_EQ(Read("Daytime 2").result, 8);
  EXPECT_EQ(Read("Dayx").value, 5);
}

TEST_F(ReadOperandTest, WindowShowStates) {
  // A window in each show state; each in turn is made the active one.
  t.LoadDesktop(R"({"windows": [{"title": "Calc"},
    {"title": "Calc", "state": "minimized"},
    {"title": "Calc", "state": "maximized"}]})");
  struct Case {
    size_t window;
    int32_t is_min, is_win, is_max;
  };
  // Just one of the three keywords reads 1 in each row. The titles are all alike, so the windows
  // are told apart by handle.
  const Case cases[] = {
      {0, 0, 1, 0},
      {1, 1, 0, 0},
      {2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // Stops the test on failure, since the readings below would then describe some other window.
    ASSERT_TRUE(t.desktop.SetActiveWindow(t.Window(c.window)));
    EXPECT_EQ(Read("ISMIN").value, c.is_min) << c.window;
    EXPECT_EQ(Read("ISWIN").value, c.is_win) << c.window;
    EXPECT_EQ(Read("ISMAX").value, c.is_max) << c.window;
  }
}

TEST_F(ReadOperandTest, WindowKeywordsReadZeroWithoutAnActiveWindow) {
  // Nothing is shown, so no window is active.
  t.LoadDesktop(R"({"main_window": {"state": "hidden"}})");
  // The zeros below prove something only if there really is no active window.
  ASSERT_EQ(t.desktop.ActiveWindow(), 0);
  for (const char* keyword :
       {"ISMIN", "ISWIN", "ISMAX", "XPOS", "YPOS", "WIDTH", "HEIGHT"}) {
    EXPECT_EQ(Read(keyword).value, 0) << keyword;
  }
}

TEST_F(ReadOperandTest, KeywordsThatTakeAString) {
  t.LoadDesktop(R"({"windows": [{"title": "Notepad"}]})");
  t.files.attributes["RO.TXT"] = dos_attr::kReadOnly;
  t.files.attributes["AR.TXT"] = dos_attr::kReadOnly | dos_attr::kArchive;
  // Bit 0x80 must be dropped from the answer, which leaves 2 for hidden.
  t.files.attributes["ODD.TXT"] = 0x80 | dos_attr::kHidden;
  t.machine.vars.StoreStringResult(var_type::kString, 1, "h\xC3\xA9llo");
  struct Case {
    const char* text;
    int result;
    int32_t value;
  };
  // The string expression takes in a whole join, so "ab" & "cd" counts 4, but it stops at a plus:
  // in "LENGTH $B + 1" that is offset 10. AR.TXT adds read-only 1 and archive 32 to 33.
  const Case cases[] = {
      {"LENGTH \"abc\"", kEndOfLine, 3},
      {"LENGTH \"\"", kEndOfLine, 0},
      {"LENGTH $B + 1", 10, 5},  // characters, not bytes
      {"length\"ab\" & \"cd\"", kEndOfLine, 4},
      {"ISOPEN \"NOTE\"", kEndOfLine, 1},
      {"ISOPEN \"Word\"", kEndOfLine, 0},
      {"ISOPEN \"\"", kEndOfLine, 1},  // the empty title matches any window
      {"GETATTR \"MISSING.TXT\"", kEndOfLine, -1},
      {"GETATTR \"RO.TXT\"", kEndOfLine, 1},
      {"GETATTR \"AR.TXT\"", kEndOfLine, 33},
      {"GETATTR \"ODD.TXT\"", kEndOfLine, 2},
  };
  for (const Case& c : cases) {
    const Operand o = Read(c.text);
    EXPECT_EQ(o.result, c.result) << c.text;
    EXPECT_EQ(o.value, c.value) << c.text;
  }
  // With nothing after the keyword the call fails before any string is evaluated; in the lines
  // below, the string evaluator's own error code is passed on.
  EXPECT_EQ(Read("LENGTH").result, kParameterError);
  EXPECT_EQ(Read("LENGTH 5").result, kParameterError);
  EXPECT_EQ(Read("ISOPEN #A").result, kParameterError);
  EXPECT_EQ(Read("LENGTH $[5").result, kMissingBracket);
}

}  // namespace
}  // namespace brisquel
