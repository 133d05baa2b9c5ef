/*
 * Runs the script window commands on a test machine whose simulated desktop starts with two known
 * windows besides the main one. A test passes typed arguments to a command, then compares the
 * result code, the variables written and the records the desktop left. Taking the records also
 * empties them, so setup steps drop their own before a check begins. Failures that the simulated
 * desktop would not produce by itself come from wrappers that override a single drawing or
 * creating call. The bitmap tests extend the common fixture with a window and a wrapper that keeps
 * the drawn bytes.
 */
#include "commands/windows/script_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/desktop_wrapper.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_bitmaps.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::BmpSpec;
using testing::Handle;
using testing::MakeBmp;
using testing::Num;
using testing::Put32;
using testing::Str;
using testing::Var;
using testing::Word;
using Records = std::vector<std::string>;

// Notepad on top, the active Clock below it (so that the active window is
// neither the topmost nor the main window), then the main window.
constexpr std::string_view kDesktop = R"({"windows": [
  {"title": "Notepad - README.TXT"},
  {"title": "Clock", "active": true}
]})";

// A desktop on which script windows cannot be made (out of handles).
class CreateRefused final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  // Zero is the value CreateWindowCommand takes as failure and turns into kCreateWindowFailed.
  WindowHandle CreateScriptWindow(const Rect&, WindowHandle) override {
    return 0;
  }
};

// Text drawing fails, as when the window goes between the handler's check
// and the drawing.
class TextRefused final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  bool DrawText(WindowHandle, int, int, std::string_view) override {
    return false;
  }
};

// Common ground for the tests: the machine, handles of its two listed windows and short ways to
// run commands and read variables. DisplayBitmapTest builds on it.
class ScriptWindowTest : public ::testing::Test {
 protected:
  // Drops what building the desktop recorded, so a test's first look at the records shows only its
  // own commands.
  ScriptWindowTest() { host_.TakeRecords(); }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  Machine& machine() { return host_.machine; }
  Desktop& desktop() { return host_.desktop; }
  // Gives the variable itself as an argument, so a command can store into it; HandleIn reads the
  // value back.
  Arg HandleVar(uint16_t index) {
    return Var(machine(), var_type::kHandle, index);
  }
  uint16_t HandleIn(uint16_t type, uint16_t index) {
    return machine().vars.ReadHandle(type, index);
  }
  // A script window made on the desktop directly, not by the command.
  WindowHandle MakeWindow() {
    // The owner is 0, so the window belongs to none. The records of its making are dropped, which
    // lets a test compare the full list afterwards.
    WindowHandle window = host_.desktop.CreateScriptWindow({0, 0, 99, 99}, 0);
    host_.TakeRecords();
    return window;
  }
  std::string Id(WindowHandle window) { return std::to_string(window); }

  // Must be declared before the two handles below, which are read from it while the fixture is
  // being built.
  testing::TestMachine host_{kDesktop};
  const WindowHandle notepad_ = host_.Window(0);
  const WindowHandle clock_ = host_.Window(1);
};

// One refused call: name labels a failing case in the output, and code is the result the command
// must give. The command itself is named in the loop that runs the cases.
struct ErrorCase {
  const char* name;
  std::vector<Arg> args;
  ResultCode code;
};

TEST_F(ScriptWindowTest, CreateWindowShowsAnOwnedWindowAndStoresItsHandle) {
  ASSERT_EQ(Run("CREATEWINDOW",
                {HandleVar(2), Num(100), Num(100), Num(200), Num(150)}),
            kSuccess);
  WindowHandle window = HandleIn(var_type::kHandle, 2);
  ASSERT_TRUE(desktop().IsWindow(window));
  EXPECT_EQ(desktop().WindowText(window), "UserWindow");
  EXPECT_EQ(desktop().ClassName(window), "VantrelBClass");
  Rect rect;
  ASSERT_TRUE(desktop().GetWindowRect(window, &rect));
  // Width 200 and height 150 from (100, 100) give inclusive edges of 100 + 200 - 1 = 299 and 100 +
  // 150 - 1 = 249.
  EXPECT_EQ(rect, (Rect{100, 100, 299, 249}));
  // Clock was active when the command ran. The records below show that the new window became
  // active afterwards, so the owner must have been read first.
  EXPECT_EQ(desktop().Owner(window), clock_);
  EXPECT_TRUE(desktop().IsVisible(window));
  EXPECT_EQ(host_.TakeRecords("window"),
            (Records{"window create " + Id(window) +
                         " [100,100,299,249] owner=" + Id(clock_),
                     "window show " + Id(window) + " normal",
                     "window activate " + Id(window) + " \"UserWindow\""}));

  // Takes the other accepted kind of result argument, an element of the handle array, with the
  // smallest positive size of 1 by 1.
  Arg element = Var(machine(), var_type::kHandleElement, 999);
  ASSERT_EQ(Run("CREATEWINDOW", {element, Num(0), Num(0), Num(1), Num(1)}),
            kSuccess);
  EXPECT_NE(HandleIn(var_type::kHandleElement, 999), 0);
  EXPECT_NE(HandleIn(var_type::kHandleElement, 999), window);
}

