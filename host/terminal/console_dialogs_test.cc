/*
 * Drives ConsoleDialogs with prepared answers and a string stream as the terminal, and compares
 * pressed buttons, returned values, the text written and the trace records. The Console fixture
 * ties one dialog service to its own queue, error stream and trace, so a case starts with nothing
 * left from the one before. Most tests are tables or sequences whose expected output is spelled
 * out in full, so a change of wording in a prompt or warning shows up here. The last three tests
 * read answers files from a scratch directory and need no fixture.
 */
#include "host/terminal/console_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using B = DialogButton;

// The warning up to the default's quoted word, which the cases append along with the closing line.
constexpr std::string_view kNoAnswer =
    "brisquel: warning: no answer for this dialog; taking the default ";

FileDialogRequest Request(bool save, std::string title) {
  FileDialogRequest request;
  request.save = save;
  request.title = std::move(title);
  return request;
}

// The dialogs hold pointers to the other three members, so those are declared first: they are
// built before `dialogs` and destroyed after it. The options left out keep their defaults, so
// there is no script line and no strict mode.
struct Console {
  explicit Console(std::vector<std::string> answers,
                   std::istream* terminal = nullptr)
      : queue(std::move(answers)), dialogs({&queue, terminal, &err, &trace}) {}

  AnswerQueue queue;
  std::ostringstream err;
  Trace trace;
  ConsoleDialogs dialogs;
};

// Without a terminal, a line that does not fit must lead to the default, with the warning before
// the closing line.
TEST(ConsoleDialogsTest, MessageBoxesTakeTheirAnswerOrTheirDefault) {
  struct Case {
    const char* what;
    uint16_t style;
    std::vector<std::string> answers;
    DialogButton pressed;
    std::string last_lines;  // after the caption and the text
  };
  // Brackets mark the default button, not the pressed one: "[Yes]/No: No". The last case asks for
  // a third button on a box of two, where the default falls back to the first.
  const Case cases[] = {
      {"a word", mb::kYesNo, {"No"}, B::kNo, "-- [Yes]/No: No\n"},
      {"any case and spacing",
       mb::kYesNo,
       {"  yES "},
       B::kYes,
       "-- [Yes]/No: Yes\n"},
      {"a button the box lacks",
       mb::kYesNo | mb::kDefButton2,
       {"Retry"},
       B::kNo,
       "brisquel: warning: answer \"Retry\" does not fit this dialog; taking "
       "the default \"No\"\n-- Yes/[No]: No\n"},
      {"cancel",
       mb::kYesNoCancel,
       {"!cancel"},
       B::kCancel,
       "-- [Yes]/No/Cancel: Cancel\n"},
      {"cancel on OK alone",
       mb::kOk | mb::kIconStop,
       {"!cancel"},
       B::kOk,
       "-- [OK]: OK\n"},
      {"cancel without a Cancel",
       mb::kAbortRetryIgnore,
       {"!cancel"},
       B::kAbort,
       "brisquel: warning: answer \"!cancel\" does not fit this dialog; "
       "taking the default \"Abort\"\n-- [Abort]/Retry/Ignore: Abort\n"},
      {"used up",
       mb::kOkCancel,
       {},
       B::kOk,
       std::string(kNoAnswer) + "\"OK\"\n-- [OK]/Cancel: OK\n"},
      {"second default",
       mb::kYesNoCancel | mb::kDefButton2,
       {},
       B::kNo,
       std::string(kNoAnswer) + "\"No\"\n-- Yes/[No]/Cancel: No\n"},
      {"third default",
       mb::kAbortRetryIgnore | mb::kDefButton3,
       {},
       B::kIgnore,
       std::string(kNoAnswer) +
           "\"Ignore\"\n-- Abort/Retry/[Ignore]: Ignore\n"},
      {"default beyond the buttons",
       mb::kRetryCancel | mb::kDefButton3,
       {},
       B::kRetry,
       std::string(kNoAnswer) + "\"Retry\"\n-- [Retry]/Cancel: Retry\n"},
  };
  for (const Case& c : cases) {
    Console console(c.answers);
    EXPECT_EQ(
        console.dialogs.MessageBox("Line one\n\nLine three", "Cap", c.style),
        c.pressed)
        << c.what;
    // The text's own blank line must survive unchanged between the caption and the closing line.
    EXPECT_EQ(console.err.str(),
              "== Cap ==\nLine one\n\nLine three\n" + c.last_lines)
        << c.what;
  }
}

