/*
 * Runs INPUT, ARRAYBOX, TITLEFILL and FILEFILL against a test machine and checks the result code,
 * the stored texts, the item counter and the boxes shown. A test first sets up elements, files or
 * a desktop and queues the user's answer, then calls Run and reads the outcome back through host_.
 * The derived fixtures add a filled array, a desktop loader or a set of files. Two desktop
 * wrappers supply window arrangements that the loaded fixtures do not give.
 */
#include "commands/windows/input_dialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/desktop_wrapper.h"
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

constexpr std::string_view kInput = "INPUT";
constexpr std::string_view kArrayBox = "ARRAYBOX";
constexpr std::string_view kTitleFill = "TITLEFILL";
constexpr std::string_view kFileFill = "FILEFILL";

// GoogleTest builds a new fixture object for each test, so elements, answers and the item counter
// set in one test do not reach another.
class DialogCommandTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  Machine& machine() { return host_.machine; }
  // Queues what the user does in a dialog. The tests use "!cancel" for Cancel, "!keep" for
  // accepting the offered default, entry texts joined by bars for a list box, and other text as
  // the typed entry.
  void Answer(std::string text) { host_.dialogs.texts.push_back(text); }

  testing::TestMachine host_;
};

// One rejected call; name appears in the trace when its expectation fails.
struct ErrorCase {
  const char* name;
  std::string_view command;
  std::vector<Arg> args;
  ResultCode expected;
};

// Covers both kinds of refusal: too few arguments give kMissingParameter, except in ARRAYBOX,
// where they give kInvalidParameter like a wrong type or a surplus argument. Numbers such as 70000
// are there because they are not short numbers, the only kind these commands take as an element.
TEST_F(DialogCommandTest, RejectsBadArguments) {
  const Arg string_var = host_.StringVar(0);
  const Arg short_var = Var(machine(), var_type::kInteger, 0);
  const std::vector<ErrorCase> cases = {
      {"input without prompt", kInput, {string_var}, kMissingParameter},
      {"input into a number", kInput, {short_var, Str("p")}, kInvalidParameter},
      {"input into a long element",
       kInput,
       {Var(machine(), var_type::kLongElement, 1), Str("p")},
       kInvalidParameter},
      {"input into a plain string",
       kInput,
       {Str("x"), Str("p")},
       kInvalidParameter},
      {"input with a number prompt",
       kInput,
       {string_var, Num(1)},
       kInvalidParameter},
      {"input with a word default",
       kInput,
       {string_var, Str("p"), Word("dflt")},
       kInvalidParameter},
      {"input with a number caption",
       kInput,
       {string_var, Str("p"), Str("d"), Num(4)},
       kInvalidParameter},
      {"arraybox with three arguments",
       kArrayBox,
       {Str("p"), Num(0), Num(9)},
       kInvalidParameter},
      {"arraybox with a third string",
       kArrayBox,
       {Str("p"), Str("c"), Str("x"), Num(0), Num(9)},
       kInvalidParameter},
      {"arraybox with a fifth number",
       kArrayBox,
       {Num(0), Num(9), Num(20), Num(29), Num(1)},
       kInvalidParameter},
      {"arraybox with a long number",
       kArrayBox,
       {Num(0), Num(9), Num(20), Num(70000)},
       kInvalidParameter},
      {"arraybox with a word",
       kArrayBox,
       {Word("p"), Num(0), Num(9), Num(20)},
       kInvalidParameter},
      {"titlefill without argument", kTitleFill, {}, kMissingParameter},
      {"titlefill from a word", kTitleFill, {Word("ten")}, kInvalidParameter},
      {"titlefill from a long number",
       kTitleFill,
       {Num(100000)},
       kInvalidParameter},
      {"titlefill to a string",
       kTitleFill,
       {Num(0), Str("9")},
       kInvalidParameter},
      {"filefill without range", kFileFill, {Str("*.*")}, kMissingParameter},
      {"filefill with a number pattern",
       kFileFill,
       {Num(1), Num(0)},
       kInvalidParameter},
      {"filefill from a string",
       kFileFill,
       {Str("*.*"), Str("0")},
       kInvalidParameter},
      {"filefill to a long number",
       kFileFill,
       {Str("*.*"), Num(0), Num(1000000)},
       kInvalidParameter},
  };
  // A value that none of the commands would leave by itself. It is set once before the loop, so a
  // single case that touched the counter shows up in the check after it.
  machine().item_counter = 77;
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.command, c.args), c.expected);
  }
  EXPECT_TRUE(host_.dialogs.shown.empty());
  EXPECT_EQ(machine().item_counter, 77);
}

