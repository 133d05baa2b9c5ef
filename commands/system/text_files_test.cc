/*
 * Runs READFROM, WRITETO and MATCH by name on a test machine, then checks the result code, the
 * files, the string elements and the item counter. The fixture's t_ holds both the machine and its
 * files, so a test puts texts in, runs a command and reads back what changed. State lasts between
 * calls within one test, which is how a counter left alone or a search going on becomes visible;
 * another test starts with a new fixture.
 */
#include "commands/system/text_files.h"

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
using testing::Var;
using testing::Word;

constexpr std::string_view kMatch = "MATCH";
constexpr std::string_view kReadFrom = "READFROM";
constexpr std::string_view kWriteTo = "WRITETO";

class TextFilesTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return t_.RunCommand(command, args);
  }
  Machine& machine() { return t_.machine; }
  // The name passes through string variable 0, which the next call overwrites, so it is returned
  // as a copy. A failed run is recorded but does not end the test.
  std::string Match(const std::string& pattern) {
    EXPECT_EQ(Run(kMatch, {Str(pattern), t_.StringVar(0)}), kSuccess);
    return t_.String(0);
  }

  testing::TestMachine t_;
};

struct ErrorCase {
  const char* name;
  std::string_view command;
  std::vector<Arg> args;
  ResultCode expected;
};

TEST_F(TextFilesTest, RejectsBadArguments) {
  t_.files.files["a.txt"] = "x";
  const Arg string_var = t_.StringVar(0);
  // 70000 is past the 16-bit range, so it does not count as a short number. The cases share one
  // machine and one a.txt, and the check after the loop relies on that.
  const std::vector<ErrorCase> cases = {
      {"read without first", kReadFrom, {Str("a.txt")}, kMissingParameter},
      {"write without anything", kWriteTo, {}, kMissingParameter},
      {"number as file name", kReadFrom, {Num(3), Num(0)}, kInvalidParameter},
      {"long first", kWriteTo, {Str("a.txt"), Num(70000)}, kInvalidParameter},
      {"text first", kReadFrom, {Str("a.txt"), Str("0")}, kInvalidParameter},
      {"text last",
       kWriteTo,
       {Str("a.txt"), Num(0), Str("2")},
       kInvalidParameter},
      {"empty file name", kReadFrom, {Str(""), Num(0)}, kEmptyString},
      // The name is read before the last element is looked at.
      {"empty name, bad last",
       kWriteTo,
       {Str(""), Num(0), Str("x")},
       kEmptyString},
      {"match without target", kMatch, {Str("*.*")}, kMissingParameter},
      {"match number pattern", kMatch, {Num(1), string_var}, kInvalidParameter},
      {"match empty pattern", kMatch, {Str(""), string_var}, kEmptyString},
      {"match into a literal",
       kMatch,
       {Str("*.*"), Str("x")},
       kInvalidParameter},
      {"match into a number",
       kMatch,
       {Str("*.*"), Var(machine(), var_type::kInteger, 0)},
       kInvalidParameter},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Run(c.command, c.args), c.expected) << c.name;
  }
  // Two WRITETO cases name this file and fail on a later argument. The old text is still there
  // because all arguments are read before the file is created.
  EXPECT_EQ(t_.files.files["a.txt"], "x");
}

TEST_F(TextFilesTest, WriteToEndsEveryElementWithCrLf) {
  // Element 1 is left unset and comes out as an empty line; element 3 lies just past the range.
  t_.SetElement(0, "A");
  t_.SetElement(2, "C \xC3\xA9");
  t_.SetElement(3, "not written");
  ASSERT_EQ(Run(kWriteTo, {Word("OUT.TXT"), Num(0), Num(2)}), kSuccess);
  EXPECT_EQ(t_.files.files["OUT.TXT"], "A\r\n\r\nC \xC3\xA9\r\n");
  // The counter is last - first + 2, here 2 - 0 + 2 = 4, one more than the three lines written.
  EXPECT_EQ(machine().item_counter, 4);

  // An existing file is emptied first; last defaults to 999.
  ASSERT_EQ(Run(kWriteTo, {Str("OUT.TXT"), Num(998)}), kSuccess);
  EXPECT_EQ(t_.files.files["OUT.TXT"], "\r\n\r\n");
  EXPECT_EQ(machine().item_counter, 3);
}