// Eight dialogs share seven answers, so the last one finds the queue empty and is cancelled by
// default.
TEST(ConsoleDialogsTest, AnswersAreUsedInOrderAcrossKindsOfDialog) {
  Console console({"No", "Jane Doe", "b|A", "beta|gamma", "/home/u/x.bsq",
                   "!cancel", "!cancel"});
  std::string text = "old";
  std::vector<int> chosen;
  std::string path;
  std::vector<std::string> entries = {"alpha", "beta", "gamma"};

  EXPECT_EQ(console.dialogs.MessageBox("Go on?", "Brisquel", mb::kYesNo),
            B::kNo);
  EXPECT_TRUE(console.dialogs.InputBox("Your name:", "Ask", &text));
  EXPECT_EQ(text, "Jane Doe");
  // The refused line is used up all the same; the next list dialog gets "beta|gamma", not "b|A"
  // again. Lists take whole texts, so the beginning "b" does not name beta.
  EXPECT_FALSE(console.dialogs.ListBox("", "Pick", entries, true, &chosen))
      << "b names no entry";
  EXPECT_TRUE(
      console.dialogs.ListBox("Pick some:", "Pick", entries, true, &chosen));
  EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(console.dialogs.FileDialog(Request(false, "Open"), &path));
  EXPECT_EQ(path, "/home/u/x.bsq");
  EXPECT_FALSE(console.dialogs.FileDialog(Request(true, "Save"), &path));
  EXPECT_FALSE(console.dialogs.InputBox("Again:", "Ask", &text));
  // The cancel left the earlier name in place, and the next box shows it in brackets as its
  // default text.
  EXPECT_EQ(text, "Jane Doe");
  EXPECT_FALSE(console.dialogs.InputBox("Once more:", "Ask", &text))
      << "answers used up";

  EXPECT_EQ(console.err.str(),
            "== Brisquel ==\nGo on?\n-- [Yes]/No: No\n"
            "== Ask ==\nYour name:\n[old]\n-- input: Jane Doe\n"
            "== Pick ==\n  alpha\n  beta\n  gamma\n"
            "brisquel: warning: answer \"b|A\" does not fit this dialog; "
            "taking the default \"Cancel\"\n-- list cancelled\n"
            "== Pick ==\nPick some:\n  alpha\n  beta\n  gamma\n"
            "-- chosen: beta|gamma\n"
            "== Open ==\n-- file: /home/u/x.bsq\n"
            "== Save ==\n-- file dialog cancelled\n"
            "== Ask ==\nAgain:\n[Jane Doe]\n-- input cancelled\n"
            "== Ask ==\nOnce more:\n[Jane Doe]\n" +
                std::string(kNoAnswer) + "\"Cancel\"\n-- input cancelled\n");
  // The records start with 0 because no line was set on the trace. They leave out warnings and the
  // default button, so a cancel by "!cancel" and one by default read alike.
  EXPECT_EQ(
      console.trace.records(),
      (std::vector<std::string>{
          "0: dialog message caption=\"Brisquel\" text=\"Go on?\" "
          "buttons=Yes/No answer=No",
          "0: dialog input caption=\"Ask\" prompt=\"Your name:\" "
          "answer=\"Jane Doe\"",
          "0: dialog list caption=\"Pick\" prompt=\"\" entries=3 cancelled",
          "0: dialog list caption=\"Pick\" prompt=\"Pick some:\" entries=3 "
          "answer=\"beta|gamma\"",
          "0: dialog file open title=\"Open\" answer=\"/home/u/x.bsq\"",
          "0: dialog file save title=\"Save\" cancelled",
          "0: dialog input caption=\"Ask\" prompt=\"Again:\" cancelled",
          "0: dialog input caption=\"Ask\" prompt=\"Once more:\" cancelled",
      }));
}