// Covers a plain string variable and an array element as the target. Both start as "old", so an
// unwritten target cannot pass for a stored one.
TEST_F(DialogCommandTest, InputStoresTheEntryOrEmptyOnCancel) {
  machine().vars.StoreStringResult(var_type::kString, 1, "old");
  Answer("Ada");
  EXPECT_EQ(Run(kInput, {host_.StringVar(1), Str("Name?")}), kSuccess);
  EXPECT_EQ(host_.String(1), "Ada");

  host_.SetElement(5, "old");
  // The call below offers "default" as its default text, so the empty result shows that Cancel
  // discards the default too.
  Answer("!cancel");
  EXPECT_EQ(Run(kInput, {Var(machine(), var_type::kStringElement, 5),
                         Str("Name?"), Str("default"), Str("Who")}),
            kSuccess);
  EXPECT_EQ(host_.Element(5), "");

  // Without a caption argument the box gets an empty one.
  const std::vector<ShownBox> expected = {{"Name?", "", 0},
                                          {"Name?", "Who", 0}};
  EXPECT_EQ(host_.dialogs.shown, expected);
}

// A cut at exactly 254 bytes would keep the first byte of the last character and lose the second,
// so the whole character has to go and 253 bytes remain.
TEST_F(DialogCommandTest, InputEntryIsCutToTheFieldWithoutBreakingACharacter) {
  // 253 bytes and a two-byte character: 255 bytes, one more than the field.
  Answer(std::string(253, 'a') + "\xC3\xA9");
  EXPECT_EQ(Run(kInput, {host_.StringVar(0), Str("p")}), kSuccess);
  EXPECT_EQ(host_.String(0), std::string(253, 'a'));
}

// The default reaches the variable only if the command passes it to the box and stores what comes
// back.
TEST_F(DialogCommandTest, InputOffersTheDefaultText) {
  Answer("!keep");
  EXPECT_EQ(
      Run(kInput, {host_.StringVar(0), Str("File?"), Str("C:\\AUTOEXEC.BAT")}),
      kSuccess);
  EXPECT_EQ(host_.String(0), "C:\\AUTOEXEC.BAT");
}

// Gives every test eight non-empty source texts, which the list shows as apple, Banana, cherry,
// date, fig, kiwi, lime, pear.
class ArrayBoxTest : public DialogCommandTest {
 protected:
  void SetUp() override {
    // Elements 0..9 with two gaps, in no order.
    const char* texts[] = {"pear", "apple", "",       "fig",  "Banana",
                           "kiwi", "",      "cherry", "date", "lime"};
    for (int i = 0; i < 10; ++i) host_.SetElement(i, texts[i]);
  }
};

// The answer names pear first, yet apple lands in element 20, because the copies follow the order
// of the list. With D2 missing the range runs to 999, so "kept" in element 23 shows that exactly
// three elements were written.
TEST_F(ArrayBoxTest, CopiesTheChosenEntriesInListOrder) {
  host_.SetElement(23, "kept");
  Answer("pear|apple|cherry");
  EXPECT_EQ(Run(kArrayBox, {Str("Pick fruit"), Num(0), Num(9), Num(20)}),
            kSuccess);
  EXPECT_EQ(host_.Elements(20, 23),
            (std::vector<std::string>{"apple", "cherry", "pear", "kept"}));
  EXPECT_EQ(machine().item_counter, 3);
  EXPECT_EQ(host_.dialogs.shown,
            (std::vector<ShownBox>{{"Pick fruit", "", 0}}));
}

// Sorting by bytes alone would put "Banana" before "apple", since capitals come before small
// letters in ASCII. The two empty source elements are not listed, which is why the count is 8 and
// element 108 stays empty.
TEST_F(ArrayBoxTest, ListIsSortedWithoutRegardToCase) {
  Answer("apple|Banana|cherry|date|fig|kiwi|lime|pear");
  EXPECT_EQ(Run(kArrayBox, {Num(0), Num(9), Num(100), Num(199)}), kSuccess);
  EXPECT_EQ(host_.Elements(100, 108),
            (std::vector<std::string>{"apple", "Banana", "cherry", "date",
                                      "fig", "kiwi", "lime", "pear", ""}));
  EXPECT_EQ(machine().item_counter, 8);
}

