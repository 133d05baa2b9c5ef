/*
 * Runs GETCLIPBOARD and SETCLIPBOARD on a test machine with a fake clipboard. A test fills the
 * string elements or the clipboard, runs a command, then reads back the result code, the other
 * side of the copy and the count in item_counter. Elements and clipboard text last from one run to
 * the next within a test, so a later step starts from what the earlier ones left unless it
 * overwrites it.
 */
#include "commands/system/clipboard_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Num;
using testing::Str;

constexpr std::string_view kGetClipboard = "GETCLIPBOARD";
constexpr std::string_view kSetClipboard = "SETCLIPBOARD";

class ClipboardCommandsTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return t_.RunCommand(command, args);
  }
  Machine& machine() { return t_.machine; }
  std::string Clipboard() { return t_.clipboard.text().value_or("<none>"); }

  testing::TestMachine t_;
};

TEST_F(ClipboardCommandsTest, RejectsBadArguments) {
  for (std::string_view command : {kGetClipboard, kSetClipboard}) {
    EXPECT_EQ(Run(command, {}), kMissingParameter);
    // 100000 is no short number, so it is refused before the reduction modulo 1000 could turn it
    // into element 0.
    EXPECT_EQ(Run(command, {Num(100000)}), kInvalidParameter);
    EXPECT_EQ(Run(command, {Str("0")}), kInvalidParameter);
    EXPECT_EQ(Run(command, {Num(0), Str("2")}), kInvalidParameter);
  }
  // The arguments are read before the clipboard is used, so no refused SETCLIPBOARD has set a
  // text.
  EXPECT_EQ(Clipboard(), "<none>");
}

// `elements` lists just the elements the command must change, and its size also locates the first
// one that must stay as it was. `count` is the expected item_counter, which is one less than that
// size when the text ends before the range does.
struct GetCase {
  const char* name;
  std::string text;
  int first;
  int last;
  std::vector<std::string> elements;  // from `first` on
  int count;
};

TEST_F(ClipboardCommandsTest, GetClipboardSplitsLinesAndCounts) {
  const std::string a300(300, 'a');
  // Fills an element exactly, so the cut falls on the CR LF, which is taken as the line end and
  // costs no character.
  const std::string b255(255, 'b');
  // One byte short of full: a three-byte character would make 257, so the element ends before it
  // and the whole character is dropped.
  const std::string c254(254, 'c');
  // The first two cases both count 2 for different reasons. With the text running out, the loop
  // breaks at element 12, and 12 - 10 is 2 although three were stored; with the range 10 to 11
  // running out, the loop steps on to 12, and 2 is the true number.
  const std::vector<GetCase> cases = {
      {"three lines, text runs out",
       "L1\r\nL2\r\nL3\r\n",
       10,
       999,
       {"L1", "L2", "L3"},
       2},
      {"three lines, range runs out",
       "L1\r\nL2\r\nL3\r\n",
       10,
       11,
       {"L1", "L2"},
       2},
      {"no final line end", "L1\r\nL2", 10, 999, {"L1", "L2"}, 1},
      {"lone CR and LF are characters",
       "a\rb\nc\r\nd",
       0,
       999,
       {"a\rb\nc", "d"},
       1},
      {"300 bytes: 255, one lost, 44",
       a300,
       0,
       999,
       {std::string(255, 'a'), std::string(44, 'a')},
       1},
      {"a cut before CR LF loses no character",
       b255 + "\r\nnext",
       0,
       999,
       {b255, "next"},
       1},
      {"a character that does not fit is the lost one",
       c254 + "\xE2\x82\xAC" + "xy",
       0,
       999,
       {c254, "xy"},
       1},
      {"empty text", "", 3, 999, {""}, 0},
      {"first after last stores nothing", "L1\r\n", 5, 4, {}, 0},
  };
  for (const GetCase& c : cases) {
    // Clears what the case before stored and gives each element a value that betrays an unwanted
    // write.
    for (int i = 0; i < kArraySize; ++i) t_.SetElement(i, "old");
    t_.clipboard.SetInitialText(c.text);
    ASSERT_EQ(Run(kGetClipboard, {Num(c.first), Num(c.last)}), kSuccess)
        << c.name;
    int stored = static_cast<int>(c.elements.size());
    EXPECT_EQ(t_.Elements(c.first, c.first + stored - 1), c.elements) << c.name;
    // The element just after the last stored one, for example 13 when three were stored from 10. A
    // case must therefore leave at least one element free behind its own.
    EXPECT_EQ(t_.Element(c.first + stored), "old") << c.name;
    EXPECT_EQ(machine().item_counter, c.count) << c.name;
  }
}