TEST_F(ScriptWindowTest, CreateWindowRefusesBadArgumentsAndKeepsTheVariable) {
  // The 77 is a marker. It must still be there at the end, after the refused calls and the failed
  // creation.
  machine().vars.WriteHandle(var_type::kHandle, 0, 77);
  Arg var = HandleVar(0);
  Arg text_var = Var(machine(), var_type::kString, 0);
  // Covers the count check, the kind of the first argument and the short number check. Handle(77)
  // has the right value type but names no variable, so there is nowhere to store a result.
  const std::vector<ErrorCase> cases = {
      {"four arguments", {var, Num(1), Num(2), Num(3)}, kMissingParameter},
      {"a number first",
       {Num(5), Num(1), Num(2), Num(3), Num(4)},
       kInvalidParameter},
      {"a handle that is no variable",
       {Handle(77), Num(1), Num(2), Num(3), Num(4)},
       kInvalidParameter},
      {"a string variable first",
       {text_var, Num(1), Num(2), Num(3), Num(4)},
       kInvalidParameter},
      {"a long width",
       {var, Num(1), Num(2), Num(70000), Num(4)},
       kInvalidParameter},
      {"a word for y",
       {var, Num(1), Word("TOP"), Num(3), Num(4)},
       kInvalidParameter},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Run("CREATEWINDOW", c.args), c.code) << c.name;
  }
  // The arguments are valid this time, so only the desktop's refusal can cause the failure.
  CreateRefused refused(host_.desktop);
  host_.WrapDesktop(refused);
  EXPECT_EQ(Run("CREATEWINDOW", {var, Num(1), Num(2), Num(3), Num(4)}),
            kCreateWindowFailed);
  EXPECT_EQ(host_.TakeRecords("window"), Records{});
  EXPECT_EQ(HandleIn(var_type::kHandle, 0), 77);
}

TEST_F(ScriptWindowTest, DestroyWindowClosesOnlyWhatIsThereAndMayGo) {
  WindowHandle window = MakeWindow();
  EXPECT_EQ(Run("DESTROYWINDOW", {Handle(window)}), kSuccess);
  EXPECT_FALSE(desktop().IsWindow(window));
  // The handle was valid one step earlier; the second attempt must find no window behind it.
  EXPECT_EQ(Run("DESTROYWINDOW", {Handle(window)}), kNoWindowWithHandle);

  // The program's main window is a window, but stays (the desktop too:
  // tests/scripts/programs/destroy_kept.bsq).
  const WindowHandle main_window = desktop().MainWindow();
  EXPECT_EQ(Run("DESTROYWINDOW", {Handle(main_window)}), kSuccess);
  EXPECT_TRUE(desktop().IsWindow(main_window));
  EXPECT_EQ(Run("DESTROYWINDOW", {}), kMissingParameter);
  // Passes a handle's value as a plain number, which is refused for its kind whatever window it
  // might match.
  EXPECT_EQ(Run("DESTROYWINDOW", {Num(window)}), kInvalidParameter);
  // Only the first call left a record: the attempt on the main window reported success without
  // asking the desktop to destroy anything.
  EXPECT_EQ(host_.TakeRecords("window"),
            (Records{"window destroy " + Id(window)}));
}