// Two entries differ in case alone, which brings out the order of matching and the rule that an
// entry is taken once.
TEST(ConsoleDialogsTest, ListAnswersMustFitTheList) {
  std::vector<std::string> entries = {"Red", "Green", "red"};
  struct Case {
    std::string answer;
    bool multiple;
    std::optional<std::vector<int>> chosen;  // nothing: cancelled
  };
  // "RED|RED" matches neither spelling exactly, so the pass without case takes 0, then 2. A third
  // RED has nothing left and the whole line is refused. "Red|Green" names two real entries but
  // fails because the list allows one.
  const Case cases[] = {
      {"red", false, std::vector<int>{2}},  // the same spelling first
      {"GREEN", false, std::vector<int>{1}},
      {"red|Red", true, std::vector<int>{0, 2}},
      {"RED|RED", true, std::vector<int>{0, 2}},
      {"RED|RED|RED", true, std::nullopt},
      {"Red|Green", false, std::nullopt},
      {"", true, std::vector<int>{}},
      {"Blue", true, std::nullopt},
  };
  for (const Case& c : cases) {
    Console console({c.answer});
    // The 99 stands for an old value: the empty answer is accepted and must replace it with an
    // empty choice, not leave it.
    std::vector<int> chosen = {99};
    bool taken = console.dialogs.ListBox("", "L", entries, c.multiple, &chosen);
    // Turns a cancel into an empty optional, so that choosing nothing and cancelling remain
    // different results.
    EXPECT_EQ(taken ? std::optional(chosen) : std::nullopt, c.chosen)
        << c.answer;
  }
}

TEST(ConsoleDialogsTest, TheTraceEscapesWhatWouldBreakTheRecord) {
  Console console({"OK"});
  // The line set on the trace becomes the number in front of the record.
  console.trace.SetLine(7);
  console.dialogs.MessageBox("Copy C:\\new\\x?\r\nSay \"yes\"", "A \"B\"",
                             mb::kOk);
  // Quotes, backslashes and the CR LF pair each come out as escapes, which keeps the record on one
  // line with its quoted fields intact.
  EXPECT_EQ(console.trace.records(),
            (std::vector<std::string>{
                "7: dialog message caption=\"A \\\"B\\\"\" text=\"Copy "
                "C:\\\\new\\\\x?\\r\\nSay \\\"yes\\\"\" buttons=OK "
                "answer=OK"}));
}

// The box's default is its third button, Cancel, so Enter and end of input both press it, yet only
// end of input prints a closing line.
TEST(ConsoleDialogsTest, TheTerminalIsAskedWhenTheAnswersDoNotServe) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    std::string typed;
    DialogButton pressed;
    std::string after_text;
  };
  // What is typed never shows in the expected text, since the dialogs do not echo it; "maybe" is
  // visible just through the hint and the second prompt. "n" and "c" are each the beginning of one
  // button word. The refused "Ignore" leads to the terminal instead of the default, with a warning
  // that says so.
  const Case cases[] = {
      {"first letter", {}, "n\n", B::kNo, "-- Yes/No/[Cancel]? "},
      {"re-asked",
       {},
       "maybe\nYES\n",
       B::kYes,
       "-- Yes/No/[Cancel]? brisquel: please answer Yes, No or Cancel\n"
       "-- Yes/No/[Cancel]? "},
      {"enter takes the default", {}, "\n", B::kCancel, "-- Yes/No/[Cancel]? "},
      {"end of input takes the default",
       {},
       "",
       B::kCancel,
       "-- Yes/No/[Cancel]? \n-- Yes/No/[Cancel]: Cancel\n"},
      {"an answer that does not fit",
       {"Ignore"},
       "c\n",
       B::kCancel,
       "brisquel: warning: answer \"Ignore\" does not fit this dialog; "
       "asking the terminal\n-- Yes/No/[Cancel]? "},
  };
  for (const Case& c : cases) {
    std::istringstream terminal(c.typed);
    Console console(c.answers, &terminal);
    EXPECT_EQ(console.dialogs.MessageBox("Save?", "B",
                                         mb::kYesNoCancel | mb::kDefButton3),
              c.pressed)
        << c.what;
    EXPECT_EQ(console.err.str(), "== B ==\nSave?\n" + c.after_text) << c.what;
  }
}

TEST(ConsoleDialogsTest, TheTerminalAnswersDialogsWithText) {
  // The input is used up in order: Enter for the first box, "!cancel" for the second, "nope"
  // refused and "two" taken by the list, an empty line refused and the path taken by the file
  // dialog. Nothing is left for the last dialog.
  std::istringstream terminal("\n!cancel\nnope\ntwo\n\n/tmp/a.bsq\n");
  Console console({}, &terminal);
  std::string text = "default";
  EXPECT_TRUE(console.dialogs.InputBox("Name:", "I", &text));
  EXPECT_EQ(text, "default") << "Enter keeps the default text";
  // Checked before the other dialogs add to the stream. It ends at the prompt because an answer
  // from the terminal gets no closing line.
  EXPECT_EQ(console.err.str(), "== I ==\nName:\n[default]\n-- input: ")
      << "the default text is shown";
  EXPECT_FALSE(console.dialogs.InputBox("Name:", "I", &text));
  std::vector<int> chosen;
  EXPECT_TRUE(console.dialogs.ListBox("", "L", {"one", "two"}, false, &chosen));
  EXPECT_EQ(chosen, std::vector<int>{1});
  std::string path;
  EXPECT_TRUE(console.dialogs.FileDialog(Request(false, "F"), &path));
  EXPECT_EQ(path, "/tmp/a.bsq");
  // `path` is passed again after a success, so the false result has to come from this call's end
  // of input.
  EXPECT_FALSE(console.dialogs.FileDialog(Request(false, "F"), &path))
      << "end of input cancels";
}

