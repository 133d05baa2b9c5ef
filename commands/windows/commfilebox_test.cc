/*
 * Checks the file dialog at two levels: first the routine that turns flags and texts into a dialog
 * request, then the COMMFILEBOX command on top of it. Both use a dialog service that shows
 * nothing, keeps the requests it receives and replies with a preset path. A test sets the answer,
 * makes the call, and compares the recorded request as well as the texts or variables that come
 * back.
 */
#include "commands/windows/commfilebox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/windows/file_dialog_routine.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::MakeStatement;
using testing::Num;
using testing::Str;
using testing::Var;
using testing::Word;

constexpr std::string_view kCommFileBox = "COMMFILEBOX";

// Records the request the routine builds, and answers it.
class RequestDialogs final : public DialogService {
 public:
  std::vector<FileDialogRequest> requests;
  std::string answer;  // empty: cancel

  using DialogService::MessageBox;
  DialogButton MessageBox(const MessageBoxRequest&) override {
    return DialogButton::kOk;
  }
  bool InputBox(std::string_view, std::string_view, std::string*) override {
    return false;
  }
  bool ListBox(std::string_view, std::string_view,
               const std::vector<std::string>&, bool,
               std::vector<int>*) override {
    return false;
  }
  bool FileDialog(const FileDialogRequest& request,
                  std::string* path) override {
    requests.push_back(request);
    // Leaves *path alone, so a test can see what the routine itself does with the texts on a
    // cancel.
    if (answer.empty()) return false;
    *path = answer;
    return true;
  }
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The flags are a sum: 1 saves, 2 takes the caller's title, 4 shows the read-only box, 8 takes the
// caller's file types. So 9 is Save As with the caller's types, and 15 is all four. The caller's
// title goes with an empty default extension, and the overwrite prompt is expected for 1 but not
// for 9 or 15.
TEST(FileDialogRoutineTest, FlagsChooseDialogTitleAndOptions) {
  struct Case {
    int flags;
    bool save;
    std::string title;
    std::string extension;
    bool read_only_box;
    bool overwrite_prompt;
    Pairs filters;
  };
  Pairs defaults = {{"Brisquel Files (*.BSQ)", "*.BSQ"},
                    {"All Files (*.*)", "*.*"}};
  Pairs caller = {{"Text (*.TXT)", "*.TXT"}};
  std::vector<Case> cases = {
      {0, false, "Brisquel - Open File", "BSQ", false, false, defaults},
      {1, true, "Brisquel - Save File As", "BSQ", false, true, defaults},
      {2, false, "Mine", "", false, false, defaults},
      {4, false, "Brisquel - Open File", "BSQ", true, false, defaults},
      {9, true, "Brisquel - Save File As", "BSQ", false, false, caller},
      {15, true, "Mine", "", true, false, caller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    RequestDialogs dialogs;
    // Both texts are handed over in all the cases, so those without flag 2 or 8 also show that the
    // caller's text is ignored in favour of the default.
    std::string name = "Mine";
    std::string path = "Text (*.TXT)|*.TXT|";
    EXPECT_EQ(RunFileDialog(dialogs, c.flags, &name, &path),
              file_dialog::kCancelled);
    // Stops the test here on a mismatch, since the next line refers to the first element.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const FileDialogRequest& r = dialogs.requests[0];
    EXPECT_EQ(r.save, c.save);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.default_extension, c.extension);
    EXPECT_EQ(r.read_only_box, c.read_only_box);
    EXPECT_EQ(r.overwrite_prompt, c.overwrite_prompt);
    EXPECT_EQ(r.filters, c.filters);
    // Cancel keeps the caller's texts, except the title consumed by flag 2.
    EXPECT_EQ(name, (c.flags & 2) != 0 ? "" : "Mine");
    EXPECT_EQ(path, "Text (*.TXT)|*.TXT|");
  }
}

// Valid flags run from 0 to 15: 16 and 32 lie above, -1 below. An answer is set, so a dialog shown
// by mistake would come back with a choice and change the name.
TEST(FileDialogRoutineTest, FlagsOutsideTheRangeShowNothing) {
  for (int flags : {16, -1, 32}) {
    RequestDialogs dialogs;
    dialogs.answer = "/tmp/x.bsq";
    std::string name = "n", path = "p";
    EXPECT_EQ(RunFileDialog(dialogs, flags, &name, &path),
              file_dialog::kBadFlags);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(name, "n");
  }
}

TEST(FileDialogRoutineTest, ChoiceGivesFullPathAndBareName) {
  RequestDialogs dialogs;
  dialogs.answer = "/home/u/scripts/Job.bsq";
  std::string name, path;
  EXPECT_EQ(RunFileDialog(dialogs, 1, &name, &path), file_dialog::kChosen);
  EXPECT_EQ(path, "/home/u/scripts/Job.bsq");
  EXPECT_EQ(name, "Job.bsq");
}

// Names and patterns alternate between the bars. A bar at the end is optional, a semicolon stays
// inside its pattern, and a name without a pattern is dropped, as Lone is.
TEST(FileDialogRoutineTest, FileTypeListsBecomePairs) {
  EXPECT_EQ(ParseFileTypeList("Text (*.TXT)|*.TXT|"),
            (Pairs{{"Text (*.TXT)", "*.TXT"}}));
  EXPECT_EQ(ParseFileTypeList("A|*.A|B|*.B;*.C"),
            (Pairs{{"A", "*.A"}, {"B", "*.B;*.C"}}));
  EXPECT_EQ(ParseFileTypeList("A|*.A|Lone|"), (Pairs{{"A", "*.A"}}));
  EXPECT_TRUE(ParseFileTypeList("").empty());
}

class CommFileBoxTest : public ::testing::Test {
 protected:
  CommFileBoxTest() {
    // The test machine's own dialogs are replaced by the recording ones.
    machine_ =
        std::make_unique<Machine>(host_with_dialogs_, source_, Commands());
  }
  // Calls the command function directly with a statement built for machine_, the machine that has
  // the recording dialogs; the one inside base_ would not reach them.
  ResultCode Run(const std::vector<Arg>& args) {
    Statement statement = MakeStatement(*machine_, kCommFileBox, args);
    return CommFileBoxCommand(*machine_, statement);
  }
  Arg StringVar(int index) {
    return Var(*machine_, var_type::kString, static_cast<uint16_t>(index));
  }
  std::string Variable(int index) {
    return std::string(machine_->vars.ReadString(var_type::kString, index));
  }