TEST_F(ScriptWindowTest, EveryCommandOnAGoneWindowGives105) {
  WindowHandle gone = MakeWindow();
  // Destroyed through the desktop directly, so the test does not lean on DESTROYWINDOW for its
  // setup.
  host_.desktop.DestroyWindow(gone);
  host_.TakeRecords();
  // The picture exists and is well formed, which leaves the missing window as the only cause for
  // DISPLAYBITMAP to fail.
  host_.files.files["PIC.BMP"] = MakeBmp({});
  Arg text_var = host_.StringVar(1);
  struct Case {
    const char* name;
    std::string_view command;
    std::vector<Arg> args;
  };
  const std::vector<Case> cases = {
      {"WRITETEXT", "WRITETEXT", {Handle(gone), Str("x"), Num(0), Num(0)}},
      {"DISPLAYBITMAP",
       "DISPLAYBITMAP",
       {Handle(gone), Str("PIC.BMP"), Num(0), Num(0)}},
      {"GETTEXT", "GETTEXT", {Handle(gone), text_var}},
      {"DESTROYWINDOW", "DESTROYWINDOW", {Handle(gone)}},
      {"PAINTWINDOW", "PAINTWINDOW", {Handle(gone), Word("RED")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command, c.args), kNoWindowWithHandle) << c.name;
  }
  EXPECT_EQ(host_.TakeRecords("window"), Records{});
}

TEST_F(ScriptWindowTest, WriteTextDrawsAtClientCoordinates) {
  WindowHandle window = MakeWindow();
  // The negative y must arrive unchanged: a position above the client area is passed on, not
  // refused.
  EXPECT_EQ(Run("WRITETEXT", {Handle(window), Str("Hello"), Num(5), Num(-3)}),
            kSuccess);
  // An empty text still counts as a draw and leaves a record of its own.
  EXPECT_EQ(Run("WRITETEXT", {Handle(window), Str(""), Num(0), Num(0)}),
            kSuccess);
  EXPECT_EQ(host_.TakeRecords("window"),
            (Records{
                "window text " + Id(window) + " 5,-3 \"Hello\"",
                "window text " + Id(window) + " 0,0 \"\"",
            }));

  // The window still exists here, so CheckDrawArguments passes and the result must come from the
  // failed draw itself.
  TextRefused refused(host_.desktop);
  host_.WrapDesktop(refused);
  EXPECT_EQ(Run("WRITETEXT", {Handle(window), Str("x"), Num(0), Num(0)}),
            kNoWindowWithHandle);
}

TEST_F(ScriptWindowTest, WriteTextRefusesBadArguments) {
  WindowHandle window = MakeWindow();
  // The last case has an x of 40000, which is too large for a short number, so the argument is of
  // another kind and is refused.
  const std::vector<ErrorCase> cases = {
      {"three arguments",
       {Handle(window), Str("x"), Num(0)},
       kMissingParameter},
      {"a number for the handle",
       {Num(window), Str("x"), Num(0), Num(0)},
       kInvalidParameter},
      {"a number for the text",
       {Handle(window), Num(7), Num(0), Num(0)},
       kInvalidParameter},
      {"a long x",
       {Handle(window), Str("x"), Num(40000), Num(0)},
       kInvalidParameter},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Run("WRITETEXT", c.args), c.code) << c.name;
  }
  EXPECT_EQ(host_.TakeRecords("window"), Records{});
}

// Mixes upper, lower and mixed case, and runs both spellings of grey, which must paint the same
// value.
TEST_F(ScriptWindowTest, PaintWindowTakesTheColourWordsInAnyCase) {
  WindowHandle window = MakeWindow();
  const std::string prefix = "window paint " + Id(window) + " ";
  struct Case {
    const char* word;
    const char* rgb;
  };
  const std::vector<Case> cases = {
      {"GREY", "rgb(128,128,128)"}, {"gray", "rgb(128,128,128)"},
      {"Orange", "rgb(255,128,0)"}, {"purple", "rgb(255,0,255)"},
      {"BLACK", "rgb(0,0,0)"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run("PAINTWINDOW", {Handle(window), Word(c.word)}), kSuccess)
        << c.word;
    // Taking the records in each round leaves exactly one to compare, so a second fill or a
    // leftover would show.
    EXPECT_EQ(host_.TakeRecords("window"), (Records{prefix + c.rgb})) << c.word;
  }
}