TEST(ConsoleDialogsTest, ReadsAnswersFilesWithEitherLineEnd) {
  testing::ScratchDirectory scratch;
  // Mixes both line ends, an empty line that must be kept as an answer, and a last line without a
  // newline.
  testing::WriteFile(scratch / "answers", "Yes\r\n\r\nno\nlast");
  std::string error;
  EXPECT_EQ(ConsoleDialogs::ReadAnswersFile(scratch / "answers", &error),
            (std::vector<std::string>{"Yes", "", "no", "last"}));
  EXPECT_EQ(error, "");
  // A lone E9 byte before a newline is not valid UTF-8, so the file is read as Windows-1252, where
  // it is é: C3 A9 in UTF-8.
  testing::WriteFile(scratch / "cp1252", "Caf\xE9\n");
  EXPECT_EQ(ConsoleDialogs::ReadAnswersFile(scratch / "cp1252", &error),
            std::vector<std::string>{"Caf\xC3\xA9"});
  EXPECT_TRUE(
      ConsoleDialogs::ReadAnswersFile(scratch / "missing", &error).empty());
  // Looks for the path alone, as the rest of the message is the system's own wording.
  EXPECT_NE(error.find(scratch / "missing"), std::string::npos) << error;
}

TEST(ConsoleDialogsTest, AnEmptyAnswersFileIsNoAnswersButADirectoryIsNoFile) {
  testing::ScratchDirectory scratch;
  testing::WriteFile(scratch / "empty", "");
  std::string error;
  EXPECT_TRUE(
      ConsoleDialogs::ReadAnswersFile(scratch / "empty", &error).empty());
  // Both calls return an empty list; the error text is what tells them apart.
  EXPECT_EQ(error, "");
  EXPECT_TRUE(
      ConsoleDialogs::ReadAnswersFile(scratch.path().string(), &error).empty());
  EXPECT_NE(error.find("cannot read answers file"), std::string::npos) << error;
}

// What no answers file holds is refused at once, saying which limit it
// broke, rather than read until the memory is full.
TEST(ConsoleDialogsTest, AnswersFilesBeyondTheLimitsAreRefused) {
  testing::ScratchDirectory scratch;
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // after `answers file "PATH"`
  };
  // Each case is one past its limit. The long line has 256001 bytes against 1000 * 256 = 256000
  // and is the second line, after "Yes". The many newlines make 1048577 empty lines. The large
  // file is a single line that would break the line limit too, but the size is checked while
  // reading, so that is the limit named.
  const Case cases[] = {
      {"long", "Yes\n" + std::string(256001, 'x') + "\n",
       ": line 2 is longer than 256000 bytes, more than any dialog takes"},
      {"many", std::string((size_t{1} << 20) + 1, '\n'),
       " has more than 1048576 lines, more than an answers file may hold"},
      {"large", std::string((size_t{16} << 20) + 1, 'y'),
       " is larger than 16 MiB, more than an answers file may hold"},
  };
  for (const Case& c : cases) {
    testing::WriteFile(scratch / c.name, c.text);
    std::string error;
    EXPECT_TRUE(
        ConsoleDialogs::ReadAnswersFile(scratch / c.name, &error).empty());
    // Compares the whole message, so the path, the line number and the limit have to be right.
    EXPECT_EQ(error, "answers file \"" + (scratch / c.name) + "\"" + c.error);
  }
  // A line as long as a dialog can take is still an answer.
  testing::WriteFile(scratch / "longest", std::string(256000, 'x'));
  // A fresh string, as success leaves `error` alone and the check below expects it empty.
  std::string error;
  EXPECT_EQ(ConsoleDialogs::ReadAnswersFile(scratch / "longest", &error).size(),
            1u);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace brisquel