TEST_F(TextFilesTest, WriteToReportsFilesThatCannotBeWritten) {
  t_.files.files["ro.txt"] = "keep";
  t_.files.attributes["ro.txt"] = dos_attr::kReadOnly;
  // 9 is a marker. The counter is reset after the file has been created, so a refused creation
  // leaves the marker, while a failure during writing leaves 0.
  machine().item_counter = 9;
  EXPECT_EQ(Run(kWriteTo, {Str("ro.txt"), Num(0), Num(1)}), kDosError);
  EXPECT_EQ(t_.files.files["ro.txt"], "keep");
  EXPECT_EQ(machine().item_counter, 9);

  // A disk that fills up part-way is no success.
  t_.SetElement(0, "0123456789");
  // Less than the ten characters of element 0, so the file is created but its first line does not
  // fit.
  t_.files.write_capacity = 5;
  EXPECT_EQ(Run(kWriteTo, {Str("full.txt"), Num(0), Num(1)}), kDosError);
  EXPECT_EQ(machine().item_counter, 0);
}

struct ReadCase {
  const char* name;
  std::string file;
  int first;
  int last;
  std::vector<std::string> elements;  // from `first` on
  // Equals the number of elements when the file ends within the range, and is one higher when the
  // range runs out first.
  int count;
};

TEST_F(TextFilesTest, ReadFromLineAndCounterRules) {
  // These lengths sit around the 255-byte limit. With 255 bytes the line is used up by one
  // element. With 256 the last byte is skipped as lost, yet the line does not count as done until
  // the next element has taken its empty rest. With 254 and a two-byte character, the cut falls
  // before that character, both of its bytes are skipped, and xy goes to the next element.
  const std::string a300(300, 'a');
  const std::string b255(255, 'b');
  const std::string c256(256, 'c');
  const std::string d254(254, 'd');
  const std::vector<ReadCase> cases = {
      {"final line end gives an empty element",
       "A\r\nB\r\n",
       0,
       999,
       {"A", "B", ""},
       3},
      {"no final line end", "A\r\nB", 0, 999, {"A", "B"}, 2},
      {"LF alone ends a line too", "A\nB\r\nC", 0, 999, {"A", "B", "C"}, 3},
      {"a lone CR is a character", "A\rB\r\n", 0, 999, {"A\rB", ""}, 2},
      {"empty file", "", 7, 999, {""}, 1},
      {"range used up first", "A\r\nB\r\nC\r\n", 5, 6, {"A", "B"}, 3},
      {"range of one used up", "A\r\nB", 5, 5, {"A"}, 2},
      {"range of one, file ends", "A", 5, 5, {"A"}, 1},
      {"300 bytes: 255, one lost, 44",
       a300 + "\r\nZ",
       0,
       999,
       {std::string(255, 'a'), std::string(44, 'a'), "Z"},
       3},
      {"exactly 255 bytes take their line end",
       b255 + "\r\nZ",
       0,
       999,
       {b255, "Z"},
       2},
      {"256 bytes: the lost one was the last",
       c256 + "\r\nZ",
       0,
       999,
       {std::string(255, 'c'), "", "Z"},
       3},
      {"a character that does not fit is the lost one",
       d254 + "\xC3\xA9" + "xy",
       0,
       999,
       {d254, "xy"},
       2},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF"
       "A\r\n\xEF\xBB\xBF",
       0,
       999,
       {"A", "\xEF\xBB\xBF"},
       2},
      {"Windows-1252 line, UTF-8 line",
       "Caf\xE9 \xFF\xFFx\r\nCaf\xC3\xA9",
       0,
       999,
       {"Caf\xC3\xA9 \xC3\xBF\xC3\xBFx", "Caf\xC3\xA9"},
       2},
  };
  for (const ReadCase& c : cases) {
    t_.files.files["in.txt"] = c.file;
    // Clears what the previous case stored and makes a write past the expected elements show up
    // below.
    for (int i = 0; i < kArraySize; ++i) t_.SetElement(i, "old");
    ASSERT_EQ(Run(kReadFrom, {Str("in.txt"), Num(c.first), Num(c.last)}),
              kSuccess)
        << c.name;
    int stored = static_cast<int>(c.elements.size());
    EXPECT_EQ(t_.Elements(c.first, c.first + stored - 1), c.elements) << c.name;
    // An input that filled its range has no untouched element left inside it to check.
    if (c.first + stored <= c.last) {
      EXPECT_EQ(t_.Element(c.first + stored), "old") << c.name;
    }
    EXPECT_EQ(machine().item_counter, c.count) << c.name;
  }
}