  // The order of these members matters, as they are built from top to bottom: base_ and dialogs_
  // must exist before the Host made from them. machine_ comes last and so is destroyed first,
  // before the host and the source it was given.
  testing::TestMachine base_;
  RequestDialogs dialogs_;
  Host host_with_dialogs_{dialogs_,
                          base_.host.break_key,
                          base_.host.clock,
                          base_.host.desktop,
                          base_.host.script_windows,
                          base_.host.attention,
                          base_.host.profiles,
                          base_.host.system,
                          base_.host.files,
                          base_.host.keyboard,
                          base_.host.trace,
                          base_.host.programs,
                          base_.host.clipboard,
                          base_.host.mouse,
                          base_.host.sound,
                          base_.host.channel,
                          base_.host.network};
  MemoryScriptSource source_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(CommFileBoxTest, ChoiceFillsTheNamedVariables) {
  // The words are given in mixed case on purpose, as they are compared without regard to it. The
  // first string ends up as the filters and the second as the title.
  dialogs_.answer = "/data/in/Report.TXT";
  EXPECT_EQ(
      Run({Str("Text (*.TXT)|*.TXT|"), Str("Pick one"), Word("save"),
           Word("FileName"), StringVar(0), Word("PATHNAME"), StringVar(1)}),
      kSuccess);
  EXPECT_EQ(Variable(0), "/data/in/Report.TXT");
  EXPECT_EQ(Variable(1), "Report.TXT");
  const FileDialogRequest& r = dialogs_.requests.at(0);
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, "Pick one");
  // The command always passes the caller's title and types, so SAVE gives 1 + 2 + 8 = 11, and as
  // with 9 and 15 above no prompt is requested.
  EXPECT_FALSE(r.overwrite_prompt);
  EXPECT_EQ(r.filters, (Pairs{{"Text (*.TXT)", "*.TXT"}}));
}

TEST_F(CommFileBoxTest, WordsSetTheFlagsLaterWordWinning) {
  // OPEN clears the flag that SAVE has set, so the order of the two decides; READONLY has a flag
  // of its own and is not affected by either.
  ASSERT_EQ(Run({Word("SAVE"), Word("OPEN"), Word("ReadOnly")}), kSuccess);
  ASSERT_EQ(Run({Word("OPEN"), Word("SAVE")}), kSuccess);
  ASSERT_EQ(Run({}), kSuccess);
  // The three runs share one recorder, so the index of a request is the order of its run.
  ASSERT_EQ(dialogs_.requests.size(), 3u);
  EXPECT_FALSE(dialogs_.requests[0].save);
  EXPECT_TRUE(dialogs_.requests[0].read_only_box);
  EXPECT_TRUE(dialogs_.requests[1].save);
  // Without words: Open, the caller's (empty) title and types.
  EXPECT_FALSE(dialogs_.requests[2].save);
  EXPECT_EQ(dialogs_.requests[2].title, "");
  EXPECT_TRUE(dialogs_.requests[2].filters.empty());
}

TEST_F(CommFileBoxTest, CancelEmptiesTheVariables) {
  // Old texts are put in first, so that empty variables afterwards can come from nothing but the
  // command. The answer is left empty, which makes the dialog cancel.
  machine_->vars.StoreStringResult(var_type::kString, 0, "old");
  machine_->vars.StoreStringResult(var_type::kString, 1, "older");
  EXPECT_EQ(
      Run({Word("FILENAME"), StringVar(0), Word("PATHNAME"), StringVar(1)}),
      kSuccess);
  EXPECT_EQ(Variable(0), "");
  EXPECT_EQ(Variable(1), "");
}

TEST_F(CommFileBoxTest, BadArgumentsShowNoDialog) {
  Arg number_var = Var(*machine_, var_type::kInteger, 0);
  // In order: a variable of the wrong type, no variable at all, an unknown word even though a
  // string variable follows, a third string, and an argument that is neither word nor string.
  std::vector<std::vector<Arg>> cases = {
      {Word("FILENAME"), number_var},
      {Word("FILENAME")},
      {Word("TITLE"), StringVar(0)},
      {Str("a"), Str("b"), Str("c")},
      {Num(3)},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), kInvalidParameter);
  }
  // Checked once for all the cases, as requests from any of them would have piled up here.
  EXPECT_TRUE(dialogs_.requests.empty());
}

}  // namespace
}  // namespace brisquel