TEST_F(ClipboardCommandsTest, SetClipboardEndsEveryElementWithCrLf) {
  t_.SetElement(0, "first");
  // Element 1 stays unset and gives the empty line in the middle.
  t_.SetElement(2, "th\xC3\xAErd");
  t_.clipboard.SetInitialText("old");
  ASSERT_EQ(Run(kSetClipboard, {Num(0), Num(2)}), kSuccess);
  EXPECT_EQ(Clipboard(), "first\r\n\r\nth\xC3\xAErd\r\n");
  EXPECT_EQ(machine().item_counter, 3);
  EXPECT_EQ(t_.trace.records().back(),
            "0: clipboard set \"first\\r\\n\\r\\nth\xC3\xAErd\\r\\n\"");

  // An empty range is no error: the loop never runs, so the empty text replaces the old one and
  // the count is 5 - 5.
  ASSERT_EQ(Run(kSetClipboard, {Num(5), Num(4)}), kSuccess);
  EXPECT_EQ(Clipboard(), "");
  EXPECT_EQ(machine().item_counter, 0);
}

// The text may fill 131,069 bytes before its last line end: the element
// that reaches that is cut and ends the copy, and is not counted.
TEST_F(ClipboardCommandsTest, SetClipboardStopsAtTheBlockLimit) {
  // 648 lines of 200 + 2 bytes leave room for 173 bytes of the 649th.
  for (int i = 0; i < 700; ++i) t_.SetElement(i, std::string(200, 'x'));
  // Without a last element the range goes to 999, so it is the byte limit and not the range that
  // ends the copy.
  ASSERT_EQ(Run(kSetClipboard, {Num(0)}), kSuccess);
  std::string text = Clipboard();
  // 648 * 202 is 130,896; 173 more bytes reach 131,069, and the line end makes 131,071.
  EXPECT_EQ(text.size(), 131071u);
  EXPECT_EQ(text.substr(648 * 202), std::string(173, 'x') + "\r\n");
  EXPECT_EQ(machine().item_counter, 648);

  // 645 lines of 67 three-byte characters leave room for 44 more, not 45.
  std::string euros;
  // 67 characters are 201 bytes, 203 with the line end. 645 such lines take 130,935 bytes and
  // leave 134: 44 characters need 132, 45 would need 135.
  for (int i = 0; i < 67; ++i) euros += "\xE2\x82\xAC";
  for (int i = 0; i < 700; ++i) t_.SetElement(i, euros);
  ASSERT_EQ(Run(kSetClipboard, {Num(0)}), kSuccess);
  text = Clipboard();
  EXPECT_EQ(text.substr(645 * 203), euros.substr(0, 44 * 3) + "\r\n");
  EXPECT_EQ(machine().item_counter, 645);

  // Whole lines that reach the limit end the copy too: 510 lines of 257.
  for (int i = 0; i < 700; ++i) t_.SetElement(i, std::string(255, 'y'));
  ASSERT_EQ(Run(kSetClipboard, {Num(0)}), kSuccess);
  // The 510th line still fits whole, ending at 131,068 before its line end. With CR LF the text is
  // 131,070 bytes, which stops the loop while it is still at element 509, hence the count below.
  EXPECT_EQ(Clipboard().size(), 510u * 257);
  EXPECT_EQ(machine().item_counter, 509);
}

TEST_F(ClipboardCommandsTest, BusyOrEmptyClipboardIsNoError) {
  t_.SetElement(0, "keep");
  // A value other than 0, so that the 0 below proves the command wrote the counter.
  machine().item_counter = 9;
  EXPECT_EQ(Run(kGetClipboard, {Num(0)}), kSuccess);  // holds no text
  EXPECT_EQ(machine().item_counter, 0);
  EXPECT_EQ(t_.Element(0), "keep");

  t_.clipboard.SetInitialText("a\r\nb");
  t_.clipboard.SetBusy(true);
  machine().item_counter = 9;
  EXPECT_EQ(Run(kGetClipboard, {Num(0)}), kSuccess);
  EXPECT_EQ(machine().item_counter, 0);
  EXPECT_EQ(t_.Element(0), "keep");
  machine().item_counter = 9;
  // The copy is built from "keep" but the busy clipboard refuses it, so the text set earlier must
  // still be there.
  EXPECT_EQ(Run(kSetClipboard, {Num(0), Num(0)}), kSuccess);
  EXPECT_EQ(machine().item_counter, 0);
  EXPECT_EQ(Clipboard(), "a\r\nb");
}

}  // namespace
}  // namespace brisquel