TEST_F(TextFilesTest, ReadFromFillsTheArrayToItsEnd) {
  std::string file;
  // 200 lines more than the array has elements, so the range runs out first: the loop stops at
  // element 1000 and the counter is 1000 - 0 + 1.
  for (int i = 0; i < 1200; ++i) file += std::to_string(i) + "\n";
  t_.files.files["big.txt"] = file;
  t_.files.read_chunk = 4096;
  ASSERT_EQ(Run(kReadFrom, {Str("big.txt"), Num(0)}), kSuccess);
  EXPECT_EQ(t_.Element(0), "0");
  EXPECT_EQ(t_.Element(999), "999");
  EXPECT_EQ(machine().item_counter, 1001);

  // One line far longer than the array can hold is cut into all of it.
  t_.files.files["big.txt"] = std::string(400000, 'x');
  ASSERT_EQ(Run(kReadFrom, {Str("big.txt"), Num(0)}), kSuccess);
  // The reader cuts the line at 1000 * (255 + 5) = 260000 bytes. An element uses up 256 of them,
  // 255 stored and one lost, so all 1000 take 256000 and the last is still full.
  EXPECT_EQ(t_.Element(999), std::string(255, 'x'));
  EXPECT_EQ(machine().item_counter, 1001);
}

TEST_F(TextFilesTest, ElementNumbersWrapIntoTheArray) {
  t_.files.files["in.txt"] = "A\r\nB\r\nC";
  // 1500 is element 500; -999 is element 1.
  ASSERT_EQ(Run(kReadFrom, {Str("in.txt"), Num(1500), Num(501)}), kSuccess);
  EXPECT_EQ(t_.Elements(500, 501), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(Run(kReadFrom, {Str("in.txt"), Num(-999), Num(-998)}), kSuccess);
  EXPECT_EQ(t_.Elements(1, 2), (std::vector<std::string>{"A", "B"}));
  // Two elements stored and the line C left over: the range ran out, which adds one.
  EXPECT_EQ(machine().item_counter, 3);
}

TEST_F(TextFilesTest, EmptyRangeOpensNothing) {
  machine().item_counter = 7;
  // Succeeds although the file is missing, because the range is compared before anything is
  // opened.
  EXPECT_EQ(Run(kReadFrom, {Str("missing.txt"), Num(5), Num(4)}), kSuccess);
  EXPECT_EQ(Run(kWriteTo, {Str("new.txt"), Num(5), Num(4)}), kSuccess);
  EXPECT_EQ(t_.files.files.count("new.txt"), 0u);
  EXPECT_EQ(machine().item_counter, 7);
  // The same missing file with a range that is not empty: now the open fails, and it does so
  // before the counter is reset.
  EXPECT_EQ(Run(kReadFrom, {Str("missing.txt"), Num(0)}), kDosError);
  EXPECT_EQ(machine().item_counter, 7);
}

TEST_F(TextFilesTest, MatchCyclesThroughTheFilesAndStartsAgain) {
  t_.files.files["B.TXT"] = "";
  t_.files.files["A.TXT"] = "";
  t_.files.files["C.DOC"] = "";
  t_.files.attributes["H.TXT"] = dos_attr::kHidden;
  EXPECT_EQ(Match("*.TXT"), "A.TXT");
  EXPECT_EQ(Match("*.txt"), "B.TXT");  // same search, whatever the case
  // Both names have been handed out, so this call stores the empty text and clears the pattern.
  // That is why the same pattern finds A.TXT again afterwards.
  EXPECT_EQ(Match("*.TXT"), "");
  EXPECT_EQ(machine().match_pattern, "");
  EXPECT_EQ(Match("*.TXT"), "A.TXT");
  // Another pattern abandons the running search.
  EXPECT_EQ(Match("*.DOC"), "C.DOC");
  // The search for *.DOC replaced the remembered pattern and names, so this one begins anew.
  EXPECT_EQ(Match("*.TXT"), "A.TXT");
  // Without a match the first call already gives the empty text.
  EXPECT_EQ(Match("*.XLS"), "");
}

TEST_F(TextFilesTest, MatchStoresIntoArrayElements) {
  t_.files.files["A.TXT"] = "";
  ASSERT_EQ(Run(kMatch,
                {Word("*.TXT"), Var(machine(), var_type::kStringElement, 12)}),
            kSuccess);
  EXPECT_EQ(t_.Element(12), "A.TXT");
}

TEST_F(TextFilesTest, JobStartForgetsTheRunningSearch) {
  t_.files.files["A.TXT"] = "";
  t_.files.files["B.TXT"] = "";
  EXPECT_EQ(Match("*.TXT"), "A.TXT");
  // The pattern is the same before and after, so without a reset at the start of a job the next
  // call would go on to B.TXT.
  t_.Run("");
  EXPECT_EQ(Match("*.TXT"), "A.TXT");
}

}  // namespace
}  // namespace brisquel