// Five entries are chosen for the two elements 20 and 21. The rest are dropped without an error,
// and the counter still says 5.
TEST_F(ArrayBoxTest, DestinationRangeLimitsWhatIsStoredNotTheCount) {
  Answer("apple|Banana|cherry|date|fig");
  EXPECT_EQ(Run(kArrayBox, {Num(0), Num(9), Num(20), Num(21)}), kSuccess);
  EXPECT_EQ(host_.Elements(20, 22),
            (std::vector<std::string>{"apple", "Banana", ""}));
  EXPECT_EQ(machine().item_counter, 5);
}

TEST_F(ArrayBoxTest, ZeroLastDestinationMeansTheEndOfTheArray) {
  // Strings and numbers mixed; the copy stops at 999 rather than wrapping
  // onto the source elements.
  Answer("apple|Banana|cherry");
  // The two strings do not disturb the numbers, which are read as source 0..9 and destination 998
  // to 0, the 0 becoming 999. The third choice, cherry, finds no room.
  EXPECT_EQ(Run(kArrayBox, {Num(0), Str("Prompt"), Num(9), Str("Caption"),
                            Num(998), Num(0)}),
            kSuccess);
  EXPECT_EQ(host_.Elements(998, 999),
            (std::vector<std::string>{"apple", "Banana"}));
  EXPECT_EQ(host_.Element(0), "pear");
  EXPECT_EQ(host_.dialogs.shown,
            (std::vector<ShownBox>{{"Prompt", "Caption", 0}}));
}

// The source is 995..999, where only 995 holds a text, so the list has one entry and the count is
// 1. The missing D2 makes the destination the single element 999.
TEST_F(ArrayBoxTest, ElementNumbersWrapAndNegativeOnesCountFromTheEnd) {
  host_.SetElement(995, "zebra");
  Answer("zebra|apple");  // apple lies outside the listed range
  // -5 is 995, 1999 is 999, -1 is 999.
  EXPECT_EQ(Run(kArrayBox, {Str("p"), Num(-5), Num(1999), Num(-1)}), kSuccess);
  EXPECT_EQ(host_.Element(999), "zebra");
  EXPECT_EQ(machine().item_counter, 1);
}

// Source and destination are the same range here, so any copying would replace "pear" in element 0
// with the first chosen entry. The counter starts at 9 to show that Cancel resets it.
TEST_F(ArrayBoxTest, CancelLeavesTheArrayAndZeroesTheCount) {
  machine().item_counter = 9;
  Answer("!cancel");
  EXPECT_EQ(Run(kArrayBox, {Num(0), Num(9), Num(0), Num(9)}), kSuccess);
  EXPECT_EQ(host_.Element(0), "pear");
  EXPECT_EQ(machine().item_counter, 0);
}

// Owners a fixture cannot give: the main window as an owner, or a circle.
class OwnersGiven final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  // Maps a window to the owner it should report; windows not listed here keep the owner the
  // wrapped desktop gives.
  std::map<WindowHandle, WindowHandle> owners;
  WindowHandle Owner(WindowHandle window) override {
    auto given = owners.find(window);
    return given != owners.end() ? given->second
                                 : DesktopWrapper::Owner(window);
  }
};

// A top-level list without the main window in it.
class MainWindowUnlisted final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  // Removes the main window from the list alone: MainWindow() still returns its handle, so the
  // command has a handle to compare with but never meets it.
  std::vector<WindowHandle> TopLevelWindows() override {
    std::vector<WindowHandle> windows = DesktopWrapper::TopLevelWindows();
    std::erase(windows, MainWindow());
    return windows;
  }
};

// Each test loads its own desktop: the arrangement of windows is the case.
class TitleFillTest : public DialogCommandTest {
 protected:
  void Load(std::string_view fixture) { host_.LoadDesktop(fixture); }
  // Reads as many elements as the counter reports, starting at 0, so it fits only a fill whose
  // first element was 0.
  std::vector<std::string> Listed() {
    return host_.Elements(0, machine().item_counter - 1);
  }
};

