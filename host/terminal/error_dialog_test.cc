/*
 * Checks the exact text of script line excerpts, first by calling ScriptLineExcerpt directly and
 * then through ConsoleDialogs. The Console fixture supplies queued answers and, where a test wants
 * one, a terminal stream, and it captures the error stream and the trace for comparison. RunnerBox
 * attaches the RunnerError mark; the tests pin down that this mark, not the wording of a box,
 * brings the excerpt and lets strict mode end the job.
 */
#include "host/terminal/error_dialog.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/terminal/console_dialogs.h"

namespace brisquel {
namespace {

// No default button is named here, so the first one, Yes, is the default; the expected output
// shows it as "[Yes]/No".
constexpr uint16_t kParseStyle = mb::kYesNo | mb::kIconExclamation;
constexpr uint16_t kFatalStyle = mb::kOk | mb::kIconStop;
constexpr std::string_view kFatalText =
    "An unknown and/or unrecoverable error has occurred on line 12.  "
    "Terminating current batch job.  Please report the problem to "
    "Kestrovia.";

TEST(ErrorDialogTest, ExcerptsCutLongLinesAfter80Characters) {
  const std::string eighty(80, 'x');
  EXPECT_EQ(ScriptLineExcerpt(4, "Activate \"Notepad\""),
            "    4 | Activate \"Notepad\"\n");
  // The number is padded to five columns but not cut, so six digits widen the prefix. Empty text
  // leaves just the prefix and the newline.
  EXPECT_EQ(ScriptLineExcerpt(123456, ""), "123456 | \n");
  EXPECT_EQ(ScriptLineExcerpt(1, eighty), "    1 | " + eighty + "\n");
  // The limit is inclusive: 80 characters stay whole, while 82 are cut to the first 80, with the
  // three dots added on top of them.
  EXPECT_EQ(ScriptLineExcerpt(1, eighty + "yz"), "    1 | " + eighty + "...\n");
  // Characters, not bytes: 79 x and two é are 81 characters in 83 bytes.
  EXPECT_EQ(ScriptLineExcerpt(1, std::string(79, 'x') + "éé"),
            "    1 | " + std::string(79, 'x') + "é...\n");
}

// The keyword counts in any letter case when no letter or digit stands before it and a space or
// the end of the line follows. Everything up to its end is kept as typed, including leading spaces
// and an IF. NETCONNECTED fails on the E that follows, XNETCONNECT on the X before it.
TEST(ErrorDialogTest, ExcerptsShowNoArgumentOfNetConnect) {
  const std::pair<std::string, std::string> cases[] = {
      {"NETCONNECT \"F:\" \"\\\\srv\\docs\" \"secret\"",
       "    7 | NETCONNECT (arguments not shown)\n"},
      {"  netconnect \"F:\", \"\\\\srv\\docs\", $P",
       "    7 |   netconnect (arguments not shown)\n"},
      {"If #A = 1 Then NetConnect \"F:\" \"//srv/docs\" \"secret\"",
       "    7 | If #A = 1 Then NetConnect (arguments not shown)\n"},
      // Other words that begin or end alike are no NETCONNECT.
      {"NETCONNECTED \"a\"", "    7 | NETCONNECTED \"a\"\n"},
      {"Message \"XNETCONNECT\"", "    7 | Message \"XNETCONNECT\"\n"},
  };
  for (const auto& [line, shown] : cases) {
    EXPECT_EQ(ScriptLineExcerpt(7, line), shown) << line;
  }
}

// The dialogs object gets pointers to the queue, the error stream and the trace, so these are
// declared before it: they are built first and destroyed last.
struct Console {
  explicit Console(std::vector<std::string> answers, bool strict,
                   std::istream* terminal = nullptr)
      : queue(std::move(answers)),
        dialogs({&queue, terminal, &err, &trace,
                 [](int line) {
                   return line == 3 ? std::string("Frobnicate 1, 2")
                                    : "line " + std::to_string(line);
                 },
                 strict}) {}

