/*
 * Checks EvalString from the single forms of a text up to joins, the 255-byte limit and the string
 * keywords. Most tests walk a table through Eval and compare both the returned offset or code and
 * the text. Variables, clock, desktop and system flags are set on the fixture's TestMachine before
 * the lines that read them, and they hold until the next change within the same test. Non-ASCII
 * texts are spelled as UTF-8 bytes, since the limit counts bytes while LEFT, RIGHT and MID count
 * characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "interp/expressions.h"
#include "interp/result_code.h"
#include "interp/statement.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

struct Evaluated {
  int result;
  std::string text;
};

class EvalStringTest : public ::testing::Test {
 protected:
  Evaluated Eval(std::string_view line, int pos = 0) {
    Evaluated e;
    e.result = EvalString(t.machine, line, pos, &e.text);
    return e;
  }
  void SetString(uint16_t type, uint16_t index, std::string_view text) {
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(t.machine.vars.StoreStringResult(type, index, text), kSuccess);
  }
  testing::TestMachine t;
};

// One row for several tests; result is an offset into line, kEndOfLine or a failure code.
struct Case {
  const char* line;
  int result;
  const char* text;
};

TEST_F(EvalStringTest, Forms) {
  t.machine.vars.WriteNumber(var_type::kInteger, 1, -42);
  t.machine.vars.WriteNumber(var_type::kLong, 2, 2147483647);
  t.machine.vars.WriteNumber(var_type::kIntegerElement, 3, 7);
  SetString(var_type::kString, 1, "bee");
  SetString(var_type::kStringElement, 5, "five");
  // A variable never written reads as an empty text and still succeeds, as $A shows. Index 1005
  // wraps into 0..999 and reaches element 5, set above.
  const Case cases[] = {
      {"\"say \"\"hi\"\"\"", kEndOfLine, "say \"hi\""},
      {"\"\"", kEndOfLine, ""},
      {"\"open to the end", kEndOfLine, "open to the end"},
      {"\"abc\"def \"x\"", 9, "abc"},  // the rest of the word is skipped
      {"\"a\" \"b\"", 4, "a"},
      {"$#B", kEndOfLine, "-42"},
      {"$!C", kEndOfLine, "2147483647"},
      {"$#[3], 1", 7, "7"},
      {"$A", kEndOfLine, ""},
      {"$B", kEndOfLine, "bee"},
      {"$ b", kEndOfLine, "bee"},
      {"$[1005] x", 8, "five"},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line);
    EXPECT_EQ(e.result, c.result) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
  }
}

// Digits and the prefixes # ! @ are refused outright, while -5, a parenthesis and an unknown word
// fail in the keyword lookup. A missing bracket keeps its own code.
TEST_F(EvalStringTest, WhatIsNoStringExpression) {
  const Case cases[] = {
      {"$5", kParameterError, ""},      {"$", kParameterError, ""},
      {"$#", kParameterError, ""},      {"$@A", kParameterError, ""},
      {"#A", kParameterError, ""},      {"!A", kParameterError, ""},
      {"@A", kParameterError, ""},      {"5", kParameterError, ""},
      {"-5", kParameterError, ""},      {"(\"a\")", kParameterError, ""},
      {"notepad", kParameterError, ""}, {"", kParameterError, ""},
      {"$[5", kMissingBracket, ""},     {"$#[5", kMissingBracket, ""},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line);
    EXPECT_EQ(e.result, c.result) << c.line;
    // EvalString clears the text on failure, so nothing half built is left.
    EXPECT_EQ(e.text, "") << c.line;
  }
}

TEST_F(EvalStringTest, JoinsGroupFromTheRight) {
  // Where a join belongs depends on the keyword's last argument. LEFT "ab" & "cd" 3 joins inside
  // the text argument and cuts abcd to abc, but in LEFT "abcd" 2 & "x" the number ends at the &,
  // so x is added to the finished ab. After a failed right side the offset is that side's start, 6
  // for the 5.
  const Case cases[] = {
      {"\"x\" & \"y\" & \"z\"", kEndOfLine, "xyz"},
      {"\"x\"&\"y\" \"z\"", 8, "xy"},
      {"\"a\" & 5", 6, "a"},  // a right side that fails adds nothing
      {"\"a\" &  ", kEndOfLine, "a"},
      {"UPPERCASE \"a\" & \"b\"", kEndOfLine, "AB"},
      {"LEFT \"ab\" & \"cd\" 3", kEndOfLine, "abc"},
      {"LEFT \"abcd\" 2 & \"x\"", kEndOfLine, "abx"},
      {"\"x\" & LEFT \"abc\" 2 & \"y\"", kEndOfLine, "xaby"},
      {"DATE & \" \" & TIME", kEndOfLine, "01/05/94 9:05:07 AM"},
  };
  t.clock.SetStart(LocalTime{1994, 1, 5, 3, 9, 5, 7});
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line);
    EXPECT_EQ(e.result, c.result) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
  }
}

TEST_F(EvalStringTest, JoinsAreCutAt255BytesOnACharacterBoundary) {
  SetString(var_type::kString, 0, std::string(200, 'a'));
  SetString(var_type::kString, 1, std::string(100, 'b'));
  SetString(var_type::kString, 2, std::string(254, 'c'));
  SetString(var_type::kString, 3, "\xC3\xA9\xC3\xA9");  // éé
  // 200 + 100 bytes exceed the limit by 45, so 55 of the b's remain.
  Evaluated e = Eval("$A & $B");
  EXPECT_EQ(e.text, std::string(200, 'a') + std::string(55, 'b'));
  e = Eval("$C & $D");  // é would straddle byte 255
  EXPECT_EQ(e.text, std::string(254, 'c'));
  // The right side is built first as 101 bytes, b's and x; the cut of the whole then drops the x.
  e = Eval("$A & $B & \"x\"");
  EXPECT_EQ(e.text.size(), 255u);
  // The joined argument is cut to 255 bytes before UPPERCASE gets it.
  e = Eval("UPPERCASE $A & $B");
  EXPECT_EQ(e.text, std::string(200, 'A') + std::string(55, 'B'));
}

TEST_F(EvalStringTest, PiecesOfATextCountCharacters) {
  // Numbers after a text are narrowed to 16 bits, so 65537 counts as 1. The count -1 is written (0
  // - 1) because 2 -1 would be read as one expression, leaving MID without its second number.
  const Case cases[] = {
      {"RIGHT \"abcdef\" 2", kEndOfLine, "ef"},
      {"RIGHT \"abc\" 3", kEndOfLine, "abc"},
      {"RIGHT \"abc\" 0", kEndOfLine, ""},
      {"LEFT \"abc\" 10", kEndOfLine, "abc"},
      {"LEFT \"abc\" 0", kEndOfLine, ""},
      {"MID \"ABCDE\" 2 3", kEndOfLine, "BCD"},
      {"MID \"ABCDE\" 2 4", kEndOfLine, "BCDE"},
      {"MID \"ABCDE\" 5 9", kEndOfLine, "E"},
      {"MID \"ABCDE\" 6 1", kEndOfLine, ""},
      {"MID \"ABCDE\",2,3 \"x\"", 16, "BCD"},
      // Negative counts give nothing; a start below 1 is the first character.
      {"LEFT \"abc\" -1", kEndOfLine, ""},
      {"RIGHT \"abc\" -2", kEndOfLine, ""},
      {"MID \"abc\" 0 2", kEndOfLine, "ab"},
      {"MID \"abc\" -5 2", kEndOfLine, "ab"},
      {"MID \"abc\" 2 (0 - 1)", kEndOfLine, ""},  // 2 -1 would be 1
      {"LEFT \"abc\" 65537", kEndOfLine, "a"},    // numbers are 16-bit
      {"LEFT \"h\xC3\xA9llo\" 2", kEndOfLine, "h\xC3\xA9"},
      {"RIGHT \"na\xC3\xAFve\" 3", kEndOfLine, "\xC3\xAFve"},
      {"MID \"\xE2\x82\xACuro\" 1 1", kEndOfLine, "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line);
    EXPECT_EQ(e.result, c.result) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
  }
  // Every failure here comes out as kParameterError, even 1/0, whose own divide-by-zero code is
  // replaced while the keyword reads its numbers. MID with one number fails as LEFT with none
  // does.
  for (const char* bad :
       {"MID \"ABCDE\" 2", "LEFT \"abc\"", "LEFT", "RIGHT ", "LEFT 5 3",
        "LEFT \"abc\" x", "MID \"a\" 1 x", "LEFT \"abc\" 1/0"}) {
    EXPECT_EQ(Eval(bad).result, kParameterError) << bad;
  }
}

TEST_F(EvalStringTest, AnsiGivesTheWindows1252Character) {
  // The number is a whole expression: 64 + 1 is summed to 65 before the & joins the exclamation
  // mark. Code 0 succeeds with an empty text.
  const Case cases[] = {
      {"ANSI 65", kEndOfLine, "A"},
      {"ANSI 0", kEndOfLine, ""},
      {"ANSI -1", kEndOfLine, "\xC3\xBF"},       // ÿ
      {"ANSI 128", kEndOfLine, "\xE2\x82\xAC"},  // €
      {"ANSI 233", kEndOfLine, "\xC3\xA9"},      // é
      {"ANSI 129", kEndOfLine, "\xC2\x81"},      // undefined: the C1 code
      {"ANSI 64 + 1 & \"!\"", kEndOfLine, "A!"},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line);
    EXPECT_EQ(e.result, c.result) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
  }
  // The nearest values outside the accepted -1 to 255, then a missing and a non-numeric argument.
  for (const char* bad : {"ANSI 256", "ANSI -2", "ANSI", "ANSI \"A\""}) {
    EXPECT_EQ(Eval(bad).result, kParameterError) << bad;
  }
}

TEST_F(EvalStringTest, CaseConversion) {
  EXPECT_EQ(Eval("UPPERCASE \"\xC3\xA9t\xC3\xA9 ok\"").text,
            "\xC3\x89T\xC3\x89 OK");
  // The literals are split before B and b because both are hex digits and would otherwise be taken
  // into the preceding \x escape.
  EXPECT_EQ(Eval("lowercase \"\xC3\x80"
                 "B\xC5\xB8\"")
                .text,
            "\xC3\xA0"
            "b\xC3\xBF");
  EXPECT_EQ(Eval("UPPERCASE 5").result, kParameterError);
  // A keyword that takes only a text passes on that text's own code, unlike LEFT or MID.
  EXPECT_EQ(Eval("UPPERCASE $[3").result, kMissingBracket);
}

TEST_F(EvalStringTest, TimeOnTheTwelveHourClock) {
  struct TimeCase {
    int hour, minute, second;
    const char* text;
  };
  // Hours 0 and 12 both show as 12 and differ only in AM and PM; the hour has no leading zero,
  // minutes and seconds do.
  const TimeCase cases[] = {
      {0, 30, 5, "12:30:05 AM"},   {9, 5, 7, "9:05:07 AM"},
      {11, 59, 59, "11:59:59 AM"}, {12, 5, 0, "12:05:00 PM"},
      {13, 7, 9, "1:07:09 PM"},    {23, 0, 10, "11:00:10 PM"},
  };
  for (const TimeCase& c : cases) {
    t.clock.SetStart(LocalTime{1994, 1, 5, 0, c.hour, c.minute, c.second});
    EXPECT_EQ(Eval("TIME").text, c.text);
  }
  // A word that begins with TIME is read as TIME.
  EXPECT_EQ(Eval("Timesheet").text, "11:00:10 PM");
  // The letters run on up to the &, which still joins. The clock keeps the last row's time,
  // 23:00:10.
  EXPECT_EQ(Eval("timex&\"!\"").text, "11:00:10 PM!");
}

TEST_F(EvalStringTest, DateAsMonthDayYear) {
  struct DateCase {
    int year, month, day;
    const char* text;
  };
  // The year keeps its last two digits with a leading zero, so 2000 gives 00.
  const DateCase cases[] = {
      {1994, 1, 5, "01/05/94"},
      {2005, 12, 31, "12/31/05"},
      {2000, 7, 4, "07/04/00"},
  };
  for (const DateCase& c : cases) {
    t.clock.SetStart(LocalTime{c.year, c.month, c.day, 0, 0, 0, 0});
    EXPECT_EQ(Eval("DATE").text, c.text);
  }
}

TEST_F(EvalStringTest, SystemTexts) {
  // An editor whose OK button has the focus; Caps Lock and Scroll Lock on.
  t.LoadDesktop(R"({"lights": {"caps": true, "num": false, "scroll": true},
    "windows": [{"title": "Editor - a.txt", "active": true,
                 "children": [{"text": "OK", "focus": true}]}]})");
  t.machine.command_line = "test.bsq one two";
  // MODE takes no arguments, so the x after it is left for the caller at offset 5.
  const Case cases[] = {
      {"ACTIVEWINDOW", kEndOfLine, "Editor - a.txt"},
      {"ACTIVECHILD", kEndOfLine, "OK"},
      {"WINDIRECTORY", kEndOfLine, "C:\\WINDOWS"},
      {"SYSDIRECTORY", kEndOfLine, "C:\\WINDOWS\\SYSTEM"},
      {"PARAMETERS", kEndOfLine, "test.bsq one two"},
      {"GETDIRECTORY", kEndOfLine, "C:\\WORK"},
      {"LEDS", kEndOfLine, "C S"},
      {"TEMPFILENAME", kEndOfLine, "C:\\TEMP\\BSQ1234.TMP"},
      {"MODE x", 5, "386 Enhanced mode"},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(c.line);
    EXPECT_EQ(e.result, c.result) << c.line;
    EXPECT_EQ(e.text, c.text) << c.line;
  }
  // The temporary file stays and keeps the name for the script.
  EXPECT_TRUE(t.files.deleted.empty());
  // With no temporary file name to give, the keyword fails instead of yielding an empty text.
  t.system.temp_file.clear();
  EXPECT_EQ(Eval("TEMPFILENAME").result, kParameterError);
  EXPECT_EQ(Eval("CLIPBOARD").result, kParameterError);

  // A title too long for a text is cut; with no window active (nothing is
  // shown) both texts are empty.
  struct WindowCase {
    // A std::string, as the first fixture is put together at run time around 300 letters.
    std::string fixture;
    std::string active, child;
  };
  // No child has the focus in the first fixture, and ACTIVECHILD then gives the window's title,
  // cut to 254 bytes like ACTIVEWINDOW.
  const WindowCase window_cases[] = {
      {R"({"windows": [{"title": ")" + std::string(300, 't') +
           R"(", "active": true}]})",
       std::string(254, 't'), std::string(254, 't')},
      {R"({"main_window": {"state": "hidden"}})", "", ""},
  };
  for (const WindowCase& c : window_cases) {
    testing::TestMachine m(c.fixture);
    std::string active, child;
    EvalString(m.machine, "ACTIVEWINDOW", 0, &active);
    EvalString(m.machine, "ACTIVECHILD", 0, &child);
    EXPECT_EQ(active, c.active) << c.fixture;
    EXPECT_EQ(child, c.child) << c.fixture;
  }
}

TEST_F(EvalStringTest, ProcessorAndModeFromTheSystemFlags) {
  struct FlagCase {
    uint16_t flags;
    const char* cpu;
    const char* mode;
  };
  // CPU and MODE read separate bits of the same word. For MODE, 0x20 wins over 0x10, as the 80386
  // row shows, and with neither set the answer is Real mode. Without a processor bit CPU is
  // Undefined.
  const FlagCase cases[] = {
      {0x40 | 0x08, "8086", "Real mode"},  // the first flag in order wins
      {0x80, "80186", "Real mode"},
      {0x02 | 0x10, "80286", "Standard mode"},
      {0x04 | 0x10 | 0x20, "80386", "386 Enhanced mode"},
      {0x08 | 0x20, "80486", "386 Enhanced mode"},
      {0, "Undefined", "Real mode"},
  };
  for (const FlagCase& c : cases) {
    t.system.flags = c.flags;
    EXPECT_EQ(Eval("CPU").text, c.cpu) << c.flags;
    EXPECT_EQ(Eval("MODE").text, c.mode) << c.flags;
  }
}

}  // namespace
}  // namespace brisquel