// The main window stands second in the Z order, between two of the loaded windows. The untitled
// window takes no element, so the three titles fill 0..2 and "kept" in element 3 is untouched. A
// hidden window is listed like any other.
TEST_F(TitleFillTest, ListsTitledWindowsTopmostFirstWithoutTheMainWindow) {
  Load(R"({"main_window": {"position": 1}, "windows": [
    {"title": "Notepad - README.TXT"}, {"title": ""},
    {"title": "Hidden tool", "state": "hidden"}, {"title": "Clock"}]})");
  host_.SetElement(3, "kept");
  EXPECT_EQ(Run(kTitleFill, {Num(0)}), kSuccess);
  EXPECT_EQ(host_.Elements(0, 3),
            (std::vector<std::string>{"Notepad - README.TXT", "Hidden tool",
                                      "Clock", "kept"}));
  EXPECT_EQ(machine().item_counter, 3);
}

// 10 and 5 become 5..10, which holds six of the eight titles. Elements 4 and 11 are compared as
// well, to show that nothing is written on either side of the range.
TEST_F(TitleFillTest, SwapsAReversedRangeAndStopsAtItsEnd) {
  Load(R"({"windows": [
    {"title": "Window 7"}, {"title": "Window 6"}, {"title": "Window 5"},
    {"title": "Window 4"}, {"title": "Window 3"}, {"title": "Window 2"},
    {"title": "Window 1"}, {"title": "Window 0"}]})");
  EXPECT_EQ(Run(kTitleFill, {Num(10), Num(5)}), kSuccess);
  EXPECT_EQ(host_.Elements(4, 11),
            (std::vector<std::string>{"", "Window 7", "Window 6", "Window 5",
                                      "Window 4", "Window 3", "Window 2", ""}));
  EXPECT_EQ(machine().item_counter, 6);
}

// The walk compares handles and does not start from the main window's position, so a list without
// it still gives its titles. With -1 as first, the range is the single element 999.
TEST_F(TitleFillTest, WorksWhenTheMainWindowIsNotListed) {
  Load(R"({"windows": [{"title": "Only"}]})");
  MainWindowUnlisted unlisted(host_.desktop);
  host_.WrapDesktop(unlisted);
  EXPECT_EQ(Run(kTitleFill, {Num(-1)}), kSuccess);  // element 999
  EXPECT_EQ(host_.Element(999), "Only");
  EXPECT_EQ(machine().item_counter, 1);
}

TEST_F(TitleFillTest, OwnedWindowsStandForTheirTopOwner) {
  // Z order: Find, Skipped, Dialog, Writer, Progress, the main window,
  // Below, Paint, Palette.
  Load(R"({"main_window": {"position": 5}, "windows": [
    {"title": "Find", "owner": "Dialog"},
    {"title": "Skipped"},
    {"title": "Dialog", "owner": "Writer"},
    {"title": "Writer"},
    {"title": "Progress"},
    {"title": "Below"},
    {"title": "Paint"},
    {"title": "Palette", "owner": "Paint"}]})");
  // Find and Dialog stand for Writer, passing over Skipped and Dialog;
  // Progress is ours: left out, and the walk goes on; Palette's owner is
  // above it: not listed again.
  OwnersGiven owners(host_.desktop);
  // Window 4 counts from 0 in the fixture's list, which makes it Progress. The main window cannot
  // be named as an owner there, hence the wrapper.
  owners.owners[host_.Window(4)] = host_.desktop.MainWindow();
  host_.WrapDesktop(owners);
  EXPECT_EQ(Run(kTitleFill, {Num(0), Num(20)}), kSuccess);
  // The walk goes from position 0 to Writer at 3, from 4 to the main window at 5, then takes Below
  // at 6 and Paint at 7. Palette at 8 leads back to 7 and is passed over.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Writer", "Below", "Paint"}));
}

// A and B own each other, so following owners without a limit would never return. Only the last
// title is checked: C shows that the walk got past the circle, whichever of the two stood for it.
TEST_F(TitleFillTest, OwnerCycleEnds) {
  Load(R"({"windows": [{"title": "A"}, {"title": "B"}, {"title": "C"}]})");
  OwnersGiven owners(host_.desktop);
  owners.owners = {{host_.Window(0), host_.Window(1)},
                   {host_.Window(1), host_.Window(0)}};
  host_.WrapDesktop(owners);
  EXPECT_EQ(Run(kTitleFill, {Num(0)}), kSuccess);
  EXPECT_EQ(Listed().back(), "C");
}

// 252 bytes and three more make 255, one above the limit of 254, so the whole last character is
// dropped. The range 0 to 0 is one element, as a last of 0 does not mean the end of the array
// here, unlike in ARRAYBOX.
TEST_F(TitleFillTest, LongTitlesAreCutWithoutBreakingACharacter) {
  // 255 bytes ending in a three-byte character.
  Load(R"({"windows": [{"title": ")" + std::string(252, 't') +
       "\xE2\x82\xAC\"}]}");
  EXPECT_EQ(Run(kTitleFill, {Num(0), Num(0)}), kSuccess);
  EXPECT_EQ(host_.Element(0), std::string(252, 't'));
}

