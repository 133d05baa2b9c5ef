/*
 * Runs the message box commands on a test machine whose dialogs record the boxes shown and answer
 * with buttons queued beforehand. The tests cover the style bits made from the arguments, refused
 * arguments, the answer stored for each variable type, and failures to show the box or store the
 * answer. Press has to come before the Run it is meant for, since the handler gets the button
 * while the command runs. The machine belongs to the fixture, so boxes and variables carry over
 * between the cases of one test but not between tests.
 */
#include "commands/windows/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Num;
using testing::ShownBox;
using testing::Str;
using testing::Var;
using testing::Word;

constexpr std::string_view kAlert = "ALERT";
constexpr std::string_view kAsk = "ASK";
constexpr std::string_view kQuery = "QUERY";
constexpr std::string_view kMessage = "MESSAGE";
constexpr std::string_view kStop = "STOP";

class MessageBoxTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  Machine& machine() { return host_.machine; }
  const std::vector<ShownBox>& shown() { return host_.dialogs.shown; }
  // Queues the answer for a coming box; kFailed stands for a box that could not be shown.
  void Press(DialogButton button) { host_.dialogs.buttons.push_back(button); }

  testing::TestMachine host_;
};

struct BoxCase {
  const char* name;
  std::string_view command;
  std::vector<Arg> args;  // for ASK and QUERY after the result variable
  ShownBox expected;
};

// Expected styles are the command's default with whole groups replaced. QUERY starts at 0x21;
// YESNOCANCEL turns the buttons from 1 to 3 and DEF3 adds 0x200, giving 0x223. MESSAGE starts at
// 0, so INFO and OKCANCEL give 0x40 + 0x01 = 0x41.
TEST_F(MessageBoxTest, ShowsTextCaptionAndStyle) {
  const std::vector<BoxCase> cases = {
      {"message default", kMessage, {Str("Hello")}, {"Hello", "", 0x00}},
      {"alert default", kAlert, {Str("Hot")}, {"Hot", "", 0x30}},
      {"stop default", kStop, {Str("Bye")}, {"Bye", "", 0x10}},
      {"ask default, variable only", kAsk, {}, {"", "", 0x24}},
      {"query default", kQuery, {Str("Go?")}, {"Go?", "", 0x21}},
      {"alert with words",
       kAlert,
       {Str("Save?"), Str("Editor"), Word("QUESTION"), Word("YESNO")},
       {"Save?", "Editor", 0x24}},
      {"words and strings in any order",
       kMessage,
       {Word("INFO"), Str("text"), Word("OKCANCEL"), Str("caption")},
       {"text", "caption", 0x41}},
      {"default button three",
       kQuery,
       {Str("q"), Word("YESNOCANCEL"), Word("DEF3")},
       {"q", "", 0x223}},
      {"words in any case",
       kMessage,
       {Word("abortRetryIgnore"), Word("exclamation"), Word("Def2")},
       {"", "", 0x132}},
      {"later word of a group wins",
       kMessage,
       {Word("RETRYCANCEL"), Word("OK"), Word("DEF3"), Word("DEF1")},
       {"", "", 0x00}},
      {"STOP word then NOICON",
       kAlert,
       {Word("STOP"), Word("NOICON")},
       {"", "", 0x00}},
      {"NOICON on STOP's default", kStop, {Word("noicon")}, {"", "", 0x00}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes of earlier cases are dropped, so the comparison below also proves that the command
    // showed exactly one box.
    host_.dialogs.shown.clear();
    std::vector<Arg> args = c.args;
    // ASK and QUERY need their result variable in front; adding it here keeps the table to the
    // arguments that shape the box.
    if (c.command == kAsk || c.command == kQuery) {
      args.insert(args.begin(), Var(machine(), var_type::kInteger, 0));
    }
    EXPECT_EQ(Run(c.command, args), kSuccess);
    EXPECT_EQ(shown(), std::vector<ShownBox>{c.expected});
  }
}

TEST_F(MessageBoxTest, RejectsBadArgumentsWithoutShowingABox) {
  struct ErrorCase {
    const char* name;
    std::string_view command;
    std::vector<Arg> args;
    ResultCode expected;
  };
  // A valid variable for the ASK case whose fault lies in a later argument; it must still hold 0
  // at the end.
  const Arg short_var = Var(machine(), var_type::kInteger, 0);
  const std::vector<ErrorCase> cases = {
      {"no argument", kMessage, {}, kMissingParameter},
      {"no argument to ask", kAsk, {}, kMissingParameter},
      {"misspelt word", kAlert, {Str("x"), Word("YESN")}, kInvalidParameter},
      {"word that is a prefix", kAlert, {Word("QUEST")}, kInvalidParameter},
      {"number", kMessage, {Str("x"), Num(5)}, kInvalidParameter},
      {"number to stop", kStop, {Num(1)}, kInvalidParameter},
      {"long number", kAlert, {Num(70000)}, kInvalidParameter},
      {"handle", kMessage, {testing::Handle(3)}, kInvalidParameter},
      {"number after ask's variable",
       kAsk,
       {short_var, Num(2)},
       kInvalidParameter},
      {"third string",
       kMessage,
       {Str("a"), Str("b"), Str("c")},
       kInvalidParameter},
      {"ask with a plain string", kAsk, {Str("Really?")}, kInvalidParameter},
      {"query with a number", kQuery, {Num(1), Str("q")}, kInvalidParameter},
      {"ask with a handle variable",
       kAsk,
       {Var(machine(), var_type::kHandle, 2), Str("q")},
       kInvalidParameter},
      {"query with a handle element",
       kQuery,
       {Var(machine(), var_type::kHandleElement, 9)},
       kInvalidParameter},
      {"word that cannot be read", kMessage, {Word("")}, kStringStorage},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.command, c.args), c.expected);
  }
  // One check after the loop is enough, because nothing clears the list between cases: a box from
  // any of them would fail here.
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(machine().vars.ReadNumber(var_type::kInteger, 0), 0);
}