TEST_F(ScriptWindowTest, PaintWindowRefusesWhatIsNoColourWord) {
  WindowHandle window = MakeWindow();
  // REDDISH guards the whole-word comparison: matching by prefix, as EXECUTE does, would paint
  // red. The quoted RED shows that the right letters in the wrong kind of argument are not enough.
  const std::vector<ErrorCase> cases = {
      {"a quoted colour", {Handle(window), Str("RED")}, kInvalidParameter},
      {"a colour outside the table",
       {Handle(window), Word("PINK")},
       kInvalidParameter},
      {"more than the whole word",
       {Handle(window), Word("REDDISH")},
       kInvalidParameter},
      {"a number for the handle",
       {Num(window), Word("RED")},
       kInvalidParameter},
      {"no colour", {Handle(window)}, kMissingParameter},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Run("PAINTWINDOW", c.args), c.code) << c.name;
  }
  EXPECT_EQ(host_.TakeRecords("window"), Records{});
}

TEST_F(ScriptWindowTest, GetHandleFindsByTitleOrTakesTheActiveWindow) {
  EXPECT_EQ(Run("GETHANDLE", {HandleVar(0)}), kSuccess);
  // Clock is neither on top nor the main window, so a command that took either of those would fail
  // here.
  EXPECT_EQ(HandleIn(var_type::kHandle, 0), clock_);
  // The title is given in lower case and is only the start of "Notepad - README.TXT", yet it must
  // find that window.
  EXPECT_EQ(Run("GETHANDLE",
                {Var(machine(), var_type::kHandleElement, 4), Str("notepad")}),
            kSuccess);
  EXPECT_EQ(HandleIn(var_type::kHandleElement, 4), notepad_);
}

TEST_F(ScriptWindowTest, GetHandleFailuresLeaveTheVariableAlone) {
  // Stores a marker that no failing case may overwrite; the loop checks it after each run so that
  // the guilty case is named.
  machine().vars.WriteHandle(var_type::kHandle, 0, 77);
  Arg var = HandleVar(0);
  const std::vector<ErrorCase> cases = {
      {"no window with the title",
       {var, Str("Calculator")},
       kNoWindowWithTitle},
      {"an empty title", {var, Str("")}, kEmptyString},
      {"a number for the title", {var, Num(3)}, kInvalidParameter},
      {"an integer variable",
       {Var(machine(), var_type::kInteger, 0)},
       kInvalidParameter},
      {"nothing", {}, kMissingParameter},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Run("GETHANDLE", c.args), c.code) << c.name;
    EXPECT_EQ(HandleIn(var_type::kHandle, 0), 77) << c.name;
  }
}

TEST_F(ScriptWindowTest, GetTextStoresTheTitleCutWithoutBreakingACharacter) {
  ASSERT_EQ(Run("GETTEXT", {Handle(notepad_), host_.StringVar(1)}), kSuccess);
  EXPECT_EQ(host_.String(1), "Notepad - README.TXT");

  // 253 bytes, then a two-byte character that would end at byte 255.
  testing::TestMachine host(R"({"windows": [{"title": ")" +
                            std::string(253, 'a') + "\xC3\xA9\"}]}");
  // The limit of 254 bytes falls inside the last character, so all of it goes and 253 letters
  // remain. The result goes to an array element, the other kind of string variable GETTEXT
  // accepts.
  ASSERT_EQ(host.RunCommand("GETTEXT",
                            {Handle(host.Window(0)),
                             Var(host.machine, var_type::kStringElement, 9)}),
            kSuccess);
  EXPECT_EQ(host.Element(9), std::string(253, 'a'));
}