// Supplies files that differ in letter case, extension, directory and attributes. The read-only
// file is expected in the results, while the hidden one, the system one and the directory are not.
class FileFillTest : public DialogCommandTest {
 protected:
  void SetUp() override {
    testing::MemoryFileSystem& files = host_.files;
    for (const char* name : {"b.txt", "A.TXT", "README", "C.DOC", "R.TXT",
                             "H.TXT", "S.SYS", "C:\\DATA\\D.TXT"}) {
      files.files[name] = "";
    }
    files.attributes["R.TXT"] = dos_attr::kReadOnly | dos_attr::kArchive;
    files.attributes["H.TXT"] = dos_attr::kHidden;
    files.attributes["S.SYS"] = dos_attr::kSystem;
    files.attributes["SUB.TXT"] = dos_attr::kDirectory;
  }
};

// Names sort by bytes, so "b.txt" comes after all the capitals, while matching ignores case, as
// "*.txt" finds "A.TXT". The empty pattern also finds README, which has no extension. A bare word
// serves as a pattern too, and a pattern with a directory gives names without it.
TEST_F(FileFillTest, StoresMatchingPlainFilesSortedByName) {
  struct Case {
    Arg pattern;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {Str("*.txt"), {"A.TXT", "R.TXT", "b.txt"}},
      {Str(""), {"A.TXT", "C.DOC", "R.TXT", "README", "b.txt"}},
      {Word("?.DOC"), {"C.DOC"}},
      {Str("C:\\DATA\\*.*"), {"D.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern.text);
    // Names from the case before would otherwise remain in the elements a shorter result does not
    // reach.
    for (int i = 0; i < 10; ++i) host_.SetElement(i, "");
    EXPECT_EQ(Run(kFileFill, {c.pattern, Num(0)}), kSuccess);
    std::vector<std::string> expected = c.names;
    // Pads the expected names with empty texts, so the comparison also fails if something is
    // stored after the last name.
    expected.resize(10);
    EXPECT_EQ(host_.Elements(0, 9), expected);
    EXPECT_EQ(machine().item_counter, c.names.size());
  }
}

// "*.TXT" matches three files: A.TXT, R.TXT and b.txt. Two fit in 10..11; 1998 becomes 998 and
// leaves room for two up to 999; 30 to 5 takes none. The cases use separate elements, so nothing
// has to be cleared between them.
TEST_F(FileFillTest, RangeLimitsTheNamesStored) {
  struct Case {
    std::vector<Arg> range;
    int count;
    int first_shown, last_shown;  // the elements compared
    std::vector<std::string> elements;
  };
  const std::vector<Case> cases = {
      {{Num(10), Num(11)}, 2, 10, 12, {"A.TXT", "R.TXT", ""}},
      {{Num(1998)}, 2, 997, 999, {"", "A.TXT", "R.TXT"}},  // to 999
      {{Num(30), Num(5)}, 0, 5, 6, {"", ""}},  // first after last: no swap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_shown);
    // Set anew for each case, so that the 0 of the reversed range has to come from the command.
    machine().item_counter = 99;
    std::vector<Arg> args = {Str("*.TXT")};
    args.insert(args.end(), c.range.begin(), c.range.end());
    EXPECT_EQ(Run(kFileFill, args), kSuccess);
    EXPECT_EQ(machine().item_counter, c.count);
    EXPECT_EQ(host_.Elements(c.first_shown, c.last_shown), c.elements);
  }
  // Element 30 is where the reversed range starts, and it would hold A.TXT if the end were checked
  // only after storing.
  EXPECT_EQ(host_.Element(30), "");
}

// Finding nothing is not an error: the script learns of it from the counter, which drops from 4 to
// 0, while the elements keep their texts.
TEST_F(FileFillTest, NoMatchIsSuccessWithZeroCount) {
  host_.SetElement(0, "kept");
  machine().item_counter = 4;
  EXPECT_EQ(Run(kFileFill, {Str("*.XLS"), Num(0)}), kSuccess);
  EXPECT_EQ(machine().item_counter, 0);
  EXPECT_EQ(host_.Element(0), "kept");
}

}  // namespace
}  // namespace brisquel