  AnswerQueue queue;
  std::ostringstream err;
  Trace trace;
  ConsoleDialogs dialogs;
};

constexpr std::string_view kUnknown =
    "Unknown command on line 3.\n\nContinue with next line?";

// A box as the runner asks for its error dialogs: marked with the line.
MessageBoxRequest RunnerBox(std::string_view text, std::string_view caption,
                            uint16_t style, int line, bool asks) {
  return {text, caption, style, RunnerError{line, asks, "", 0}};
}

TEST(ErrorDialogTest, ErrorDialogsShowTheLineButTheTraceKeepsTheirText) {
  Console console({"No"}, false);
  // This box uses up the only queued answer. The two boxes after it find the queue empty and,
  // without strict, take their default with a warning.
  EXPECT_EQ(console.dialogs.MessageBox(
                RunnerBox(kUnknown, "Brisquel", kParseStyle, 3, true)),
            DialogButton::kNo);
  console.dialogs.MessageBox(RunnerBox(kFatalText, "Brisquel - Fatal Error #7",
                                       kFatalStyle, 12, false));
  // The script's own box looks like none of them.
  console.dialogs.MessageBox("Done on line 3.", "Brisquel", mb::kOk);
  EXPECT_EQ(console.err.str(),
            "== Brisquel ==\n" + std::string(kUnknown) +
                "\n    3 | Frobnicate 1, 2\n-- [Yes]/No: No\n"
                "== Brisquel - Fatal Error #7 ==\n" +
                std::string(kFatalText) +
                "\n   12 | line 12\n"
                "brisquel: warning: no answer for this dialog; taking the "
                "default \"OK\"\n-- [OK]: OK\n"
                "== Brisquel ==\nDone on line 3.\n"
                "brisquel: warning: no answer for this dialog; taking the "
                "default \"OK\"\n-- [OK]: OK\n");
  // The record starts with 0 because the test sets no line on the trace. It holds the caption, the
  // text with its newlines escaped, the buttons and the answer, but not the excerpt.
  EXPECT_EQ(console.trace.records().front(),
            "0: dialog message caption=\"Brisquel\" text=\"Unknown command on "
            "line 3.\\n\\nContinue with next line?\" buttons=Yes/No answer=No");
}

TEST(ErrorDialogTest, StrictEndsTheJobAtTheFirstUnansweredErrorDialog) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    // What is typed at the terminal; none: standard input is no terminal.
    std::optional<std::string> terminal;
    // Without a usable answer, strict mode is expected to press No although Yes is the default:
    // taking Yes would mean going on with the next line.
    DialogButton pressed;
    std::string after_line;  // what follows the excerpt
  };
  const Case cases[] = {
      {"answered", {"Yes"}, {}, DialogButton::kYes, "-- [Yes]/No: Yes\n"},
      {"used up",
       {},
       {},
       DialogButton::kNo,
       "brisquel: no answer for this dialog; --strict ends the job\n"
       "-- [Yes]/No: No\n"},
      {"an answer that does not fit",
       {"Retry"},
       {},
       DialogButton::kNo,
       "brisquel: answer \"Retry\" does not fit this dialog; --strict ends "
       "the job\n-- [Yes]/No: No\n"},
      {"the terminal answers", {}, "y\n", DialogButton::kYes, "-- [Yes]/No? "},
      {"the terminal ends",
       {},
       "",  // end of input before a line
       DialogButton::kNo,
       "-- [Yes]/No? \nbrisquel: no answer from the terminal; --strict ends "
       "the job\n-- [Yes]/No: No\n"},
  };
  for (const Case& c : cases) {
    // An empty string and no value are different cases: the first is a terminal already at its
    // end, the second passes a null stream, so the dialog has nobody to ask.
    std::istringstream terminal(c.terminal.value_or(""));
    Console console(c.answers, true, c.terminal ? &terminal : nullptr);
    EXPECT_EQ(console.dialogs.MessageBox(
                  RunnerBox(kUnknown, "Brisquel", kParseStyle, 3, true)),
              c.pressed)
        << c.what;
    // Caption, text and excerpt are the same in each case, so after_line alone tells how the
    // answer was obtained or why the job ends.
    EXPECT_EQ(console.err.str(), "== Brisquel ==\n" + std::string(kUnknown) +
                                     "\n    3 | Frobnicate 1, 2\n" +
                                     c.after_line)
        << c.what;
  }
}

// Strict is on and no answer is queued, yet an unmarked box still takes its default Yes with a
// warning.
TEST(ErrorDialogTest, StrictLeavesTheScriptsOwnBoxesTheirDefault) {
  Console console({}, true);
  EXPECT_EQ(console.dialogs.MessageBox("Go on?", "Brisquel", mb::kYesNo),
            DialogButton::kYes);
  EXPECT_EQ(console.err.str(),
            "== Brisquel ==\nGo on?\nbrisquel: warning: no answer for this "
            "dialog; taking the default \"Yes\"\n-- [Yes]/No: Yes\n");
  // A box of the script's own stays one in the runner's words too: only
  // the runner's mark makes an error dialog.
  Console mimic({}, true);
  EXPECT_EQ(mimic.dialogs.MessageBox(kUnknown, "Brisquel", kParseStyle),
            DialogButton::kYes);
  EXPECT_EQ(mimic.err.str().find("    3 |"), std::string::npos)
      << mimic.err.str();
}

}  // namespace
}  // namespace brisquel