TEST_F(ScriptWindowTest, GetTextAndGetDesktopRefuseBadArguments) {
  struct Case {
    const char* name;
    std::string_view command;
    std::vector<Arg> args;
    ResultCode code;
  };
  // The two commands take different variables: GETTEXT needs a string variable and refuses a
  // handle variable, while GETDESKTOP needs a handle variable and refuses a long one.
  const std::vector<Case> cases = {
      {"GETTEXT without a variable",
       "GETTEXT",
       {Handle(notepad_)},
       kMissingParameter},
      {"GETTEXT into a quoted text",
       "GETTEXT",
       {Handle(notepad_), Str("x")},
       kInvalidParameter},
      {"GETTEXT into a handle variable",
       "GETTEXT",
       {Handle(notepad_), HandleVar(0)},
       kInvalidParameter},
      {"GETTEXT of a title",
       "GETTEXT",
       {Str("Notepad"), Var(machine(), var_type::kString, 0)},
       kInvalidParameter},
      {"GETDESKTOP without a variable", "GETDESKTOP", {}, kMissingParameter},
      {"GETDESKTOP into a long variable",
       "GETDESKTOP",
       {Var(machine(), var_type::kLong, 0)},
       kInvalidParameter},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command, c.args), c.code) << c.name;
  }
  // The cases named string variable 0 and handle variable 0 as targets, and the refused commands
  // must have written to neither.
  EXPECT_EQ(host_.String(0), "");
  EXPECT_EQ(HandleIn(var_type::kHandle, 0), 0);

  EXPECT_EQ(Run("GETDESKTOP", {HandleVar(3)}), kSuccess);
  EXPECT_EQ(HandleIn(var_type::kHandle, 3), desktop().DesktopWindow());
}

// Keeps the bytes of each bitmap drawn, which the desktop's record reduces
// to the picture's size.
class BitmapsKept final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  Records drawn;
  bool DrawBitmap(WindowHandle window, int x, int y,
                  std::string_view bmp_file) override {
    // Forwards first and keeps the bytes only when the wrapped desktop has drawn them, so a failed
    // draw does not appear in drawn.
    if (!DesktopWrapper::DrawBitmap(window, x, y, bmp_file)) return false;
    // Makes a string of its own from the view, because the command's buffer is gone once the
    // command returns.
    drawn.emplace_back(bmp_file);
    return true;
  }
};

// A bitmap that passes the header checks but that the desktop cannot decode.
class BitmapUndecodable final : public DesktopWrapper {
 public:
  using DesktopWrapper::DesktopWrapper;
  // The window stays in place, so DisplayBitmapCommand must blame the bitmap and not the handle.
  bool DrawBitmap(WindowHandle, int, int, std::string_view) override {
    return false;
  }
};

// Adds a ready window, a wrapper that keeps drawn bytes and helpers that put files into the test
// file system and display them at a fixed position.
class DisplayBitmapTest : public ScriptWindowTest {
 protected:
  DisplayBitmapTest() { host_.WrapDesktop(kept_); }

  ResultCode Display(std::string name) {
    return Run("DISPLAYBITMAP",
               {Handle(window_), Str(std::move(name)), Num(5), Num(6)});
  }
  // The record of a bitmap drawn at 5,6 ("2x2" for MakeBmp's default).
  std::string Drawn(std::string_view size) {
    // The position matches the one Display passes, so the two must be changed together.
    return "window bitmap " + Id(window_) + " 5,6 " + std::string(size);
  }
  void AddFile(std::string name, std::string bytes) {
    host_.files.files[std::move(name)] = std::move(bytes);
  }

  BitmapsKept kept_{host_.desktop};
  // Made while the members are built, before the constructor body installs kept_. MakeWindow drops
  // the records, so they start empty for the tests.
  WindowHandle window_ = MakeWindow();
};

TEST_F(DisplayBitmapTest, HandsTheDesktopTheFileUpToItsStatedSize) {
  const std::string bitmap = MakeBmp({.width = 3, .height = 2});
  AddFile("C:\\PICS\\A.BMP", bitmap);
  // Bytes after the stated size must not reach the desktop; the kept copies below have to equal
  // the plain bitmap both times.
  AddFile("LONG.BMP", bitmap + "not part of the bitmap");
  ASSERT_EQ(Display("C:\\PICS\\A.BMP"), kSuccess);
  ASSERT_EQ(Display("LONG.BMP"), kSuccess);
  EXPECT_EQ(host_.TakeRecords("window"), (Records{Drawn("3x2"), Drawn("3x2")}));
  EXPECT_EQ(kept_.drawn, (Records{bitmap, bitmap}));
}