// Numeric variables get the button's number, such as 6 for Yes and 2 for Cancel, and string
// variables its word. Scalars and elements are both covered.
TEST_F(MessageBoxTest, StoresTheAnswerByVariableType) {
  struct AnswerCase {
    std::string_view command;
    std::vector<Arg> words;
    uint16_t type;
    uint16_t index;
    DialogButton button;
    int32_t number;    // for numeric variables
    std::string word;  // for string variables
  };
  const std::vector<AnswerCase> cases = {
      {kAsk, {}, var_type::kInteger, 0, DialogButton::kYes, 6, ""},
      {kAsk, {}, var_type::kInteger, 0, DialogButton::kNo, 7, ""},
      {kAsk, {}, var_type::kLong, 25, DialogButton::kYes, 6, ""},
      {kQuery,
       {},
       var_type::kIntegerElement,
       999,
       DialogButton::kCancel,
       2,
       ""},
      {kQuery, {}, var_type::kLongElement, 0, DialogButton::kOk, 1, ""},
      {kQuery,
       {Word("ABORTRETRYIGNORE")},
       var_type::kInteger,
       3,
       DialogButton::kIgnore,
       5,
       ""},
      {kAsk, {}, var_type::kString, 1, DialogButton::kYes, 0, "Yes"},
      {kAsk, {}, var_type::kString, 1, DialogButton::kNo, 0, "No"},
      {kQuery,
       {},
       var_type::kStringElement,
       7,
       DialogButton::kCancel,
       0,
       "Cancel"},
      {kQuery,
       {Word("ABORTRETRYIGNORE")},
       var_type::kStringElement,
       8,
       DialogButton::kAbort,
       0,
       "Abort"},
      {kAsk,
       {Word("RETRYCANCEL")},
       var_type::kString,
       2,
       DialogButton::kRetry,
       0,
       "Retry"},
      {kQuery, {}, var_type::kString, 3, DialogButton::kOk, 0, "OK"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " button "
                                      << static_cast<int>(c.button));
    Press(c.button);
    std::vector<Arg> args = {Var(machine(), c.type, c.index), Str("Sure?")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    ASSERT_EQ(Run(c.command, args), kSuccess);
    // An empty word marks a numeric case; in the string cases the number is a filler that is not
    // compared.
    if (c.word.empty()) {
      EXPECT_EQ(machine().vars.ReadNumber(c.type, c.index), c.number);
    } else {
      EXPECT_EQ(machine().vars.ReadString(c.type, c.index), c.word);
    }
  }
}

TEST_F(MessageBoxTest, TellingCommandsIgnoreTheButton) {
  // 42 matches no button number, so a stored answer would show in the last check.
  machine().vars.WriteNumber(var_type::kInteger, 0, 42);
  Press(DialogButton::kNo);
  EXPECT_EQ(Run(kAlert, {Str("x"), Word("YESNO")}), kSuccess);
  // MESSAGE has no variable to answer into, so a box that fails to show goes unreported and the
  // command still succeeds.
  Press(DialogButton::kFailed);
  EXPECT_EQ(Run(kMessage, {Str("x")}), kSuccess);
  EXPECT_EQ(machine().vars.ReadNumber(var_type::kInteger, 0), 42);
}

TEST_F(MessageBoxTest, BoxThatCannotBeShown) {
  // Both variables start with known contents: the numeric one must change to 0, the string one
  // must stay as it is.
  machine().vars.WriteNumber(var_type::kLong, 0, 42);
  machine().vars.StoreStringResult(var_type::kString, 0, "before");

  Press(DialogButton::kFailed);
  EXPECT_EQ(Run(kAsk, {Var(machine(), var_type::kLong, 0)}), kSuccess);
  EXPECT_EQ(machine().vars.ReadNumber(var_type::kLong, 0), 0);

  Press(DialogButton::kFailed);
  EXPECT_EQ(Run(kQuery, {host_.StringVar(0)}), kInternalFailure);
  EXPECT_EQ(host_.String(0), "before");
}

TEST_F(MessageBoxTest, AnswerThatCannotBeStoredIsOutOfMemory) {
  // Fill the atom table so that "Yes" cannot get an atom.
  for (int i = 0; machine().atoms.Add("filler " + std::to_string(i)) != 0;) {
    // The number rises after each atom added, so every try uses a new name; the loop ends when Add
    // returns 0.
    ++i;
  }
  machine().vars.WriteNumber(var_type::kInteger, 0, 0);
  // The variable is the sole argument, so the failure comes from storing the word and not from
  // reading a text.
  EXPECT_EQ(Run(kAsk, {host_.StringVar(4)}), kOutOfMemory);
  EXPECT_EQ(host_.String(4), "");
}

}  // namespace
}  // namespace brisquel