TEST_F(DisplayBitmapTest, FailsOnFilesThatHoldNoUsableBitmap) {
  std::string truncated = MakeBmp({});
  // Three bytes of the pixel data are missing, so the bitmap cannot be built although its headers
  // are whole.
  truncated.resize(truncated.size() - 3);
  std::string claims_more = MakeBmp({});
  // Offset 2 of a BMP file holds its stated size. Claiming more than the file has is accepted,
  // because the cut takes the smaller of the two.
  Put32(&claims_more, 2, 70000);  // but the pixel data is all there
  std::string claims_too_much = MakeBmp({});
  Put32(&claims_too_much, 2, 0xFFFFFFF0);
  std::string cut_by_header = MakeBmp({});
  // Cuts the file to 40 bytes, too few for the bitmap. The 100 bytes added below must not be used
  // to make up for it.
  Put32(&cut_by_header, 2, 40);
  AddFile("EMPTY.BMP", "");
  AddFile("README.TXT", "Hello, this is not a picture.\r\n");
  // The string is built from a C literal and ends at its zero byte, so the file holds three bytes:
  // the right signature, but no complete header.
  AddFile("SHORT.BMP", "BM\x10\x00");
  AddFile("TRUNC.BMP", truncated);
  AddFile("MORE.BMP", claims_more);
  AddFile("HUGE.BMP", claims_too_much);
  AddFile("CUT.BMP", cut_by_header + std::string(100, '\x5A'));
  struct Case {
    const char* name;
    ResultCode code;
  };
  const std::vector<Case> cases = {
      {"MISSING.BMP", kDosError},      {"EMPTY.BMP", kDosError},
      {"README.TXT", kInvalidBitmap},  {"SHORT.BMP", kInvalidBitmap},
      {"TRUNC.BMP", kInvalidBitmap},   {"CUT.BMP", kInvalidBitmap},
      {"HUGE.BMP", kBufferAllocation}, {"MORE.BMP", kSuccess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Display(c.name), c.code) << c.name;
  }
  // MORE.BMP is the only case that succeeds, so one record and one kept bitmap are all that may
  // exist.
  EXPECT_EQ(host_.TakeRecords("window"), (Records{Drawn("2x2")}));
  EXPECT_EQ(kept_.drawn, (Records{claims_more}));
}

TEST_F(DisplayBitmapTest, AFileOverTheLimitIsNotTakenIntoMemory) {
  // One byte over the limit, 67108865 in all. The contents do not start with "BM", so
  // kBufferAllocation instead of kInvalidBitmap shows that the size is judged before the header.
  AddFile("BIG.BMP", std::string(kMaxBitmapFileBytes + 1, 'B'));
  EXPECT_EQ(Display("BIG.BMP"), kBufferAllocation);
}

TEST_F(DisplayBitmapTest, ABitmapTheDesktopCannotDecodeGives529) {
  AddFile("A.BMP", MakeBmp({}));
  BitmapUndecodable undecodable(host_.desktop);
  // Takes the place of kept_ for this test, so the draw fails although the file passes
  // LoadBitmapFile.
  host_.WrapDesktop(undecodable);
  EXPECT_EQ(Display("A.BMP"), kInvalidBitmap);
}

TEST_F(DisplayBitmapTest, RefusesBadArguments) {
  AddFile("A.BMP", MakeBmp({}));
  // The file exists and is valid, so each refusal comes from the arguments alone. The y of -40000
  // is below the short number range, the counterpart of the 40000 tried with WRITETEXT.
  const std::vector<ErrorCase> cases = {
      {"three arguments",
       {Handle(window_), Str("A.BMP"), Num(0)},
       kMissingParameter},
      {"a bare file name",
       {Handle(window_), Word("A.BMP"), Num(0), Num(0)},
       kInvalidParameter},
      {"a long y",
       {Handle(window_), Str("A.BMP"), Num(0), Num(-40000)},
       kInvalidParameter},
      {"an empty file name",
       {Handle(window_), Str(""), Num(0), Num(0)},
       kEmptyString},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(Run("DISPLAYBITMAP", c.args), c.code) << c.name;
  }
  EXPECT_EQ(host_.TakeRecords("window"), Records{});
}

}  // namespace
}  // namespace brisquel
